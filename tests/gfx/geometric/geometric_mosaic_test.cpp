#include "gfx/gfx_fixture.h"

#include "gfx/geometric/geometric_ops.h"

namespace zelk::test {
namespace {

using gfx::Frame;

class Mosaic : public GfxTest {
  protected:
    // A source whose pixel (x, y) holds y × 256 + x (alpha 0, so plotting stores it).
    Frame& numbered(int32_t w, int32_t h) {
        Frame& f = frame(newFrame(w, h));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                gfx::writeRaw(f, x, y, static_cast<uint32_t>(y * 256 + x));
        return f;
    }
    static uint32_t at(int32_t x, int32_t y) { return static_cast<uint32_t>(y * 256 + x); }
};

TEST_F(Mosaic, BlocksAroundTheCentreTakeTheirCentrePixel) {
    Frame& src = numbered(16, 16);
    Frame& dst = frame(newFrame(16, 16));
    gfx::mosaicCopy(t.rt, src, 0, 0, dst, 0, 0, 16, 16, 8, 1);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(px(dst, x, y), at(x < 8 ? 4 : 12, y < 8 ? 4 : 12)) << x << "," << y;
}

TEST_F(Mosaic, BlocksAreCutAtTheRectangleEdges) {
    // Width 10, size 4: a block edge at 5, so the blocks are [0,1) [1,5) [5,9) [9,10),
    // each showing the pixel at its own centre.
    Frame& src = numbered(12, 1);
    Frame& dst = frame(newFrame(12, 1));
    changes.clear();
    gfx::mosaicCopy(t.rt, src, 2, 0, dst, 1, 0, 10, 1, 4, 1);
    const int32_t want[12] = {-1, 2, 5, 5, 5, 5, 9, 9, 9, 9, 11, -1};
    for (int32_t x = 0; x < 12; ++x)
        EXPECT_EQ(px(dst, x, 0), want[x] < 0 ? 0u : at(want[x], 0)) << x;
    EXPECT_EQ(changes.back(), (Change{&dst, 11, 1}));
}

TEST_F(Mosaic, AveragingBlocksUseTheMeanColourWithAlphaZero) {
    // A 4 × 4 rectangle with size 2 has its block corners at 0, 2 and 4.
    Frame& src = frame(newFrame(4, 4));
    fill(src, 0xFFFFFFFFu);
    gfx::writeRaw(src, 0, 0, 0xFF000000u | 10);
    gfx::writeRaw(src, 1, 0, 0xFF000000u | 20);
    gfx::writeRaw(src, 0, 1, 0xFF000000u | 0x0100 | 30);
    gfx::writeRaw(src, 1, 1, 0xFF000000u | 0x0300 | 41);
    Frame& dst = frame(newFrame(4, 4));
    gfx::mosaicCopy(t.rt, src, 0, 0, dst, 0, 0, 4, 4, 2, 3);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
            EXPECT_EQ(px(dst, x, y), 0x00000100u | 25) << x << "," << y;
    EXPECT_EQ(px(dst, 3, 3), 0x00FFFFFFu);
}

TEST_F(Mosaic, MirroredTilesReadTheNextBlockBackwards) {
    Frame& src = numbered(6, 3);
    Frame& dst = frame(newFrame(6, 1));
    gfx::mosaicCopy(t.rt, src, 0, 0, dst, 0, 0, 6, 1, 2, 0);
    // Column k reads 2 × (k / 2 + 1) - k % 2; row 0 reads row 2; column 6 is outside.
    const int32_t want[6] = {2, 1, 4, 3, 6, 5};
    for (int32_t x = 0; x < 6; ++x)
        EXPECT_EQ(px(dst, x, 0), want[x] < 6 ? at(want[x], 2) : 0u) << x;
}

TEST_F(Mosaic, DiagonalTilesTakeTheMiddleOfTheirOuterEdge) {
    Frame& src = numbered(9, 9);
    Frame& dst = frame(newFrame(8, 8));
    gfx::mosaicCopy(t.rt, src, 0, 0, dst, 0, 0, 8, 8, 4, 2);
    struct Case {
        int32_t x, y, sx, sy;
    } cases[] = {
        {2, 0, 2, 0}, // top triangle: (bx + g/2, by)
        {3, 2, 4, 2}, // right: (bx + g, by + g/2)
        {0, 2, 0, 2}, // left: (bx, by + g/2)
        {2, 3, 2, 4}, // bottom: (bx + g/2, by + g)
        {7, 6, 8, 6}, // right triangle of block (4, 4)
    };
    for (const auto& c : cases)
        EXPECT_EQ(px(dst, c.x, c.y), at(c.sx, c.sy)) << c.x << "," << c.y;
}

TEST_F(Mosaic, SizeOneCopiesAndUnknownKindsDoNothing) {
    Frame& src = numbered(3, 3);
    Frame& dst = frame(newFrame(3, 3));
    gfx::mosaicCopy(t.rt, src, 0, 0, dst, 0, 0, 3, 3, 7, 9);
    EXPECT_EQ(px(dst, 2, 2), 0u);
    gfx::mosaicCopy(t.rt, src, 1, 1, dst, 0, 0, 3, 3, 1, 2);
    EXPECT_EQ(px(dst, 1, 1), at(2, 2));
}

} // namespace
} // namespace zelk::test
