/*
 * Tests the frame table commands (frame, killframe, framesize, framezero) and the tables attachGfx
 * builds at startup. Frames live in a table of gfx::kFrameSlots slots, which framesize reports as
 * 8192, and creation takes the lowest empty slot. Errors are fatal boxes, so the tests that expect
 * a fatal error build a fresh TestRuntime per case to keep one failure from affecting the next.
 * The StartupTables tests check the square-root helpers and the shuffle table drawn from the
 * runtime's random generator, and that attachGfx registers every command and the release hook.
 */
#include "gfx/gfx_fixture.h"

#include "gfx/startup_tables.h"

#include <cmath>
#include <numeric>

namespace zelk::test {
namespace {

using gfx::Frame;

class FrameCommands : public GfxTest {};

TEST_F(FrameCommands, FramesTakeTheLowestEmptySlotUpToTheTableSize) {
    for (int32_t i = 0; i < gfx::kFrameSlots; ++i)
        ASSERT_EQ(newFrame(1, 1), i);
    // Selector -2, 1 counts the live frames: all 8192 after the loop, 8191 after one kill.
    EXPECT_EQ(callInt(Cmd::c_framesize, {-2, 1}), 8192);

    call(Cmd::c_killframe, {5});
    EXPECT_EQ(gfx::frameAt(t.rt, 5), nullptr);
    EXPECT_EQ(callInt(Cmd::c_framesize, {-2, 1}), 8191);
    // The freed slot 5 is the lowest empty one, so it is reused.
    EXPECT_EQ(newFrame(2, 2), 5);

    // Arguments are width 1, height 1, depth 32, mode 0. With the table full this is fatal, and
    // this text ends with a full stop.
    call(Cmd::c_frame, {1, 1, 32, 0});
    EXPECT_TRUE(failed());
    EXPECT_EQ(lastBox(), caption("frame") + "|フレーム枚数が最大数を越えました。");
}

// Depth 0 means 32. The alpha flag is set only for mode 2 at depth 32 or 0. Every frame starts
// zeroed, with pixels aligned to 16 bytes, changed set to 1 and busy set to 0.
TEST_F(FrameCommands, ConstructionSetsDepthAlphaFillAndChangedFlag) {
    struct Case {
        int32_t depth, mode;
        int32_t wantDepth, wantAlpha;
    } cases[] = {
        {0, 0, 32, 0}, {0, 2, 32, 1}, {32, 2, 32, 1}, {32, 1, 32, 0}, {8, 2, 8, 0}, {8, 0, 8, 0},
    };
    for (const Case& c : cases) {
        int32_t n = newFrame(3, 2, c.depth, c.mode);
        const Frame& f = frame(n);
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " mode " << c.mode);
        EXPECT_EQ(callInt(Cmd::c_framesize, {n, 2}), c.wantDepth);
        EXPECT_EQ(callInt(Cmd::c_framesize, {n, 0}), 3);
        EXPECT_EQ(callInt(Cmd::c_framesize, {n, 1}), 2);
        // Selectors 0, 1 and 2 give width, height and depth; an unknown selector such as 7 gives
        // -1.
        EXPECT_EQ(callInt(Cmd::c_framesize, {n, 7}), -1);
        EXPECT_EQ(f.hasAlpha, c.wantAlpha);
        EXPECT_EQ(f.changed, 1);
        EXPECT_EQ(f.busy, 0);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(f.pixels) % 16, 0u);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(gfx::readPixel(f, x, y), 0);
    }
}

// Selector 3 reads the acceleration mode. It is 0 when useDirectX is 0 and otherwise 2, except
// that an alpha frame (mode 2 at depth 32 or 0) also needs useDirect3D, and mode 2 at depth 8
// gives 0.
TEST_F(FrameCommands, AccelerationModeFollowsTheDisplaySettings) {
    struct Case {
        int32_t useDirectX, useDirect3D, depth, mode, want;
    } cases[] = {
        {0, 1, 32, 0, 0}, {1, 1, 32, 0, 2}, {1, 0, 32, 0, 2}, {1, 0, 32, 2, 0},
        {1, 1, 32, 2, 2}, {1, 1, 8, 2, 0},  {-1, 1, 8, 0, 2}, {1, 1, 0, 2, 2},
    };
    for (const Case& c : cases) {
        // The settings are changed before the frame is made, and the mode is read back afterwards.
        t.rt.env.useDirectX = c.useDirectX;
        t.rt.env.useDirect3D = c.useDirect3D;
        int32_t n = newFrame(1, 1, c.depth, c.mode);
        EXPECT_EQ(callInt(Cmd::c_framesize, {n, 3}), c.want)
            << c.useDirectX << " " << c.useDirect3D << " " << c.depth << " " << c.mode;
    }
}

// Zero or negative sizes, a negative depth and 100000 x 100000 at 32 bits all raise the fatal size
// error and leave slot 0 empty.
TEST_F(FrameCommands, SizesThatCannotBeAllocatedAreFatal) {
    struct Case {
        int32_t w, h, depth;
    } cases[] = {{0, 5, 32}, {5, 0, 32}, {-3, 5, 32}, {5, -1, 8}, {100000, 100000, 32}, {4, 4, -8}};
    for (const Case& c : cases) {
        TestRuntime fresh;
        gfx::attachGfx(fresh.rt);
        // The values are pushed in script order: width, height, depth and mode 0.
        for (int32_t v : {c.w, c.h, c.depth, 0})
            fresh.pushInt(v);
        dispatchCommand(fresh.rt, fresh.task(), static_cast<int32_t>(Cmd::c_frame));
        EXPECT_TRUE(fresh.rt.fatalRaised) << c.w << "x" << c.h << "x" << c.depth;
        EXPECT_EQ(fresh.lastCaption(), caption("frame"));
        EXPECT_NE(fresh.lastText().find("フレームを作成できない大きさです"), std::string::npos);
        EXPECT_EQ(gfx::frameAt(fresh.rt, 0), nullptr);
    }
}

TEST_F(FrameCommands, FrameChecksReportRangeAndDestroyedFrames) {
    struct Case {
        int32_t number;
        const char* text;
    } cases[] = {
        {-1, "無効なフレームです"}, {8192, "無効なフレームです"}, {7, "破棄されたフレームです"}};
    for (const Case& c : cases) {
        TestRuntime fresh;
        gfx::attachGfx(fresh.rt);
        for (int32_t v : {c.number, 0, 0})
            fresh.pushInt(v);
        dispatchCommand(fresh.rt, fresh.task(), static_cast<int32_t>(Cmd::c_point));
        EXPECT_TRUE(fresh.rt.fatalRaised);
        EXPECT_EQ(fresh.lastCaption() + "|" + fresh.lastText(), caption("point") + "|" + c.text);
    }
}

// killframe ignores a number outside the table without any message, but a number inside it that
// names an empty slot is fatal.
TEST_F(FrameCommands, KillframeIgnoresOutOfRangeAndRejectsEmptySlots) {
    call(Cmd::c_killframe, {-1});
    call(Cmd::c_killframe, {8192});
    EXPECT_FALSE(failed());
    EXPECT_TRUE(t.boxes().empty());

    call(Cmd::c_killframe, {3});
    EXPECT_TRUE(failed());
    EXPECT_EQ(lastBox(), caption("killframe") + "|無効なフレーム番号です");
}

TEST_F(FrameCommands, DestroyingReleasesTexturesAndShutDownGoesInSlotOrder) {
    std::vector<int32_t> released;
    // The hook runs only for frames given a non-null texture; &released is used here just as a
    // non-null marker.
    gfx().releaseTexture = [&](Runtime&, Frame& f) {
        released.push_back(static_cast<int32_t>(f.width)); // widths name the frames here
    };
    for (int32_t w : {10, 11, 12, 13})
        frame(newFrame(w, 1)).texture = &released;
    call(Cmd::c_killframe, {2});
    EXPECT_EQ(released, (std::vector<int32_t>{12}));
    t.rt.shutdown();
    // killframe releases slot 2 (width 12) at once, and shutdown releases the rest in slot order
    // 0, 1, 3.
    EXPECT_EQ(released, (std::vector<int32_t>{12, 10, 11, 13}));
    EXPECT_EQ(gfx::liveFrameCount(gfx()), 0);
}

// For -2, selector 0 is the table size and 1 the live count. -3 reads counts from the spriteCounts
// hook and gives -1 when no hook is set or the selector is above 2.
TEST_F(FrameCommands, FramesizeOfTheTablesAndSprites) {
    newFrame(1, 1);
    newFrame(1, 1);
    EXPECT_EQ(callInt(Cmd::c_framesize, {-2, 0}), 8192);
    EXPECT_EQ(callInt(Cmd::c_framesize, {-2, 1}), 2);
    EXPECT_EQ(callInt(Cmd::c_framesize, {-2, 2}), -1);
    // No sprite table yet.
    EXPECT_EQ(callInt(Cmd::c_framesize, {-3, 0}), -1);
    gfx().spriteCounts = [](Runtime&, std::array<int32_t, 3>& c) {
        c = {1024, 7, 3};
        return true;
    };
    EXPECT_EQ(callInt(Cmd::c_framesize, {-3, 0}), 1024);
    EXPECT_EQ(callInt(Cmd::c_framesize, {-3, 1}), 7);
    EXPECT_EQ(callInt(Cmd::c_framesize, {-3, 2}), 3);
    EXPECT_EQ(callInt(Cmd::c_framesize, {-3, 3}), -1);
    EXPECT_FALSE(failed());
}

TEST_F(FrameCommands, FramezeroConsumesOneArgumentAndPushesZero) {
    // The 99 lies below the argument, so popping it after the call shows that framezero took
    // exactly one value and pushed only its 0.
    t.pushInt(99); // stays below
    EXPECT_EQ(callInt(Cmd::c_framezero, {1234}), 0);
    EXPECT_EQ(t.popInt(), 99);
}

TEST(StartupTables, SquareRootIsExactForEverySixteenBitValue) {
    for (uint32_t v = 0; v <= 0xFFFF; ++v) {
        uint32_t r = gfx::isqrt16(static_cast<uint16_t>(v));
        ASSERT_TRUE(r * r <= v && (r + 1) * (r + 1) > v) << v;
    }
    auto table = gfx::buildSqrtTable();
    // The sampled entries equal isqrt16 of 64 times the index: 64 gives 8, 256 gives 16, and 65472
    // gives 255.
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 8);
    EXPECT_EQ(table[4], 16);
    EXPECT_EQ(table[1023], 255);
}

// The expected table comes from a generator starting at state 3, even though randomState is 12345.
// After the 256 swaps, the runtime's next random number is the following step of that same
// sequence, masked to 15 bits.
TEST(StartupTables, ShuffleIsAPermutationThatConsumesTheFirst256Draws) {
    TestRuntime t;
    t.rt.randomState = 12345;
    gfx::attachGfx(t.rt);
    const auto& table = gfx::gfxState(t.rt).shuffleTable;

    // The same swaps made with an independent generator seeded with 3.
    std::array<int32_t, 256> want;
    std::iota(want.begin(), want.end(), 0);
    uint32_t state = 3;
    for (size_t i = 0; i < 256; ++i) {
        state = state * 214013u + 2531011u;
        // Entry i swaps with the entry that bits 16 to 23 of the state pick, so some entries move
        // more than once.
        std::swap(want[i], want[(state >> 16) & 0xFF]);
    }
    EXPECT_EQ(table, want);
    state = state * 214013u + 2531011u;
    EXPECT_EQ(t.rt.nextRandom(), static_cast<int32_t>((state >> 16) & 0x7FFF));

    auto sorted = table;
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < 256; ++i)
        EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
}

TEST(StartupTables, AttachRegistersEveryFrameDrawAndCopyCommand) {
    TestRuntime t;
    gfx::attachGfx(t.rt);
    for (Cmd c :
         {Cmd::c_frame, Cmd::c_bmpload, Cmd::c_killframe, Cmd::c_framezero, Cmd::c_framesize,
          Cmd::c_pset,  Cmd::c_point,   Cmd::c_line,      Cmd::c_full,      Cmd::c_fulla,
          Cmd::c_clip,  Cmd::c_capture, Cmd::c_drawblock, Cmd::c_print,     Cmd::c_print2,
          Cmd::c_copy,  Cmd::c_ccopy,   Cmd::c_blendcopy, Cmd::c_acopy,     Cmd::c_gcopy,
          Cmd::c_ncopy, Cmd::c_hqcopy,  Cmd::c_cnvcopy})
        EXPECT_NE(t.rt.commands.get(static_cast<int32_t>(c)), nullptr) << static_cast<int>(c);
    // releaseFrames is the hook that shutdown uses to free the frames left alive.
    EXPECT_TRUE(static_cast<bool>(t.rt.releaseFrames));
}

} // namespace
} // namespace zelk::test
