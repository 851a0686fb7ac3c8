#include "gfx/gfx_fixture.h"

namespace zelk::test {
namespace {

using gfx::Frame;

class TransitionCommands : public GfxTest {};

TEST_F(TransitionCommands, ShufullAndShucopyTakeTheirArgumentsInScriptOrder) {
    const int32_t f = newFrame(16, 16);
    // Script order: frame, x, y, w, h, colour, lo, hi.
    call(Cmd::c_shufull, {f, 0, 0, 16, 16, 0xFF00FF00u, 0, 256});
    EXPECT_EQ(px(frame(f), 15, 15), 0xFF00FF00u);

    const int32_t g = newFrame(16, 16);
    // Script order: src, sx, sy, dst, dx, dy, w, h, lo, hi.
    call(Cmd::c_shucopy, {f, 2, 3, g, 0, 0, 16, 16, 0, 256});
    EXPECT_EQ(px(frame(g), 13, 12), 0xFF00FF00u);
    EXPECT_EQ(px(frame(g), 14, 12), 0u); // beyond the source's right edge
    EXPECT_FALSE(failed());
}

TEST_F(TransitionCommands, AcmcopyBlendsAndReportsTheClippedRectangle) {
    t.rt.env.mmx = 0;
    const int32_t a = newFrame(4, 4), b = newFrame(4, 4), m = newFrame(4, 4, 8), d = newFrame(4, 4);
    fill(frame(a), 0xFFFFFFFFu), fill(frame(m), 255);
    changes.clear();
    // Script order: src1, x1, y1, src2, x2, y2, mask, mx, my, dst, dx, dy, w, h, base, shift, gain.
    call(Cmd::c_acmcopy, {a, 0, 0, b, 0, 0, m, 0, 0, d, 1, 1, 9, 9, 0, 0, 1});
    EXPECT_EQ(px(frame(d), 3, 3), 0x00FEFEFEu);
    EXPECT_EQ(px(frame(d), 0, 0), 0u);
    EXPECT_EQ(changes, (std::vector<Change>{{&frame(d), 1, 1}, {&frame(d), 4, 4}}));

    // A mask number that names no frame draws nothing and is no error.
    fill(frame(d), 0x12345678u);
    call(Cmd::c_acmcopy, {a, 0, 0, b, 0, 0, 4000, 0, 0, d, 0, 0, 4, 4, 0, 0, 1});
    call(Cmd::c_acmcopy, {a, 0, 0, b, 0, 0, -7, 0, 0, d, 0, 0, 4, 4, 0, 0, 1});
    EXPECT_EQ(px(frame(d), 2, 2), 0x12345678u);
    EXPECT_FALSE(failed());
}

TEST_F(TransitionCommands, ModcopyAndPscopydivTakeTheirArgumentsInScriptOrder) {
    const int32_t src = newFrame(2, 2), map = newFrame(2, 2, 8), dst = newFrame(2, 2);
    fill(frame(src), 0xFF0A0B0Cu), fill(frame(map), 0x88);
    // Script order: src, sx, sy, map, mx, my, dst, dx, dy, w, h, strength.
    call(Cmd::c_modcopy, {src, 0, 0, map, 0, 0, dst, 1, 0, 2, 2, 16});
    EXPECT_EQ(px(frame(dst), 1, 1), 0xFF0A0B0Cu);
    EXPECT_EQ(px(frame(dst), 0, 1), 0u);

    const int32_t layer = newFrame(2, 2, 32, 2);
    fill(frame(layer), 0xFF000000u);
    // Script order: src1, x1, y1, src2, x2, y2, dst, dx, dy, w, h, opacity.
    call(Cmd::c_pscopydiv, {src, 0, 0, layer, 0, 0, dst, 0, 0, 1, 2, 255});
    EXPECT_EQ(px(frame(dst), 0, 1), 0xFF0A0B0Cu);
    EXPECT_FALSE(failed());
}

// A frame argument of a label case: a live frame, a destroyed one, or a literal number.
constexpr int32_t kLive = -1000, kGone = -1001;

struct LabelCase {
    Cmd command;
    std::vector<int32_t> args; // script order
    std::string label;
    const char* message;
};

class TransitionLabels : public GfxTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(TransitionLabels, FrameArgumentIsCheckedWithItsLabel) {
    const LabelCase& c = GetParam();
    const int32_t live = newFrame(2, 2), gone = newFrame(2, 2);
    call(Cmd::c_killframe, {gone});
    std::vector<Arg> args;
    for (int32_t a : c.args)
        args.emplace_back(a == kLive ? live : a == kGone ? gone : a);
    call(c.command, args);
    EXPECT_TRUE(failed());
    EXPECT_EQ(lastBox(), caption(c.label) + "|" + c.message);
}

constexpr const char* kInvalid = "無効なフレームです";
constexpr const char* kDestroyed = "破棄されたフレームです";
constexpr int32_t L = kLive, G = kGone;

INSTANTIATE_TEST_SUITE_P(
    Commands, TransitionLabels,
    ::testing::Values(
        LabelCase{Cmd::c_shufull, {-1, 0, 0, 1, 1, 0, 0, 256}, "shufull", kInvalid},
        LabelCase{Cmd::c_shucopy, {G, 0, 0, L, 0, 0, 1, 1, 0, 256}, "shucopy(sour)", kDestroyed},
        LabelCase{Cmd::c_shucopy, {L, 0, 0, 9000, 0, 0, 1, 1, 0, 256}, "shucopy(dest)", kInvalid},
        LabelCase{Cmd::c_acmcopy,
                  {G, 0, 0, L, 0, 0, L, 0, 0, L, 0, 0, 1, 1, 0, 0, 1},
                  "acmcopy(sour1)",
                  kDestroyed},
        LabelCase{Cmd::c_acmcopy,
                  {L, 0, 0, G, 0, 0, L, 0, 0, L, 0, 0, 1, 1, 0, 0, 1},
                  "acmcopy(sour2)",
                  kDestroyed},
        LabelCase{Cmd::c_acmcopy,
                  {L, 0, 0, L, 0, 0, L, 0, 0, -3, 0, 0, 1, 1, 0, 0, 1},
                  "acmcopy(dest)",
                  kInvalid},
        LabelCase{
            Cmd::c_modcopy, {G, 0, 0, L, 0, 0, L, 0, 0, 1, 1, 16}, "modcopy(sour1)", kDestroyed},
        LabelCase{
            Cmd::c_modcopy, {L, 0, 0, G, 0, 0, L, 0, 0, 1, 1, 16}, "modcopy(sour2)", kDestroyed},
        LabelCase{
            Cmd::c_modcopy, {L, 0, 0, L, 0, 0, G, 0, 0, 1, 1, 16}, "modcopy(dest)", kDestroyed},
        LabelCase{Cmd::c_pscopydiv,
                  {G, 0, 0, L, 0, 0, L, 0, 0, 1, 1, 255},
                  "pscopydiv(sour1)",
                  kDestroyed},
        LabelCase{Cmd::c_pscopydiv,
                  {L, 0, 0, 8192, 0, 0, L, 0, 0, 1, 1, 255},
                  "pscopydiv(sour2)",
                  kInvalid},
        LabelCase{Cmd::c_pscopydiv,
                  {L, 0, 0, L, 0, 0, G, 0, 0, 1, 1, 255},
                  "pscopydiv(dest)",
                  kDestroyed}));

} // namespace
} // namespace zelk::test
