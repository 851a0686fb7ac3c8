// The sprite commands of group 0x300 through the dispatcher: the table, the display
// list, the dirty areas each change adds, and the warnings and fatal errors.
#include "sprite_fixture.h"

#include <cmath>

namespace zelk::test {
namespace {

// Every test here starts with a 640 x 480 screen whose sprite table has four entries, so 0 to 3
// are valid sprite numbers and 4 is out of range.
class SpriteCommands : public SpriteTest {
  protected:
    SpriteCommands() { makeScreen(640, 480, 4); }
};

// spget hands out 0, 1, 2, 3 in order. Once spreset frees 2, the next spget returns 2 again before
// the table is full.
TEST_F(SpriteCommands, SpgetTakesTheLowestFreeSpriteUntilTheTableIsFull) {
    for (int32_t n = 0; n < 4; ++n)
        EXPECT_EQ(spget(), n);
    call(Cmd::c_spreset, {2});
    EXPECT_FALSE(rt().fatalRaised);
    // A reused sprite starts hidden and unmasked, with gain 1.
    sprite(2).priority = 7, sprite(2).maskFrame = 3, sprite(2).frameSlot = 5;
    EXPECT_EQ(spget(), 2);
    EXPECT_EQ(sprite(2).priority, -1);
    EXPECT_EQ(sprite(2).maskFrame, -1);
    EXPECT_EQ(sprite(2).frameSlot, -1);
    EXPECT_EQ(sprite(2).maskGain, 1);

    // With all four entries taken, spget returns -1 and raises a fatal error whose caption carries
    // the command's label.
    EXPECT_EQ(spget(), -1);
    EXPECT_TRUE(rt().fatalRaised);
    EXPECT_EQ(lastBox(), caption("spget") + "|スプライトが足りません");
}

// spset with zero sizes copies the frame's 640 x 480 into the source size. The sprite is still
// hidden with priority -1, so nothing is marked yet.
TEST_F(SpriteCommands, SpsetTakesTheFrameSizeAndSpmoveTheSourceSize) {
    const int32_t f = newFrame(640, 480);
    const int32_t s = spget();
    spset(s, f, 0, 0, 0, 0);
    EXPECT_EQ(sprite(s).sourceWidth, 640);
    EXPECT_EQ(sprite(s).sourceHeight, 480);
    EXPECT_TRUE(dirty().empty()) << "a hidden sprite marks nothing";

    // Width and height 0 take the source size, so the marked box runs from (10, 20) to (650, 500).
    // Priority 5 links the sprite into the display list.
    spmove(s, 0, 10, 20, 0, 0, 5);
    EXPECT_EQ(sprite(s).width, 640);
    EXPECT_EQ(sprite(s).height, 480);
    EXPECT_EQ(listOrder(), std::vector<int32_t>{s});
    EXPECT_EQ(dirty(), box(10, 20, 650, 500));

    // The same source again changes nothing; a new corner marks the sprite's area.
    // Sizes are compared as passed: 0 differs from the stored 640 x 480.
    dirty().clear();
    spset(s, f, 0, 0, 0, 0);
    EXPECT_EQ(dirty(), box(10, 20, 650, 500));
    dirty().clear();
    spset(s, f, 0, 0, 640, 480);
    EXPECT_TRUE(dirty().empty());
    // A negative frame keeps slot and size but moves the corner.
    spset(s, -1, 3, 4, 9, 9);
    EXPECT_EQ(sprite(s).frameSlot, f);
    EXPECT_EQ(sprite(s).sourceX, 3);
    EXPECT_EQ(sprite(s).sourceWidth, 640);
    // An empty slot: the given sizes, even when not positive.
    spset(s, 100, 0, 0, 0, -2);
    EXPECT_EQ(sprite(s).frameSlot, 100);
    EXPECT_EQ(sprite(s).sourceWidth, 0);
    EXPECT_EQ(sprite(s).sourceHeight, -2);
}

TEST_F(SpriteCommands, SpmoveMarksOldAndNewAreasAndKeepsTheListInPriorityOrder) {
    const int32_t f = newFrame(100, 100);
    // The list is sorted by ascending priority, and equal priorities keep the order they were
    // placed in: c (1), then a and b (both 3).
    const int32_t a = place(f, 0, 0, 3), b = place(f, 0, 0, 3), c = place(f, 0, 0, 1);
    EXPECT_EQ(listOrder(), (std::vector<int32_t>{c, a, b}));

    // Same priority, another position: the order stays, both areas are marked.
    dirty().clear();
    spmove(a, 0, 10, 0, 100, 100, 3);
    EXPECT_EQ(listOrder(), (std::vector<int32_t>{c, a, b}));
    // The old area (0,0)-(100,100) and the new one (10,0)-(110,100) merge into their bounding box.
    EXPECT_EQ(dirty(), box(0, 0, 110, 100));

    // Every value as stored: nothing at all.
    dirty().clear();
    spmove(a, 0, 10, 0, 100, 100, 3);
    EXPECT_TRUE(dirty().empty());

    // Priority 4 puts a behind b (drawn last); priority 0 makes it the head.
    spmove(a, 0, 10, 0, 100, 100, 4);
    EXPECT_EQ(listOrder(), (std::vector<int32_t>{c, b, a}));
    spmove(a, 0, 10, 0, 100, 100, 0);
    EXPECT_EQ(listOrder(), (std::vector<int32_t>{a, c, b}));

    // Hiding marks only the old area and takes the sprite out of the list.
    dirty().clear();
    spmove(a, 0, 50, 60, 100, 100, -1);
    EXPECT_EQ(listOrder(), (std::vector<int32_t>{c, b}));
    // Only the old area (10,0)-(110,100) is marked; the new corner (50, 60) is not.
    EXPECT_EQ(dirty(), box(10, 0, 110, 100));
    EXPECT_EQ(sprite(a).x, 50) << "a hidden sprite still takes the new position";
}

TEST_F(SpriteCommands, RotatedSpmoveMarksTheWidenedRotatedCorners) {
    const int32_t f = newFrame(100, 50);
    const int32_t s = place(f, 0, 0, -1);
    dirty().clear();
    spmove(s, 0, 0, 0, 100, 50, 2, 0.5f);
    // hw = 50, hh = 25 about the centre (50, 25), truncated products.
    const float c = std::cos(0.5f), sn = std::sin(0.5f);
    const int32_t wc = int32_t(50 * c), hc = int32_t(25 * c), ws = int32_t(50 * sn),
                  hs = int32_t(25 * sn);
    const int32_t xs[] = {50 - wc + hs, 50 + wc + hs, 50 - wc - hs, 50 + wc - hs};
    const int32_t ys[] = {25 - ws - hc, 25 + ws - hc, 25 - ws + hc, 25 + ws + hc};
    sprite::DirtyRect want;
    for (int i = 0; i < 4; ++i) {
        want.add(xs[i] - 2, ys[i] - 2);
        want.add(xs[i] + 2, ys[i] + 2);
    }
    EXPECT_EQ(dirty(), want);
    // At 0.5 rad every product is nonnegative, so the extreme corners are those where both offsets
    // add, and the union is this one box.
    EXPECT_EQ(dirty(), box(50 - wc - hs - 2, 25 - ws - hc - 2, 50 + wc + hs + 2, 25 + ws + hc + 2));

    // Back to angle 0: the old area is the rotated one, the new one plain.
    dirty().clear();
    spmove(s, 0, 0, 0, 100, 50, 2, 0.0f);
    // want already holds the rotated area; adding the plain (0,0)-(100,50) gives the union of the
    // old and new areas.
    want.add(0, 0);
    want.add(100, 50);
    EXPECT_EQ(dirty(), want);
}

TEST_F(SpriteCommands, Spmove2AndSpatrMarkTheUnrotatedAreaBeforeAndAfter) {
    const int32_t f = newFrame(40, 30);
    const int32_t s = place(f, 5, 5, 0);
    spmove(s, 0, 5, 5, 40, 30, 0, 1.0f);
    dirty().clear();
    // spmove2 marks the old (5,5)-(45,35) and the new (100,200)-(140,230) as plain rectangles,
    // joined into (5,5)-(140,230).
    call(Cmd::c_spmove2, {s, 100, 200});
    EXPECT_EQ(sprite(s).x, 100);
    EXPECT_EQ(sprite(s).y, 200);
    EXPECT_EQ(dirty(), box(5, 5, 140, 230)) << "unrotated despite the angle";

    dirty().clear();
    // spatr takes the sprite, mask frame, base, shift and gain. The position is unchanged, so only
    // the current area is marked.
    call(Cmd::c_spatr, {s, f, -20, 3, 4});
    EXPECT_EQ(sprite(s).maskFrame, f);
    EXPECT_EQ(sprite(s).maskBase, -20);
    EXPECT_EQ(sprite(s).maskShift, 3);
    EXPECT_EQ(sprite(s).maskGain, 4);
    EXPECT_EQ(dirty(), box(100, 200, 140, 230));

    // A hidden sprite marks nothing.
    spmove(s, 0, 100, 200, 40, 30, -1, 1.0f);
    dirty().clear();
    call(Cmd::c_spmove2, {s, 0, 0});
    call(Cmd::c_spatr, {s, -1, 0, 0, 0});
    EXPECT_TRUE(dirty().empty());
}

TEST_F(SpriteCommands, SpresetMarksUnlinksAndFreesButKeepsTheFields) {
    const int32_t f = newFrame(10, 10);
    const int32_t a = place(f, 0, 0, 1), b = place(f, 20, 0, 2);
    dirty().clear();
    // spreset marks the sprite's 10 x 10 area and takes it out of the list. It clears inUse and
    // next but leaves priority at 1.
    call(Cmd::c_spreset, {a});
    EXPECT_EQ(dirty(), box(0, 0, 10, 10));
    EXPECT_EQ(listOrder(), std::vector<int32_t>{b});
    EXPECT_EQ(sprite(a).inUse, 0);
    EXPECT_EQ(sprite(a).priority, 1);
    EXPECT_EQ(sprite(a).next, nullptr);
}

// The sprite-number checks: warnings for the four commands (no effect), in order.
TEST_F(SpriteCommands, BadSpriteNumbersWarnWithTheCommandsLabel) {
    const int32_t f = newFrame(10, 10);
    const int32_t used = place(f, 0, 0, 1);
    const int32_t unused = 3;
    struct Case {
        int32_t number;
        const char* text;
    } numbers[] = {{-1, "ハンドルが負数です"},
                   {4, "ハンドルが範囲を超えています"},
                   {unused, "使用していないスプライト番号です"}};
    struct Command {
        Cmd cmd;
        const char* label;
        std::vector<Arg> rest;
    } commands[] = {{Cmd::c_spset, "spset", {f, 1, 1, 2, 2}},
                    {Cmd::c_spmove, "spmove", {0, 9, 9, 5, 5, 3, 0.0f}},
                    {Cmd::c_spmove2, "spmove2", {9, 9}},
                    {Cmd::c_spatr, "spatr", {f, 1, 1, 1}}};
    for (const auto& c : commands)
        for (const auto& n : numbers) {
            // The sprite number is pushed first, then the rest of each command's arguments.
            std::vector<Arg> args{n.number};
            args.insert(args.end(), c.rest.begin(), c.rest.end());
            const size_t before = t.ui.boxes().size();
            dirty().clear();
            call(c.cmd, args);
            // Each bad number gives exactly one warning box, pops every argument so the stack is
            // back at 0, and marks nothing.
            EXPECT_EQ(t.ui.boxes().size(), before + 1) << c.label << " " << n.number;
            EXPECT_EQ(lastBox(), caption(c.label) + "|" + n.text);
            EXPECT_EQ(t.task().top, 0) << "all arguments popped";
            EXPECT_TRUE(dirty().empty());
        }
    EXPECT_FALSE(rt().fatalRaised);
    // Neither sprite was moved and the list is unchanged, so the warnings had no effect.
    EXPECT_EQ(sprite(used).x, 0);
    EXPECT_EQ(sprite(unused).x, 0);
    EXPECT_EQ(listOrder(), std::vector<int32_t>{used});
}

TEST_F(SpriteCommands, SpresetOfABadNumberIsFatal) {
    struct Case {
        int32_t number;
        const char* text;
    } cases[] = {{-1, "無効なスプライト番号「-1」です"},
                 {4, "無効なスプライト番号「4」です"},
                 {2, "2は使用していないスプライト番号です"}};
    // Each case runs in a fresh runtime, so a fatal flag set by one case cannot count for the
    // next.
    for (const auto& c : cases) {
        TestRuntime fresh;
        gfx::attachGfx(fresh.rt);
        sprite::attachSprites(fresh.rt);
        for (int32_t v : {640, 480, 32, 4})
            fresh.pushInt(v);
        dispatchCommand(fresh.rt, fresh.task(), static_cast<int32_t>(Cmd::c_screen));
        // screen pushes one result; popping it leaves only the sprite number on the stack for
        // spreset.
        fresh.popInt();
        fresh.pushInt(c.number);
        dispatchCommand(fresh.rt, fresh.task(), static_cast<int32_t>(Cmd::c_spreset));
        EXPECT_TRUE(fresh.rt.fatalRaised) << c.number;
        EXPECT_EQ(fresh.lastCaption() + "|" + fresh.lastText(), caption("spreset") + "|" + c.text);
    }
}

TEST_F(SpriteCommands, FrameNumbersBeyondTheFrameTableAreFatal) {
    const int32_t s = spget();
    // Frame 8192 lies beyond the frame table: the error is fatal and the mask frame stays -1.
    call(Cmd::c_spatr, {s, 8192, 0, 0, 1});
    EXPECT_TRUE(rt().fatalRaised);
    EXPECT_EQ(lastBox(), caption("spatr") + "|無効なフレームです");
    EXPECT_EQ(sprite(s).maskFrame, -1);
}

TEST_F(SpriteCommands, SpsetFrameBeyondTheFrameTableIsFatal) {
    const int32_t s = spget();
    spset(s, 8192, 0, 0, 0, 0);
    EXPECT_TRUE(rt().fatalRaised);
    EXPECT_EQ(lastBox(), caption("spset") + "|無効なフレームです");
    EXPECT_EQ(sprite(s).frameSlot, -1);
}

TEST_F(SpriteCommands, SpgroupMarksTheWholeScreenOnlyWhenSomethingChanges) {
    dirty().clear();
    // The arguments are group, originX, originY and alpha. Group 0's starting values change
    // nothing; any real change marks the whole 640 x 480 screen.
    call(Cmd::c_spgroup, {0, 0, 0, 255});
    EXPECT_TRUE(dirty().empty()) << "group 0 starts at (0, 0) with alpha 255";
    call(Cmd::c_spgroup, {0, 5, 0, 255});
    EXPECT_EQ(dirty(), box(0, 0, 640, 480));
    EXPECT_EQ(st().groups[0].originX, 5);
    call(Cmd::c_spgroup, {3, 0, 0, 128});
    EXPECT_EQ(st().groups[3].alpha, 128);
    EXPECT_EQ(st().groups[5].alpha, 0) << "other groups start invisible";

    // Group 16 is rejected with a fatal error naming the number.
    call(Cmd::c_spgroup, {16, 0, 0, 255});
    EXPECT_TRUE(rt().fatalRaised);
    EXPECT_EQ(lastBox(), caption("spgroup") + "|無効なスプライトグループ「16」です");
}

TEST_F(SpriteCommands, SpwaveStoresItsParametersInScriptOrder) {
    // Before any spwave the end row is 480, the height of this screen.
    EXPECT_EQ(st().wave.endRow, 480);
    EXPECT_FLOAT_EQ(st().wave.timeFrequency, 2.0943334f);
    // The arguments map to amplitude, first row, end row, time frequency, phase speed and row
    // frequency, and no area is marked.
    call(Cmd::c_spwave, {10, 100, 200, 1.5f, 2.5f, 0.25f});
    EXPECT_EQ(st().wave.amplitude, 10);
    EXPECT_EQ(st().wave.firstRow, 100);
    EXPECT_EQ(st().wave.endRow, 200);
    EXPECT_EQ(st().wave.timeFrequency, 1.5f);
    EXPECT_EQ(st().wave.timePhaseSpeed, 2.5f);
    EXPECT_EQ(st().wave.rowFrequency, 0.25f);
    EXPECT_TRUE(dirty().empty());
}

TEST_F(SpriteCommands, SphitFindsTheTopmostVisiblePixel) {
    const int32_t opaque = newFrame(100, 100);
    const int32_t cutout = newFrame(100, 100, 32, 2); // with alpha
    fill(frame(cutout), 0xFF112233u);
    // The cutout frame is opaque everywhere except pixel (25, 25), whose alpha is 0.
    gfx::writeRaw(frame(cutout), 25, 25, 0x00112233u);
    const int32_t low = place(opaque, 0, 0, 2);
    const int32_t high = place(cutout, 0, 0, 7);
    // Scaled twice: screen (50, 50) reads frame (25, 25).
    spmove(high, 0, 0, 0, 200, 200, 7);

    // With -1 every sprite is searched and the number of the highest-priority sprite with a
    // visible pixel there is returned: high has 7 against low's 2.
    EXPECT_EQ(callInt(Cmd::c_sphit, {-1, 10, 10}), high);
    EXPECT_EQ(callInt(Cmd::c_sphit, {-1, 50, 50}), low) << "alpha 0 falls through";
    EXPECT_EQ(callInt(Cmd::c_sphit, {-1, 150, 150}), high);
    EXPECT_EQ(callInt(Cmd::c_sphit, {-1, 300, 10}), -1);
    // With a sprite number the result is that sprite's priority or -1. At (51, 51) the scaled read
    // lands on the transparent pixel (25, 25).
    EXPECT_EQ(callInt(Cmd::c_sphit, {high, 10, 10}), 7) << "one sprite: its priority";
    EXPECT_EQ(callInt(Cmd::c_sphit, {high, 51, 51}), -1);
    // Number 4 is outside the table and 3 is unused: both give -1 without a message box, as the
    // final check confirms.
    EXPECT_EQ(callInt(Cmd::c_sphit, {4, 10, 10}), -1);
    EXPECT_EQ(callInt(Cmd::c_sphit, {3, 10, 10}), -1) << "not in use";

    // The placement offset moves the sprite under the point.
    call(Cmd::c_spgroup, {0, 300, 0, 255});
    EXPECT_EQ(callInt(Cmd::c_sphit, {-1, 310, 10}), high);
    EXPECT_EQ(callInt(Cmd::c_sphit, {-1, 10, 10}), -1);
    // Equal priorities: the lower sprite number wins.
    spmove(low, 0, 0, 0, 100, 100, 7);
    EXPECT_EQ(callInt(Cmd::c_sphit, {-1, 310, 10}), low);
    EXPECT_EQ(t.ui.boxes().size(), 0u);
}

TEST_F(SpriteCommands, FramesizeCountsSpritesAndTheCommandsWithoutEffect) {
    const int32_t f = newFrame(8, 8);
    place(f, 0, 0, 0);
    const int32_t noFrame = spget();
    spset(noFrame, 77, 0, 0, 4, 4); // empty slot
    // Selector 0 gives the table's four entries and 1 the two sprites taken; 2 counts only one of
    // the two.
    EXPECT_EQ(callInt(Cmd::c_framesize, {-3, 0}), 4);
    EXPECT_EQ(callInt(Cmd::c_framesize, {-3, 1}), 2);
    EXPECT_EQ(callInt(Cmd::c_framesize, {-3, 2}), 1);
    // spzero returns 0 whatever it is given, and the two no-op commands only pop their arguments.
    EXPECT_EQ(callInt(Cmd::c_spzero, {123}), 0);
    call(Cmd::c_spnop1, {1});
    call(Cmd::c_spnop2, {1, 2});
    EXPECT_EQ(t.task().top, 0);
}

// Before the first `screen` there is no sprite table.
TEST_F(SpriteTest, SpriteCommandsBeforeTheScreenAreFatal) {
    struct Case {
        Cmd cmd;
        const char* label;
        std::vector<Arg> args;
    } cases[] = {{Cmd::c_spget, "spget", {}},
                 {Cmd::c_spset, "spset", {0, 0, 0, 0, 0, 0}},
                 {Cmd::c_spmove, "spmove", {0, 0, 0, 0, 0, 0, 0, 0.0f}},
                 {Cmd::c_spreset, "spreset", {0}},
                 {Cmd::c_spmove2, "spmove2", {0, 0, 0}},
                 {Cmd::c_spatr, "spatr", {0, 0, 0, 0, 0}},
                 {Cmd::c_sphit, "sphit", {-1, 0, 0}}};
    // The base fixture makes no screen, so each command runs in a fresh runtime. Each one is fatal
    // with the same message and leaves every argument popped.
    for (const auto& c : cases) {
        TestRuntime fresh;
        gfx::attachGfx(fresh.rt);
        sprite::attachSprites(fresh.rt);
        for (const Arg& a : c.args) {
            if (auto* i = std::get_if<int32_t>(&a))
                fresh.pushInt(*i);
            else
                fresh.pushReal(std::get<float>(a));
        }
        dispatchCommand(fresh.rt, fresh.task(), static_cast<int32_t>(c.cmd));
        EXPECT_TRUE(fresh.rt.fatalRaised) << c.label;
        EXPECT_EQ(fresh.lastCaption() + "|" + fresh.lastText(),
                  caption(c.label) + "|screen命令の前にスプライトは使えません");
        EXPECT_EQ(fresh.task().top, 0) << c.label;
    }
    // Groups, the wave and the frame count need no table.
    call(Cmd::c_spgroup, {2, 1, 1, 100});
    call(Cmd::c_spwave, {3, 0, 10, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(callInt(Cmd::c_framesize, {-3, 0}), -1);
    EXPECT_FALSE(rt().fatalRaised);
    EXPECT_EQ(st().groups[2].alpha, 100);
}

} // namespace
} // namespace zelk::test
