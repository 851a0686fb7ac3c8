#include "gfx/gfx_fixture.h"

#include "gfx/geometric/geometric_ops.h"

#include <cmath>

namespace zelk::test {
namespace {

using gfx::Frame;

class Mapping : public GfxTest {
  protected:
    // A source whose pixel (x, y) holds 0xFF000000 + y × 256 + x.
    Frame& numbered(int32_t w, int32_t h, int32_t mode = 0) {
        Frame& f = frame(newFrame(w, h, 32, mode));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                gfx::writeRaw(f, x, y, at(x, y));
        return f;
    }
    static uint32_t at(int32_t x, int32_t y) {
        return 0xFF000000u + static_cast<uint32_t>(y * 256 + x);
    }
    static constexpr uint32_t kUntouched = 0x12345678u;
    Frame& blank(int32_t w, int32_t h, int32_t depth = 32) {
        Frame& f = frame(newFrame(w, h, depth));
        fill(f, kUntouched);
        return f;
    }
};

TEST_F(Mapping, TriangleCoversItsSpansWithTheAffineMapping) {
    Frame& src = numbered(8, 8);
    Frame& dst = blank(6, 6);
    changes.clear();
    gfx::triangleCopy(t.rt, dst, src, {0, 0, 4, 0, 0, 4, 0, 0, 4, 0, 0, 4});
    // Row y spans [0, ceil(4 - y)) and copies the same position of the source.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(px(dst, x, y), x < 4 - y ? at(x, y) : kUntouched) << x << "," << y;
    EXPECT_EQ(changes, (std::vector<Change>{{&dst, 0, 0}, {&dst, 4, 0}, {&dst, 0, 4}}));
}

TEST_F(Mapping, TriangleStepsTheSourceInSixteenSixteen) {
    Frame& src = numbered(16, 4);
    Frame& dst = blank(8, 3);
    // Row 1 runs from the long edge at x = 0 (u = 15) to x = 6 on the short edge (u = 3):
    // pixels 0-5 read u = 15 - 2x, mirrored against the destination.
    gfx::triangleCopy(t.rt, dst, src, {0, 0, 8, 0, 0, 4, 15, 1, -1, 1, 15, 1});
    for (int32_t x = 0; x < 8; ++x)
        EXPECT_EQ(px(dst, x, 1), x < 6 ? at(15 - 2 * x, 1) : kUntouched) << x;
}

TEST_F(Mapping, TrianglePixelRules) {
    Frame& src = frame(newFrame(4, 1, 32, 2));
    gfx::writeRaw(src, 0, 0, 0x00FFFFFFu);
    gfx::writeRaw(src, 1, 0, 0xFF102030u);
    gfx::writeRaw(src, 2, 0, 0x80FF0000u);
    gfx::writeRaw(src, 3, 0, 0x40000000u);
    Frame& dst = frame(newFrame(6, 1));
    fill(dst, 0x0000FF80u);
    // A flat triangle over row 0: x from 0 to 6, sources from -1 to 5.
    gfx::triangleCopy(t.rt, dst, src, {0, 0, 6, 0, 0, 0.5f, -1, 0, 5, 0, -1, 0});
    EXPECT_EQ(px(dst, 0, 0), 0x0000FF80u); // source point outside: untouched
    EXPECT_EQ(px(dst, 1, 0), 0x0000FF80u); // alpha 0: untouched
    EXPECT_EQ(px(dst, 2, 0), 0xFF102030u); // alpha 255: the value
    // Alpha 128: d + floor((s - d) × 128 / 256), opaque.
    EXPECT_EQ(px(dst, 3, 0), 0xFF7F7F40u);
    // Alpha 64: red 0 + 0, green 255 + floor(-255 × 64 / 256) = 191, blue 128 - 32 = 96.
    EXPECT_EQ(px(dst, 4, 0), 0xFF00BF60u);
    EXPECT_EQ(px(dst, 5, 0), 0x0000FF80u);
}

TEST_F(Mapping, AdditiveTriangleMixesTheSumByTheGlobalAlpha) {
    Frame& src = frame(newFrame(1, 1, 32, 2));
    fill(src, 0x80FF4000u);
    Frame& dst = frame(newFrame(1, 1));
    fill(dst, 0x11C81020u);
    gfx::triangleCopyAlpha(t.rt, dst, src, {0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 255);
    // red min(255, 200 + 128), green 16 + 64 × 128 / 255 = 48, blue 32; old alpha kept.
    EXPECT_EQ(px(dst, 0, 0), 0x11FF3020u);
    fill(dst, 0x11C81020u);
    gfx::triangleCopyAlpha(t.rt, dst, src, {0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 0);
    EXPECT_EQ(px(dst, 0, 0), 0x11C81020u);
}

TEST_F(Mapping, DegenerateTrianglesDrawNothing) {
    Frame& src = numbered(4, 4);
    Frame& dst = blank(4, 4);
    const gfx::TexturedTriangle shapes[] = {
        {0, 1, 3, 1, 2, 1, 0, 0, 3, 0, 2, 0},    // no height
        {0, 0, NAN, 3, 3, 3, 0, 0, 0, 3, 3, 3},  // not a number
        {0, 0, 1e9f, 3, 3, 3, 0, 0, 0, 3, 3, 3}, // beyond the coordinate range
    };
    for (const auto& s : shapes)
        gfx::triangleCopy(t.rt, dst, src, s);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(px(dst, x, y), kUntouched);
}

TEST_F(Mapping, TrapezoidOntoARectangleIsAScaledCopy) {
    Frame& src = numbered(4, 4);
    Frame& same = blank(4, 4);
    gfx::trapezoidCopy(t.rt, src, 0, 0, 3, 3, same, {0, 0, 3, 0, 0, 3, 3, 3});
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(px(same, x, y), at(x, y));

    Frame& twice = blank(8, 8);
    changes.clear();
    gfx::trapezoidCopy(t.rt, src, 0, 0, 3, 3, twice, {0, 0, 7, 0, 0, 7, 7, 7});
    // Rows y × 3 / 7; columns step by the truncated 3 × 65536 / 7 in 16.16, so the
    // last column falls just short of source column 3.
    const int32_t row[8] = {0, 0, 0, 1, 1, 2, 2, 3}, column[8] = {0, 0, 0, 1, 1, 2, 2, 2};
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(px(twice, x, y), at(column[x], row[y])) << x << "," << y;
    EXPECT_EQ(changes, (std::vector<Change>{
                           {&twice, 0, 0}, {&twice, 7, 0}, {&twice, 0, 7}, {&twice, 7, 7}}));
}

TEST_F(Mapping, TrapezoidWithTheBottomAboveTheTopIsUpsideDown) {
    Frame& src = numbered(4, 4);
    Frame& dst = blank(4, 4);
    gfx::trapezoidCopy(t.rt, src, 0, 0, 3, 3, dst, {0, 3, 3, 3, 0, 0, 3, 0});
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(px(dst, x, y), at(x, 3 - y)) << x << "," << y;
}

TEST_F(Mapping, TrapezoidSpansNarrowTowardsTheShorterSide) {
    Frame& src = numbered(8, 5);
    Frame& dst = blank(8, 5);
    gfx::trapezoidCopy(t.rt, src, 0, 0, 7, 4, dst, {2, 0, 5, 0, 0, 4, 7, 4});
    // Row 2 (t = 0.5) spans ceil(1) to floor(6).  Each span starts at sx1 and steps by
    // the truncated 7 × 65536 / (b - a), ending at sx2 where that division is exact.
    const int32_t from[5] = {2, 2, 1, 1, 0}, to[5] = {5, 5, 6, 6, 7}, last[5] = {6, 6, 6, 6, 7};
    for (int32_t y = 0; y < 5; ++y) {
        if (from[y] > 0) {
            EXPECT_EQ(px(dst, from[y] - 1, y), kUntouched) << y;
        }
        EXPECT_EQ(px(dst, from[y], y), at(0, y)) << y;
        EXPECT_EQ(px(dst, to[y], y), at(last[y], y)) << y;
        if (to[y] < 7) {
            EXPECT_EQ(px(dst, to[y] + 1, y), kUntouched) << y;
        }
    }
}

TEST_F(Mapping, VerticalTrapezoidBendsRowsAlongAParabola) {
    Frame& src = frame(newFrame(8, 13));
    for (int32_t y = 0; y < 13; ++y)
        for (int32_t x = 0; x < 8; ++x)
            gfx::writeRaw(src, x, y, at(x, y));
    Frame& dst = blank(8, 7);
    // Left side 0-6 (whole numbers), right side 2-5, the top rising to the left.
    gfx::trapezoidCopy(t.rt, src, 0, 0, 7, 12, dst, {0, 0, 7, 2, 0, 6, 7, 5});
    // Column K reads (sx1, sy1 + (y - y1) × (sy2 - sy1) / (y3 - y1)) on every row.
    for (int32_t y = 0; y <= 6; ++y)
        EXPECT_EQ(px(dst, 0, y), at(0, 2 * y)) << y;
    // Along a row the source rows fall from the left side's towards the right side's.
    uint32_t previous = px(dst, 0, 3);
    for (int32_t x = 1; x < 8; ++x) {
        const uint32_t v = px(dst, x, 3);
        EXPECT_LE((v >> 8) & 0xFF, (previous >> 8) & 0xFF) << x;
        // Columns step by 7 × (65536 / 7) = 65534 per pixel.
        EXPECT_EQ(v & 0xFF, static_cast<uint32_t>(x * 65534 / 65536)) << x;
        previous = v;
    }
    EXPECT_EQ((px(dst, 7, 3) >> 8) & 0xFF, 4u); // the right side's row (3 - 2) × 12 / 3
}

TEST_F(Mapping, VerticalTrapezoidRowsBeyondThirtyTwoBitProducts) {
    // (Y - R) × (sy2 - sy1) passes 2^31 from the second row on.
    Frame& src = frame(newFrame(1, 40000));
    for (int32_t y = 0; y < 40000; ++y)
        gfx::writeRaw(src, 0, y, static_cast<uint32_t>(y));
    Frame& dst = blank(4, 3);
    gfx::trapezoidCopy(t.rt, src, 0, 0, 0, 39999, dst, {0, 0, 3, 1, 0, 2, 3, 3});
    EXPECT_EQ(px(dst, 0, 1), 19999u); // 65536 × 39999 / 131072
    EXPECT_EQ(px(dst, 0, 2), 39999u);
}

TEST_F(Mapping, DegenerateTrapezoidsDrawNothing) {
    Frame& src = numbered(4, 4);
    Frame& dst = blank(4, 4);
    const gfx::Quad shapes[] = {
        {0, 1, 3, 1, 0, 1, 3, 1},   // horizontal form without height
        {2, 0, 2, 1, 2, 3, 2, 4},   // vertical form without columns
        {3, 0, 1, 1, 3, 3, 1, 4},   // right side left of the left side
        {0, 0, 3, 1, 1, 3, 3, 4},   // neither form
        {0, 0, 3, 0, 0, NAN, 3, 3}, // not a number
    };
    for (const auto& q : shapes)
        gfx::trapezoidCopy(t.rt, src, 0, 0, 3, 3, dst, q);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(px(dst, x, y), kUntouched) << x << "," << y;
}

TEST_F(Mapping, TrapezoidPixelRulesBetweenDepths) {
    Frame& src = frame(newFrame(2, 2));
    fill(src, 0xAABBCCDDu);
    Frame& idx = frame(newFrame(2, 2, 8));
    // Horizontal form: the colour's low byte; vertical form: the source's first byte.
    gfx::trapezoidCopy(t.rt, src, 0, 0, 1, 1, idx, {0, 0, 1, 0, 0, 1, 1, 1});
    EXPECT_EQ(px(idx, 1, 1), 0xDDu);
    Frame& indices = frame(newFrame(2, 2, 8));
    fill(indices, 0x42);
    Frame& rgb = frame(newFrame(2, 2));
    gfx::trapezoidCopy(t.rt, indices, 0, 0, 1, 1, rgb, {0, 0, 1, 0.5f, 0, 1, 1, 1});
    EXPECT_EQ(px(rgb, 0, 1), 0x42u); // the index itself, not its palette colour
    gfx::trapezoidCopy(t.rt, indices, 0, 0, 1, 1, rgb, {0, 0, 1, 0, 0, 1, 1, 1});
    EXPECT_EQ(px(rgb, 0, 1), indices.palette[0x42]);
}

} // namespace
} // namespace zelk::test
