// blendcopy and acopy: every case of the cross-fade, the MMX switch, clipping and the
// change notifications.

#include "gfx/gfx_fixture.h"

namespace zelk::test {
namespace {

using gfx::Frame;

class CrossFade : public GfxTest {
  protected:
    int32_t pixel(uint32_t v, int32_t depth = 32, int32_t mode = 0) {
        int32_t n = newFrame(1, 1, depth, mode);
        gfx::writeRaw(frame(n), 0, 0, v);
        return n;
    }
    // blendcopy src, sx, sy, dst, dx, dy, w, h, weight (script order)
    void blend(int32_t src, int32_t dst, int32_t weight) {
        call(Cmd::c_blendcopy, {src, 0, 0, dst, 0, 0, 1, 1, weight});
    }
    // acopy src1, x1, y1, src2, x2, y2, dst, dx, dy, w, h, weight (script order)
    void acopy(int32_t s1, int32_t s2, int32_t dst, int32_t w, int32_t weight) {
        call(Cmd::c_acopy, {s1, 0, 0, s2, 0, 0, dst, 0, 0, w, 1, weight});
    }
};

TEST_F(CrossFade, BlendcopyCasesByTheFramesAlphaFlags) {
    struct Case {
        const char* what;
        int32_t dstMode, srcDepth, srcMode;
        uint32_t d, u;
        int32_t weight;
        uint32_t want;
    } cases[] = {
        // d: both 32-bit, source without alpha: (d * (256 - w) + u * w) >> 8, alpha 0.
        {"4d w0", 0, 32, 0, 0xFF204060, 0x00A0C0E0, 0, 0x00204060},
        {"4d w256", 0, 32, 0, 0xFF204060, 0x00A0C0E0, 256, 0x00A0C0E0},
        {"4d w300", 0, 32, 0, 0xFF204060, 0x00A0C0E0, 300, 0x00A0C0E0},
        {"4d w-5", 0, 32, 0, 0xFF204060, 0x00A0C0E0, -5, 0x00204060},
        {"4d w128", 0, 32, 0, 0xFF204060, 0x00A0C0E0, 128, 0x006080A0},
        {"4d blue", 0, 32, 0, 0xFF204060, 0x770000FF, 128, 0xFF204060},
        // a: both with alpha.
        {"4a", 2, 32, 2, 0x80000000, 0xFFFF0000, 128, 0xBFAA0000},
        {"4a w256", 2, 32, 2, 0xFF0000FF, 0xFFFF0000, 256, 0xFFFF0000},
        {"4a B=0", 2, 32, 2, 0x00123456, 0x00FFFFFF, 200, 0x00123456},
        // b: destination with alpha, source without: the source made opaque.
        {"4b", 2, 32, 0, 0x00000000, 0x00123456, 3, 0xFF123456},
        {"4b 8-bit", 2, 8, 0, 0x00000000, 0x00000040, 3, 0xFF404040},
        {"4b blue", 2, 32, 0, 0x11111111, 0x000000FF, 3, 0x11111111},
        // c: destination without alpha, source with: plotPixel with a scaled alpha.
        {"4c", 0, 32, 2, 0xFF000000, 0xFFFF0000, 128, 0xFF800000},
        {"4c share 0", 0, 32, 2, 0xFF000000, 0x80FF0000, 1, 0xFF000000},
        {"4c w256", 0, 32, 2, 0xFF000000, 0xFFFF0000, 256, 0x00FF0000},
        {"4c blue", 0, 32, 2, 0xFF000000, 0xFF0000FF, 128, 0xFF000000},
        // e: anything else leaves the pixel.
        {"4e", 0, 8, 0, 0x12345678, 0x00000001, 128, 0x12345678},
    };
    for (const Case& c : cases) {
        int32_t dst = pixel(c.d, 32, c.dstMode), src = pixel(c.u, c.srcDepth, c.srcMode);
        blend(src, dst, c.weight);
        EXPECT_EQ(px(frame(dst), 0, 0), c.want) << c.what;
    }
}

TEST_F(CrossFade, AcopyOfThreeFramesWithoutAlpha) {
    // a: any frame not 32-bit (src2 is an 8-bit frame here, read through its palette).
    int32_t s1 = pixel(0xFF102030), s2 = pixel(0x40, 8), dst = pixel(0x99999999);
    acopy(s1, s2, dst, 1, 64);
    EXPECT_EQ(px(frame(dst), 0, 0), 0x001C2834u);
    int32_t same = pixel(0x40, 8);
    acopy(same, s2, dst, 1, 64); // equal colours are stored as they are
    EXPECT_EQ(px(frame(dst), 0, 0), 0xFF404040u);
    frame(s2).palette[0x40] = 0x120000FF; // a pure-blue second colour writes nothing
    acopy(s1, s2, dst, 1, 64);
    EXPECT_EQ(px(frame(dst), 0, 0), 0xFF404040u);

    // c: all 32-bit, not all with alpha; the MMX switch decides the alpha byte.
    int32_t a = pixel(0x80102030), b = pixel(0x40A0C0E0), blue = pixel(0x000000FF);
    struct Case {
        int32_t mmx, src2;
        uint32_t want;
    } cases[] = {{1, b, 0x60587088}, {0, b, 0x00587088}, {0, blue, 0x00081097}};
    for (const Case& c : cases) {
        t.rt.env.mmx = c.mmx;
        acopy(a, c.src2, dst, 1, 128);
        EXPECT_EQ(px(frame(dst), 0, 0), c.want) << "mmx " << c.mmx;
    }
}

TEST_F(CrossFade, AcopyOfThreeFramesWithAlphaWritesTheWholeDestinationRectangle) {
    int32_t x = newFrame(1, 1, 32, 2), y = newFrame(2, 1, 32, 2), dst = newFrame(3, 1, 32, 2);
    gfx::writeRaw(frame(x), 0, 0, 0xFF0000FF);
    gfx::writeRaw(frame(y), 0, 0, 0x80FF0000);
    gfx::writeRaw(frame(y), 1, 0, 0x80FF0000);
    fill(frame(dst), 0x77777777);
    acopy(x, y, dst, 3, 128);
    EXPECT_EQ(px(frame(dst), 0, 0), 0xBF5500A8u); // both inside
    EXPECT_EQ(px(frame(dst), 1, 0), 0x40FF0000u); // only src2: alpha 128 * 128 / 255
    EXPECT_EQ(px(frame(dst), 2, 0), 0u);          // neither

    acopy(y, x, dst, 3, 64);
    EXPECT_EQ(px(frame(dst), 1, 0), 0x5FFF0000u); // only src1: alpha 128 * 191 / 255

    // Weight 256 acts as 255: all of src2, never an alpha of 256.
    fill(frame(dst), 0x77777777);
    acopy(x, y, dst, 2, 256);
    uint32_t at256 = px(frame(dst), 0, 0), only2 = px(frame(dst), 1, 0);
    acopy(x, y, dst, 2, 255);
    EXPECT_EQ(at256, px(frame(dst), 0, 0));
    EXPECT_EQ(at256 >> 24, 0x80u);
    EXPECT_EQ(only2, 0x80FF0000u);
}

TEST_F(CrossFade, AcopyIntoItsSecondSourceIsTheBlendWithTheWeightTurnedAround) {
    auto build = [&](uint32_t seed) {
        int32_t n = newFrame(5, 4);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 5; ++x)
                gfx::writeRaw(frame(n), x, y, seed * (x + 7 * y + 3));
        return n;
    };
    int32_t a = build(0x01234567), d1 = build(0x89ABCDEF), d2 = build(0x89ABCDEF);
    call(Cmd::c_acopy, {a, 1, 0, d1, 0, 1, d1, 0, 1, 4, 3, 100});
    call(Cmd::c_blendcopy, {a, 1, 0, d2, 0, 1, 4, 3, 156});
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            ASSERT_EQ(px(frame(d1), x, y), px(frame(d2), x, y)) << x << "," << y;
}

TEST_F(CrossFade, ClippingAndNotifications) {
    int32_t src = newFrame(4, 4), dst = newFrame(4, 4);
    fill(frame(src), 0x00FFFFFF);
    // blendcopy clips and reports the clipped rectangle...
    changes.clear();
    call(Cmd::c_blendcopy, {src, 0, 0, dst, -1, 2, 4, 4, 256});
    EXPECT_EQ(changes, (std::vector<Change>{{&frame(dst), 0, 2}, {&frame(dst), 3, 4}}));
    EXPECT_EQ(px(frame(dst), 2, 3), 0x00FFFFFFu);
    EXPECT_EQ(px(frame(dst), 3, 3), 0u);
    EXPECT_EQ(px(frame(dst), 2, 1), 0u);
    // ...and reports nothing when nothing is left.
    changes.clear();
    call(Cmd::c_blendcopy, {src, 0, 0, dst, 4, 0, 4, 4, 256});
    EXPECT_TRUE(changes.empty());
    // acopy of three frames reports the rectangle as given.
    int32_t other = newFrame(4, 4);
    changes.clear();
    call(Cmd::c_acopy, {src, 0, 0, other, 0, 0, dst, -1, 2, 40, 4, 9});
    EXPECT_EQ(changes, (std::vector<Change>{{&frame(dst), -1, 2}, {&frame(dst), 39, 6}}));
}

TEST_F(CrossFade, LabelsNameEachFrame) {
    struct Case {
        Cmd c;
        std::vector<Arg> args;
        const char* label;
    } cases[] = {
        {Cmd::c_blendcopy, {9, 0, 0, 0, 0, 0, 1, 1, 0}, "blendcopy(sour)"},
        {Cmd::c_blendcopy, {0, 0, 0, 9, 0, 0, 1, 1, 0}, "blendcopy(dist)"},
        {Cmd::c_acopy, {9, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0}, "acopy(sour1)"},
        {Cmd::c_acopy, {0, 0, 0, 9, 0, 0, 0, 0, 0, 1, 1, 0}, "acopy(sour2)"},
        {Cmd::c_acopy, {0, 0, 0, 0, 0, 0, 9, 0, 0, 1, 1, 0}, "acopy(dest)"},
    };
    for (const Case& c : cases) {
        TestRuntime fresh;
        gfx::attachGfx(fresh.rt);
        gfx::gfxState(fresh.rt).frames[0] = gfx::constructFrame(fresh.rt, 1, 1, 32, 0);
        for (const Arg& a : c.args)
            fresh.pushInt(std::get<int32_t>(a));
        dispatchCommand(fresh.rt, fresh.task(), static_cast<int32_t>(c.c));
        EXPECT_EQ(fresh.lastCaption(), caption(c.label));
    }
}

} // namespace
} // namespace zelk::test
