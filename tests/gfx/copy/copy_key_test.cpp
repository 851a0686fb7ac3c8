// copy and ccopy: clipping, raw and converting copies, colour keys and alpha.

#include "gfx/gfx_fixture.h"

namespace zelk::test {
namespace {

using gfx::Frame;

class CopyCommands : public GfxTest {
  protected:
    // A frame whose pixel (x, y) holds base + x + 256 * y.
    int32_t numbered(int32_t w, int32_t h, uint32_t base = 0xFF000000, int32_t depth = 32,
                     int32_t mode = 0) {
        int32_t n = newFrame(w, h, depth, mode);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                gfx::writeRaw(frame(n), x, y, base + static_cast<uint32_t>(x + 256 * y));
        return n;
    }
    // src, sx, sy, dst, dx, dy, w, h in script order.
    void copy(Cmd c, int32_t src, int32_t sx, int32_t sy, int32_t dst, int32_t dx, int32_t dy,
              int32_t w, int32_t h) {
        call(c, {src, sx, sy, dst, dx, dy, w, h});
    }
};

TEST_F(CopyCommands, ClippingMovesBothOriginsAndCutsTheSize) {
    struct Case {
        int32_t sx, sy, dx, dy, w, h;
        // the source pixel expected at each changed destination pixel: origin and size
        int32_t wantSx, wantSy, wantDx, wantDy, wantW, wantH;
    } cases[] = {
        {5, 0, -10, 0, 30, 1, 15, 0, 0, 0, 20, 1},      // dx -10: source columns from sx + 10
        {-3, -2, 4, 4, 10, 10, 0, 0, 7, 6, 7, 8},       // a negative source origin moves dx, dy
        {30, 10, 0, 0, 100, 100, 30, 10, 0, 0, 10, 10}, // cut by the source
        {0, 0, 35, 17, 100, 100, 0, 0, 35, 17, 5, 3},   // cut by the destination
    };
    for (const Case& c : cases) {
        int32_t src = numbered(40, 20), dst = newFrame(40, 20);
        changes.clear();
        copy(Cmd::c_copy, src, c.sx, c.sy, dst, c.dx, c.dy, c.w, c.h);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                bool inside = x >= c.wantDx && x < c.wantDx + c.wantW && y >= c.wantDy &&
                              y < c.wantDy + c.wantH;
                uint32_t want =
                    inside ? px(frame(src), x - c.wantDx + c.wantSx, y - c.wantDy + c.wantSy) : 0;
                ASSERT_EQ(px(frame(dst), x, y), want)
                    << "case sx " << c.sx << " dx " << c.dx << " at " << x << "," << y;
            }
        EXPECT_EQ(changes,
                  (std::vector<Change>{{&frame(dst), c.wantDx, c.wantDy},
                                       {&frame(dst), c.wantDx + c.wantW, c.wantDy + c.wantH}}));
    }
}

TEST_F(CopyCommands, NothingVisibleMeansNoNotificationOnlyForNegativeSizes) {
    int32_t src = numbered(4, 4), dst = newFrame(4, 4);
    changes.clear();
    copy(Cmd::c_copy, src, 0, 0, dst, 6, 0, 2, 2); // w becomes -2
    EXPECT_TRUE(changes.empty());
    copy(Cmd::c_copy, src, 0, 0, dst, 4, 0, 2, 2); // w becomes 0
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(px(frame(dst), 3, 0), 0u);
}

TEST_F(CopyCommands, RawOrConvertedByDepthAndAlphaFlag) {
    struct Case {
        int32_t srcDepth, srcMode, dstDepth, dstMode;
        uint32_t value; // stored in the source (an index for 8-bit)
        uint32_t want;
    } cases[] = {
        {32, 0, 32, 0, 0x12345678, 0x12345678}, // same flags: the bytes
        {32, 2, 32, 2, 0x00345678, 0x00345678},
        {32, 2, 32, 0, 0x00345678, 0xFF345678}, // one has alpha: made opaque
        {32, 0, 32, 2, 0x12345678, 0xFF345678},
        {8, 0, 32, 0, 0x40, 0xFF404040}, // palette colour (a grey ramp)
        {32, 0, 8, 0, 0x12345678, 0x78}, // the low byte
        {8, 0, 8, 0, 0x40, 0x40},
    };
    for (const Case& c : cases) {
        int32_t src = newFrame(2, 1, c.srcDepth, c.srcMode),
                dst = newFrame(2, 1, c.dstDepth, c.dstMode);
        gfx::writeRaw(frame(src), 1, 0, c.value);
        copy(Cmd::c_copy, src, 1, 0, dst, 0, 0, 1, 1);
        EXPECT_EQ(px(frame(dst), 0, 0), c.want)
            << c.srcDepth << "/" << c.srcMode << " -> " << c.dstDepth << "/" << c.dstMode;
    }
    // 8-bit frames whose flags differ (bmpload sets the flag on any depth) convert too.
    int32_t src = newFrame(1, 1, 8), dst = newFrame(1, 1, 8);
    frame(src).palette[3] = 0x00ABCDEF;
    gfx::writeRaw(frame(src), 0, 0, 3);
    frame(dst).hasAlpha = 1;
    copy(Cmd::c_copy, src, 0, 0, dst, 0, 0, 1, 1);
    EXPECT_EQ(px(frame(dst), 0, 0), 0xEFu);
}

TEST_F(CopyCommands, OverlappingCopiesWithinAFrameFollowThePixelOrder) {
    struct Case {
        int32_t sx, sy, dx, dy;
        std::vector<uint32_t> wantRow0, wantRow1;
    } cases[] = {
        // Right by one on the same row: each pixel reads the one just written.
        {0, 0, 1, 0, {0, 0, 0, 0}, {256, 256, 256, 256}},
        // Left by one: every source pixel is read before it is overwritten.
        {1, 0, 0, 0, {1, 2, 3, 3}, {257, 258, 259, 259}},
        // Down by one: the second row copies the first, already written row.
        {0, 0, 0, 1, {0, 1, 2, 3}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        int32_t n = numbered(4, 2, 0);
        copy(Cmd::c_copy, n, c.sx, c.sy, n, c.dx, c.dy, 4, 2);
        std::vector<uint32_t> r0, r1;
        for (int32_t x = 0; x < 4; ++x)
            r0.push_back(px(frame(n), x, 0)), r1.push_back(px(frame(n), x, 1));
        EXPECT_EQ(r0, c.wantRow0) << c.sx << "," << c.sy << " -> " << c.dx << "," << c.dy;
        EXPECT_EQ(r1, c.wantRow1);
    }
}

TEST_F(CopyCommands, KeyedCopySkipsExactlyPureGreen) {
    int32_t src = newFrame(4, 1), dst = newFrame(4, 1);
    const uint32_t values[] = {0xFF00FF00, 0x0000FF00, 0xFF00FE00, 0x8001FF00};
    for (int32_t x = 0; x < 4; ++x)
        gfx::writeRaw(frame(src), x, 0, values[x]);
    fill(frame(dst), 0x11111111);
    copy(Cmd::c_ccopy, src, 0, 0, dst, 0, 0, 4, 1);
    EXPECT_EQ(px(frame(dst), 0, 0), 0x11111111u);
    EXPECT_EQ(px(frame(dst), 1, 0), 0x11111111u);
    EXPECT_EQ(px(frame(dst), 2, 0), 0xFF00FE00u);
    EXPECT_EQ(px(frame(dst), 3, 0), 0x8001FF00u);

    // An 8-bit source keys on its palette colours and stores them (their low byte into
    // an 8-bit destination).
    int32_t idx = newFrame(2, 1, 8), dst8 = newFrame(2, 1, 8);
    frame(idx).palette[1] = 0x0000FF00;
    frame(idx).palette[2] = 0x00123456;
    gfx::writeRaw(frame(idx), 0, 0, 1);
    gfx::writeRaw(frame(idx), 1, 0, 2);
    fill(frame(dst), 0x11111111);
    copy(Cmd::c_ccopy, idx, 0, 0, dst, 0, 0, 2, 1);
    EXPECT_EQ(px(frame(dst), 0, 0), 0x11111111u);
    EXPECT_EQ(px(frame(dst), 1, 0), 0x00123456u);
    copy(Cmd::c_ccopy, idx, 0, 0, dst8, 0, 0, 2, 1);
    EXPECT_EQ(px(frame(dst8), 0, 0), 0u);
    EXPECT_EQ(px(frame(dst8), 1, 0), 0x56u);
}

TEST_F(CopyCommands, AlphaSourcesBlendByTheDestinationKind) {
    struct Case {
        int32_t dstDepth, dstMode;
        uint32_t s, d, want;
    } cases[] = {
        // Destination without alpha: d + a * (s - d) / 255 per channel, alpha 0xFF.
        {32, 0, 0x80FFFFFF, 0x00000000, 0xFF808080},
        {32, 0, 0x80000000, 0x00FFFFFF, 0xFF7F7F7F}, // truncated toward zero
        {32, 0, 0x00FFFFFF, 0x12345678, 0x12345678}, // alpha 0 leaves the pixel
        {32, 0, 0xFF102030, 0x00ABCDEF, 0xFF102030},
        // Destination with alpha: "over" on straight alpha.
        {32, 2, 0x80FF0000, 0x800000FF, 0xBFAA0054},
        {32, 2, 0x40FF0000, 0x00123456, 0x40FF0000}, // over transparent: the source
        {32, 2, 0x00FF0000, 0x80123456, 0x80123456},
        // 8-bit destination: unchanged.
        {8, 0, 0xFFFFFFFF, 0x00000009, 0x00000009},
    };
    for (const Case& c : cases) {
        int32_t src = newFrame(1, 1, 32, 2), dst = newFrame(1, 1, c.dstDepth, c.dstMode);
        gfx::writeRaw(frame(src), 0, 0, c.s);
        gfx::writeRaw(frame(dst), 0, 0, c.d);
        copy(Cmd::c_ccopy, src, 0, 0, dst, 0, 0, 1, 1);
        EXPECT_EQ(px(frame(dst), 0, 0), c.want) << std::hex << c.s << " over " << c.d;
    }
    EXPECT_EQ(gfx().blendTable.size(), 256u * 512u);
    EXPECT_EQ(gfx().blendTable[255 * 512 + 511], 255);
    EXPECT_EQ(gfx().blendTable[128 * 512 + 0], -128);
}

TEST_F(CopyCommands, AnAlphaFrameKeyedOntoItselfUsesThePixelRule) {
    int32_t n = newFrame(3, 1, 32, 2);
    gfx::writeRaw(frame(n), 0, 0, 0x80FF0000);
    gfx::writeRaw(frame(n), 1, 0, 0x400000FF);
    gfx::writeRaw(frame(n), 2, 0, 0x00000000);
    copy(Cmd::c_ccopy, n, 0, 0, n, 1, 0, 2, 1);
    // (1,0) gets 0x80FF0000 blended over 0x400000FF (its alpha kept); (2,0) then gets
    // the new (1,0) blended over it.
    uint32_t first = gfx::blendOver255(0x400000FF, 0x80FF0000, 0x80);
    EXPECT_EQ(px(frame(n), 1, 0), first);
    EXPECT_EQ(px(frame(n), 2, 0), gfx::blendOver255(0, first, first >> 24));
}

TEST_F(CopyCommands, LabelsNameTheSourceAndTheDestination) {
    int32_t a = newFrame(1, 1);
    struct Case {
        Cmd c;
        int32_t src, dst;
        const char* label;
    } cases[] = {{Cmd::c_copy, 9, a, "copy(sour)"},
                 {Cmd::c_copy, a, 9, "copy(dist)"},
                 {Cmd::c_ccopy, 9, a, "ccopy(sour)"},
                 {Cmd::c_ccopy, a, -4, "ccopy(dist)"}};
    for (const Case& c : cases) {
        TestRuntime fresh;
        gfx::attachGfx(fresh.rt);
        for (int32_t v : {1, 1, 32, 0})
            fresh.pushInt(v);
        dispatchCommand(fresh.rt, fresh.task(), static_cast<int32_t>(Cmd::c_frame));
        fresh.popInt();
        for (int32_t v : {c.src, 0, 0, c.dst, 0, 0, 1, 1})
            fresh.pushInt(v);
        dispatchCommand(fresh.rt, fresh.task(), static_cast<int32_t>(c.c));
        EXPECT_EQ(fresh.lastCaption(), caption(c.label));
    }
}

} // namespace
} // namespace zelk::test
