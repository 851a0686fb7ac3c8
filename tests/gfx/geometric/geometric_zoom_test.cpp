#include "gfx/gfx_fixture.h"

#include "gfx/geometric/geometric_ops.h"

#include <cmath>

namespace zelk::test {
namespace {

using gfx::Frame;

class Zoom : public GfxTest {
  protected:
    // A one-row source whose pixels are 0xFF0000A0 + column.
    Frame& sourceRow(int32_t width) {
        Frame& f = frame(newFrame(width, 1));
        for (int32_t x = 0; x < width; ++x)
            gfx::writeRaw(f, x, 0, 0xFF0000A0u + x);
        return f;
    }
    // The destination row as source columns (-1 where the destination kept its 0).
    static std::vector<int32_t> columns(const Frame& dst) {
        std::vector<int32_t> out;
        for (int32_t x = 0; x < dst.width; ++x) {
            const uint32_t v = px(dst, x, 0);
            out.push_back(v == 0 ? -1 : static_cast<int32_t>(v - 0xFF0000A0u));
        }
        return out;
    }
};

TEST_F(Zoom, NearestNeighbourColumns) {
    struct Case {
        const char* what;
        int32_t srcWidth, sx, sw, dx, dw;
        std::vector<int32_t> want;
    } cases[] = {
        {"doubling", 4, 0, 4, 0, 8, {0, 0, 1, 1, 2, 2, 3, 3}},
        {"halving", 4, 0, 4, 1, 2, {-1, 0, 2, -1, -1, -1, -1, -1}},
        // Mirrored: sx becomes sx + sw and the step -1, so offset k reads sx + sw - k.
        {"mirrored", 6, 1, 3, 5, -3, {-1, -1, 4, 3, 2, -1, -1, -1}},
        {"mirrored from the source's end", 4, 0, 4, 4, -4, {-1, 3, 2, 1, -1, -1, -1, -1}},
        // sx = -1: the first offset with a source column is (4 + 8 - 1) / 4 = 2.
        {"source starts left of the frame", 4, -1, 4, 0, 8, {-1, -1, 0, 0, 1, 1, 2, 2}},
        // The rectangle passes the source's right edge: e = (3 - 0) × 6 / 4 = 4 offsets.
        {"source ends beyond the frame", 3, 0, 4, 0, 6, {0, 0, 1, 2, -1, -1, -1, -1}},
        {"destination clipped on the left", 4, 0, 4, -2, 8, {1, 1, 2, 2, 3, 3, -1, -1}},
    };
    for (const auto& c : cases) {
        Frame& src = sourceRow(c.srcWidth);
        Frame& dst = frame(newFrame(8, 1));
        gfx::zoomCopy(t.rt, dst, c.dx, 0, c.dw, 1, src, c.sx, 0, c.sw, 1);
        EXPECT_EQ(columns(dst), c.want) << c.what;
    }
}

TEST_F(Zoom, RowsScaleAndMirrorLikeColumns) {
    Frame& src = frame(newFrame(1, 3));
    for (int32_t y = 0; y < 3; ++y)
        gfx::writeRaw(src, 0, y, 0xFF000010u + y);
    Frame& dst = frame(newFrame(1, 6));
    gfx::zoomCopy(t.rt, dst, 0, 0, 1, 6, src, 0, 0, 1, 3);
    for (int32_t y = 0; y < 6; ++y)
        EXPECT_EQ(px(dst, 0, y), 0xFF000010u + y / 2);
    fill(dst, 0);
    changes.clear();
    gfx::zoomCopy(t.rt, dst, 0, 3, 1, -3, src, 0, 0, 1, 2);
    // Mirrored rows: dy = 0 and the rows step down from sy + sh = 2 by 2 / 3 a row.
    EXPECT_EQ(px(dst, 0, 0), 0xFF000012u);
    EXPECT_EQ(px(dst, 0, 1), 0xFF000011u);
    EXPECT_EQ(px(dst, 0, 2), 0xFF000010u);
    EXPECT_EQ(changes, (std::vector<Change>{{&dst, 0, 0}, {&dst, 1, 3}}));
}

TEST_F(Zoom, AlphaSourceBlendsOnlyIntoFramesWithoutAlpha) {
    const uint32_t pixels[3] = {0x00FF0000u, 0x80FFFFFFu, 0xFF0000FFu};
    for (bool dstAlpha : {false, true}) {
        Frame& src = frame(newFrame(3, 1, 32, 2));
        Frame& dst = frame(newFrame(3, 1, 32, dstAlpha ? 2 : 0));
        for (int32_t x = 0; x < 3; ++x)
            gfx::writeRaw(src, x, 0, pixels[x]);
        fill(dst, 0xFF000000u);
        gfx::zoomCopy(t.rt, dst, 0, 0, 3, 1, src, 0, 0, 3, 1);
        if (dstAlpha) {
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(px(dst, x, 0), pixels[x]);
        } else {
            EXPECT_EQ(px(dst, 0, 0), 0xFF000000u); // alpha 0 keeps the destination
            EXPECT_EQ(px(dst, 1, 0), 0xFF808080u); // 255 × 128 / 255
            EXPECT_EQ(px(dst, 2, 0), 0xFF0000FFu);
        }
    }
}

TEST_F(Zoom, DepthsMixThroughColours) {
    Frame& idx = frame(newFrame(2, 1, 8));
    gfx::writeRaw(idx, 0, 0, 7);
    gfx::writeRaw(idx, 1, 0, 200);
    Frame& idx2 = frame(newFrame(2, 1, 8));
    gfx::zoomCopy(t.rt, idx2, 0, 0, 2, 1, idx, 0, 0, 2, 1);
    EXPECT_EQ(px(idx2, 1, 0), 200u); // indices copied as bytes
    Frame& rgb = frame(newFrame(2, 1));
    gfx::zoomCopy(t.rt, rgb, 0, 0, 2, 1, idx, 0, 0, 2, 1);
    EXPECT_EQ(px(rgb, 0, 0), idx.palette[7]);
    EXPECT_EQ(px(rgb, 1, 0), idx.palette[200]);
}

TEST_F(Zoom, TranslucentFormScalesTheSourceAlpha) {
    Frame& src = frame(newFrame(1, 1, 32, 2));
    fill(src, 0xFF203040u);
    Frame& withAlpha = frame(newFrame(2, 1, 32, 2));
    gfx::zoomCopyAlpha(t.rt, withAlpha, 0, 0, 2, 1, src, 0, 0, 1, 1, 128);
    EXPECT_EQ(px(withAlpha, 1, 0), 0x80203040u); // raw, alpha 255 × 128 / 255

    Frame& opaque = frame(newFrame(1, 1));
    fill(opaque, 0xFF000000u);
    gfx::zoomCopyAlpha(t.rt, opaque, 0, 0, 1, 1, src, 0, 0, 1, 1, 128);
    // Blended with alpha 128: (c × 128) / 255 per channel, the old alpha kept.
    EXPECT_EQ(px(opaque, 0, 0), 0xFF000000u | (0x20 * 128 / 255) << 16 | (0x30 * 128 / 255) << 8 |
                                    (0x40 * 128 / 255));
}

TEST_F(Zoom, SquareRootMatchesTheExactRoot) {
    for (int32_t v = 0; v <= 255 * 255; ++v)
        ASSERT_EQ(gfx::sqrt16(gfx().sqrtTable, v), static_cast<int32_t>(std::sqrt(double(v)))) << v;
}

TEST_F(Zoom, SmoothEnlargingInterpolatesSquares) {
    Frame& src = frame(newFrame(2, 1));
    gfx::writeRaw(src, 0, 0, 0xFF000000u);
    gfx::writeRaw(src, 1, 0, 0xFFFFFFFFu);
    Frame& dst = frame(newFrame(4, 1));
    gfx::smoothZoomCopy(t.rt, dst, 0, 0, 4, 1, src, 0, 0, 2, 1);
    // The midpoint of 0 and 255 in squares is sqrt(65025 / 2) = 180; the last column
    // repeats the source's right edge.
    EXPECT_EQ(px(dst, 0, 0), 0xFF000000u);
    EXPECT_EQ(px(dst, 1, 0), 0xFFB4B4B4u);
    EXPECT_EQ(px(dst, 2, 0), 0xFFFFFFFFu);
    EXPECT_EQ(px(dst, 3, 0), 0xFFFFFFFFu);

    // Into an 8-bit frame the neighbour beyond the edge counts as 0.
    Frame& idx = frame(newFrame(4, 1, 8));
    gfx::smoothZoomCopy(t.rt, idx, 0, 0, 4, 1, src, 0, 0, 2, 1);
    EXPECT_EQ(px(idx, 3, 0), 0xB4u);
}

TEST_F(Zoom, SmoothShrinkingAveragesSquaresOverTheCoveredArea) {
    Frame& src = frame(newFrame(3, 1));
    gfx::writeRaw(src, 0, 0, 0x00000000u);
    gfx::writeRaw(src, 1, 0, 0xFF0000FFu);
    gfx::writeRaw(src, 2, 0, 0x00000000u);
    Frame& dst = frame(newFrame(2, 1));
    changes.clear();
    gfx::smoothZoomCopy(t.rt, dst, 0, 0, 2, 1, src, 0, 0, 3, 1);
    // Each half covers 1.5 source pixels; the middle one contributes a third:
    // (65536 / 3 × 65025) >> 16 = 21674, whose root is 147; alpha (21845 × 255) >> 16 = 84.
    EXPECT_EQ(px(dst, 0, 0), 0x54000093u);
    EXPECT_EQ(px(dst, 1, 0), 0x54000093u);
    EXPECT_EQ(changes, (std::vector<Change>{{&dst, 0, 0}, {&dst, 2, 1}}));

    Frame& pair = frame(newFrame(2, 1));
    gfx::writeRaw(pair, 1, 0, 0xFFFFFFFFu);
    Frame& one = frame(newFrame(1, 1));
    gfx::smoothZoomCopy(t.rt, one, 0, 0, 1, 1, pair, 0, 0, 2, 1);
    EXPECT_EQ(px(one, 0, 0), 0x7FB4B4B4u);
}

} // namespace
} // namespace zelk::test
