/*
 * Tests the ordered dissolve, which selects pixels by a 16×16 threshold pattern taken from the gfx
 * state's shuffle table. dissolveFill sets selected pixels to a colour and dissolveCopy copies
 * them from a source. The tests check that a tile holds each threshold once, how ranges map to
 * pixel counts, where thresholds start after clipping, that sixteen steps cover every pixel once,
 * the rules across depths, and the reported areas. Expected values are computed through the same
 * threshold helper, so they follow whatever table the runtime holds.
 */
#include "gfx/gfx_fixture.h"

#include "gfx/transition/transition_ops.h"

#include <set>

namespace zelk::test {
namespace {

using gfx::Frame;

class Dissolve : public GfxTest {
  protected:
    // The first index is the row and the second the column: callers pass threshold(y, x).
    int32_t threshold(int32_t i, int32_t j) {
        return gfx::dissolveThreshold(gfx().shuffleTable, i, j);
    }
};

// Tiles at several offsets each give 256 distinct values. A range of k thresholds therefore picks
// k pixels in each tile, as the next test counts.
TEST_F(Dissolve, EveryTileHoldsEachThresholdOnce) {
    for (auto [ti, tj] : {std::pair{0, 0}, {0, 1}, {1, 0}, {3, 5}, {7, 2}}) {
        std::set<int32_t> seen;
        for (int32_t i = 0; i < 16; ++i)
            for (int32_t j = 0; j < 16; ++j)
                seen.insert(threshold(ti * 16 + i, tj * 16 + j));
        EXPECT_EQ(seen.size(), 256u) << "tile " << ti << "," << tj;
    }
}

TEST_F(Dissolve, FillSelectsItsShareOfEveryTile) {
    struct Case {
        int32_t lo, hi, perTile;
    } cases[] = {{0, 256, 256}, {40, 40, 0}, {0, 128, 128}, {200, 100, 0}, {250, 300, 6}};
    for (const Case& c : cases) {
        Frame& f = frame(newFrame(32, 32));
        gfx::dissolveFill(t.rt, f, 0, 0, 32, 32, 0xFF123456u, c.lo, c.hi);
        for (int32_t ty = 0; ty < 2; ++ty)
            for (int32_t tx = 0; tx < 2; ++tx) {
                int32_t count = 0;
                for (int32_t y = 0; y < 16; ++y)
                    for (int32_t x = 0; x < 16; ++x)
                        count += px(f, tx * 16 + x, ty * 16 + y) == 0xFF123456u;
                EXPECT_EQ(count, c.perTile) << "lo " << c.lo << " hi " << c.hi;
            }
    }
}

TEST_F(Dissolve, ThresholdsCountFromTheClippedCorner) {
    Frame& f = frame(newFrame(20, 12, 8));
    changes.clear();
    // The 8-bit frame keeps the low byte 0x34 of the colour.
    gfx::dissolveFill(t.rt, f, -5, -2, 20, 10, 0x1234u, 0, 100);
    // The rectangle clips to (0, 0) 15 × 8; the offsets start there.
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            const bool inside = x < 15 && y < 8;
            // Pixel (0, 0) uses threshold(0, 0), not threshold(2, 5), because the pattern starts
            // at the clipped corner and not at the requested one.
            const bool selected = inside && threshold(y, x) < 100;
            EXPECT_EQ(px(f, x, y), selected ? 0x34u : 0u) << x << "," << y;
        }
    EXPECT_EQ(changes, (std::vector<Change>{{&f, 0, 0}, {&f, 15, 8}}));
}

// A 37×21 frame leaves part tiles on the right and bottom edges.
TEST_F(Dissolve, SixteenStepsCopyEveryPixelExactlyOnce) {
    Frame& src = frame(newFrame(37, 21));
    Frame& dst = frame(newFrame(37, 21));
    for (int32_t step = 0; step < 16; ++step) {
        // Each step copies from a source holding its own number, so the destination
        // records which step reached each pixel.
        fill(src, static_cast<uint32_t>(step + 1));
        // Step s selects thresholds [16s, 16s + 16), so the sixteen steps split 0-255 without
        // overlap.
        gfx::dissolveCopy(t.rt, src, 0, 0, dst, 0, 0, 37, 21, step * 16, step * 16 + 16);
    }
    for (int32_t y = 0; y < 21; ++y)
        for (int32_t x = 0; x < 37; ++x)
            ASSERT_EQ(px(dst, x, y), static_cast<uint32_t>(threshold(y, x) / 16 + 1))
                << x << "," << y;
}

TEST_F(Dissolve, CopyRulesBetweenDepths) {
    struct Case {
        int32_t srcDepth, dstDepth;
        uint32_t source, before, want;
    } cases[] = {
        {8, 8, 7, 1, 7},
        {8, 8, 255, 1, 1},                     // 255 is the key of 8-bit copies
        {32, 32, 0xFF00FF00u, 1, 0xFF00FF00u}, // no colour key
        {32, 32, 0x000000FFu, 1, 0x000000FFu},
        {32, 8, 0xAABBCCDDu, 1, 0xDD},        // the low byte travels
        {32, 8, 0x123456FFu, 1, 1},           // ... and 255 is skipped
        {8, 32, 9, 0xFFFFFFFFu, 0x00000009u}, // the palette colour's low byte, as a value
    };
    for (const Case& c : cases) {
        Frame& src = frame(newFrame(2, 2, c.srcDepth));
        Frame& dst = frame(newFrame(2, 2, c.dstDepth));
        fill(src, c.source);
        fill(dst, c.before);
        // The range 0-256 selects every pixel, so only the key and depth rules decide the result.
        gfx::dissolveCopy(t.rt, src, 0, 0, dst, 0, 0, 2, 2, 0, 256);
        EXPECT_EQ(px(dst, 1, 1), c.want)
            << c.srcDepth << "->" << c.dstDepth << " " << std::hex << c.source;
    }
}

TEST_F(Dissolve, CopyClipsBothFramesAndReportsTheClippedArea) {
    Frame& src = frame(newFrame(4, 4));
    Frame& dst = frame(newFrame(6, 6));
    fill(src, 0xFF010203u);
    changes.clear();
    // Source column -1 does not exist, so the copy starts one column right at destination column
    // 4. The destination width then cuts it to columns 4-5, and the four source rows fill rows
    // 2-5.
    gfx::dissolveCopy(t.rt, src, -1, 0, dst, 3, 2, 10, 10, 0, 256);
    // sx = -1 moves the destination one to the right: columns 4-5, rows 2-5.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(px(dst, x, y), x >= 4 && y >= 2 ? 0xFF010203u : 0u) << x << "," << y;
    EXPECT_EQ(changes, (std::vector<Change>{{&dst, 4, 2}, {&dst, 6, 6}}));
}

} // namespace
} // namespace zelk::test
