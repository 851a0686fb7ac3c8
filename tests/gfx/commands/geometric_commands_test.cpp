#include "gfx/gfx_fixture.h"

namespace zelk::test {
namespace {

using gfx::Frame;

class GeometricCommands : public GfxTest {
  protected:
    int32_t numbered(int32_t w, int32_t h) {
        const int32_t n = newFrame(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                gfx::writeRaw(frame(n), x, y, at(x, y));
        return n;
    }
    static uint32_t at(int32_t x, int32_t y) {
        return 0xFF000000u + static_cast<uint32_t>(y * 256 + x);
    }
};

TEST_F(GeometricCommands, ScaledCopiesTakeTheirArgumentsInScriptOrder) {
    const int32_t src = numbered(4, 4), dst = newFrame(8, 8);
    // Script order: src, sx, sy, sw, sh, dst, dx, dy, dw, dh.
    call(Cmd::c_zcopy, {src, 1, 2, 2, 1, dst, 0, 3, 4, 2});
    EXPECT_EQ(px(frame(dst), 0, 3), at(1, 2));
    EXPECT_EQ(px(frame(dst), 3, 4), at(2, 2));
    EXPECT_EQ(px(frame(dst), 4, 3), 0u);

    call(Cmd::c_hzcopy, {src, 0, 0, 4, 4, dst, 4, 0, 4, 4});
    EXPECT_EQ(px(frame(dst), 5, 2), at(1, 2)); // equal sizes average one pixel each
    EXPECT_FALSE(failed());
}

TEST_F(GeometricCommands, MozcopyAndCopyrotTakeTheirArgumentsInScriptOrder) {
    const int32_t src = numbered(16, 16), dst = newFrame(16, 16);
    // Script order: src, sx, sy, dst, dx, dy, w, h, size, kind.
    call(Cmd::c_mozcopy, {src, 0, 0, dst, 0, 0, 16, 16, 8, 1});
    EXPECT_EQ(px(frame(dst), 9, 1), at(12, 4));

    const int32_t out = newFrame(4, 4);
    // Script order: src, ax, ay, bx, by, dst, dx, dy, dw, dh, angle.
    call(Cmd::c_copyrot, {src, 0.0f, 0.0f, 4.0f, 4.0f, out, 0, 0, 4, 4, 0.0f});
    EXPECT_EQ(px(frame(out), 3, 2), at(3, 2) & 0x00FFFFFFu);
    EXPECT_FALSE(failed());
}

TEST_F(GeometricCommands, MappingsTakeTheirArgumentsInScriptOrder) {
    const int32_t src = numbered(8, 8), dst = newFrame(8, 8);
    // Script order: src, tx1, ty1, tx2, ty2, tx3, ty3, dst, x1, y1, x2, y2, x3, y3; the
    // source triangle is the destination's shifted by (2, 1).
    call(Cmd::c_copytrans,
         {src, 2.0f, 1.0f, 6.0f, 1.0f, 2.0f, 5.0f, dst, 0.0f, 0.0f, 4.0f, 0.0f, 0.0f, 4.0f});
    EXPECT_EQ(px(frame(dst), 1, 1), at(3, 2));
    EXPECT_EQ(px(frame(dst), 3, 3), 0u);

    const int32_t out = newFrame(4, 4);
    // Script order: src, sx1, sy1, sx2, sy2, dst, x1, y1, x2, y2, x3, y3, x4, y4.
    call(Cmd::c_copytrape, {src, 4, 4, 7, 7, out, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 3.0f, 3.0f, 3.0f});
    EXPECT_EQ(px(frame(out), 2, 1), at(6, 5));
    EXPECT_FALSE(failed());
}

// A frame argument of a label case: a live frame, a destroyed one, or a literal number.
constexpr int32_t kLive = -1000, kGone = -1001;

struct LabelCase {
    Cmd command;
    std::vector<std::variant<int32_t, float>> args; // script order
    std::string label;
    const char* message;
};

class GeometricLabels : public GfxTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(GeometricLabels, FrameArgumentIsCheckedWithItsLabel) {
    const LabelCase& c = GetParam();
    const int32_t live = newFrame(2, 2), gone = newFrame(2, 2);
    call(Cmd::c_killframe, {gone});
    std::vector<Arg> args;
    for (const auto& a : c.args) {
        if (const float* f = std::get_if<float>(&a)) {
            args.emplace_back(*f);
        } else {
            const int32_t n = std::get<int32_t>(a);
            args.emplace_back(n == kLive ? live : n == kGone ? gone : n);
        }
    }
    call(c.command, args);
    EXPECT_TRUE(failed());
    EXPECT_EQ(lastBox(), caption(c.label) + "|" + c.message);
}

constexpr const char* kInvalid = "無効なフレームです";
constexpr const char* kDestroyed = "破棄されたフレームです";
constexpr int32_t L = kLive, G = kGone;
constexpr float R = 1.0f;

INSTANTIATE_TEST_SUITE_P(
    Commands, GeometricLabels,
    ::testing::Values(
        LabelCase{Cmd::c_zcopy, {G, 0, 0, 1, 1, L, 0, 0, 1, 1}, "zcopy(sour)", kDestroyed},
        LabelCase{Cmd::c_zcopy, {L, 0, 0, 1, 1, 8192, 0, 0, 1, 1}, "zcopy(dest)", kInvalid},
        LabelCase{Cmd::c_hzcopy, {-1, 0, 0, 1, 1, L, 0, 0, 1, 1}, "hzcopy(sour)", kInvalid},
        LabelCase{Cmd::c_hzcopy, {L, 0, 0, 1, 1, G, 0, 0, 1, 1}, "hzcopy(dest)", kDestroyed},
        LabelCase{Cmd::c_mozcopy, {G, 0, 0, L, 0, 0, 1, 1, 2, 1}, "mozcopy(sour)", kDestroyed},
        LabelCase{Cmd::c_mozcopy, {L, 0, 0, G, 0, 0, 1, 1, 2, 1}, "mozcopy(dest)", kDestroyed},
        LabelCase{Cmd::c_copyrot, {G, R, R, R, R, L, 0, 0, 1, 1, R}, "copyrot(sour)", kDestroyed},
        LabelCase{Cmd::c_copyrot, {L, R, R, R, R, -5, 0, 0, 1, 1, R}, "copyrot(dest)", kInvalid},
        LabelCase{Cmd::c_copytrans,
                  {G, R, R, R, R, R, R, L, R, R, R, R, R, R},
                  "copytrans(sour)",
                  kDestroyed},
        LabelCase{Cmd::c_copytrans,
                  {L, R, R, R, R, R, R, G, R, R, R, R, R, R},
                  "copytrans(dest)",
                  kDestroyed},
        LabelCase{Cmd::c_copytrape,
                  {9999, 0, 0, 1, 1, L, R, R, R, R, R, R, R, R},
                  "copytrape(sour)",
                  kInvalid},
        LabelCase{Cmd::c_copytrape,
                  {L, 0, 0, 1, 1, G, R, R, R, R, R, R, R, R},
                  "copytrape(dest)",
                  kDestroyed}));

} // namespace
} // namespace zelk::test
