/*
 * Tests the rotate-and-scale copy against a reference model built in this file. rotationStep
 * yields a start point and per-row and per-column steps in 21.11 fixed point. position() turns
 * those into the source position of each destination pixel. coarseSample and fineSample then
 * restate the two bilinear filters: 4-bit weights when both frames are 32-bit, 11-bit weights
 * otherwise. The file also checks the SSE2 and AVX2 row forms against the scalar rotateRow32, and
 * checks insideSpan and touchingSpan against a direct neighbour test.
 */
#include "gfx/gfx_fixture.h"

#include "gfx/geometric/geometric_ops.h"
#include "gfx/geometric/geometric_rotate_rows.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace zelk::test {
namespace {

using gfx::Frame;

class Rotate : public GfxTest {
  protected:
    // The fixed seed 77 makes every random frame and trial the same on each run, so a failure
    // reproduces.
    std::mt19937 rng{77};
    // Every pixel gets a raw random word, alpha byte included, so expected values must mask alpha
    // where the copy does not carry it.
    Frame& randomFrame(int32_t w, int32_t h, int32_t depth = 32) {
        Frame& f = frame(newFrame(w, h, depth));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                gfx::writeRaw(f, x, y, rng());
        return f;
    }
};

// The bilinear rules stated per channel, with neighbours outside the source as 0.
uint32_t neighbour(const Frame& f, int64_t x, int64_t y) {
    // A neighbour outside the frame counts as 0, which is why edge samples darken and the
    // half-turn's first row and column come out 0.
    if (x < 0 || y < 0 || x >= f.width || y >= f.height) return 0;
    return gfx::readColour(f, static_cast<int32_t>(x), static_cast<int32_t>(y));
}

uint32_t coarseSample(const Frame& f, int64_t X, int64_t Y) {
    // In 21.11 the pixel index is X >> 11, and the coarse weight is the top 4 of the 11 fraction
    // bits, 0..15. X = 3072 (1.5 px) gives ix 1 and fx (24 & 15) = 8, an even split.
    const int64_t ix = X >> 11, iy = Y >> 11, fx = (X >> 7) & 15, fy = (Y >> 7) & 15;
    uint32_t out = 0;
    // Only the blue, green and red bytes (shifts 0, 8, 16) are built, so the result's alpha is
    // always 0.
    for (int s = 0; s < 24; s += 8) {
        auto c = [&](int64_t x, int64_t y) { return int64_t((neighbour(f, x, y) >> s) & 0xFF); };
        // The weights sum to 16 × 16 = 256, so >> 8 normalises. With fx = fy = 8 and only the
        // bottom-right corner at 255, the result is 255 × 64 >> 8 = 63.
        const int64_t v = ((c(ix + 1, iy + 1) * fx + c(ix, iy + 1) * (16 - fx)) * fy +
                           (c(ix, iy) * (16 - fx) + c(ix + 1, iy) * fx) * (16 - fy)) >>
                          8;
        out |= uint32_t(v) << s;
    }
    return out;
}

uint32_t fineSample(const Frame& f, int64_t X, int64_t Y) {
    // The fine filter keeps the whole 11-bit fraction, qx and qy in 0..2047.
    const int64_t ix = X >> 11, iy = Y >> 11, qx = X & 0x7FF, qy = Y & 0x7FF;
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        auto c = [&](int64_t x, int64_t y) { return int64_t((neighbour(f, x, y) >> s) & 0xFF); };
        // Each row is interpolated and truncated by >> 11 before the vertical step. The copy must
        // truncate at the same points for exact equality.
        const int64_t top = (c(ix, iy) * (2048 - qx) + c(ix + 1, iy) * qx) >> 11;
        const int64_t bottom = (c(ix, iy + 1) * (2048 - qx) + c(ix + 1, iy + 1) * qx) >> 11;
        out |= uint32_t(top + (((bottom - top) * qy) >> 11)) << s;
    }
    return out;
}

// The 21.11 source position of destination (j, r), from the step values.
std::pair<int64_t, int64_t> position(const gfx::RotationStep& s, int64_t j, int64_t r) {
    // T divides with truncation toward zero, unlike >> 11, so negative products round differently
    // from the samplers.
    auto T = [](int64_t v) { return v / 2048; };
    // X starts at x0, subtracts the row term ks × (2048r − hy) and the centre term kc × hx, then
    // adds kc per column. Y uses kc for rows and ks for columns, a rotation by the step's sine and
    // cosine.
    return {s.x0 - T(2048 * s.ks * r - s.ks * s.hy) - T(s.kc * s.hx) + s.kc * j,
            s.y0 + T(2048 * s.kc * r - s.kc * s.hy) - T(s.ks * s.hx) + s.ks * j};
}

TEST_F(Rotate, StepValuesOfTheMapping) {
    // The destination starts at (3, 1), so hx is (3 + 5) × 1024 − 3 × 2048 = 2048, and hy is (1 +
    // 10) × 1024 − 2048 = 9216.
    const gfx::RotationStep s = gfx::rotationStep(2, 4, 10, 20, 3, 1, 5, 10, 0);
    EXPECT_EQ(s.hx, (8 * 2048) / 2 - 3 * 2048);
    EXPECT_EQ(s.hy, (11 * 2048) / 2 - 1 * 2048);
    EXPECT_EQ(s.x0, (2 * 2048 + 10 * 2048) / 2 - 2 * 2048);
    EXPECT_EQ(s.y0, (4 * 2048 + 20 * 2048) / 2 - 4 * 2048);
    EXPECT_EQ(s.ks, 0);
    EXPECT_EQ(s.kc, 2 * 2048); // cos 0 × 20 / 10 pixels per column
    const gfx::RotationStep q = gfx::rotationStep(0, 0, 8, 8, 0, 0, 8, 8, float(M_PI / 2));
    EXPECT_EQ(q.ks, -2048); // sin(-pi/2) rounds to -1 as a single
    EXPECT_EQ(q.kc, 0);     // cos(-pi/2) as a single is tiny
}

TEST_F(Rotate, AngleZeroWithTheFullExtentCopiesUnrotated) {
    Frame& src = randomFrame(7, 5);
    Frame& dst = frame(newFrame(7, 5));
    // At angle 0 with matching extents each sample lands on a whole pixel. The result is the
    // source with alpha cleared.
    gfx::rotateCopy(t.rt, src, 0, 0, 7, 5, dst, 0, 0, 7, 5, 0);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x)
            ASSERT_EQ(px(dst, x, y), px(src, x, y) & 0x00FFFFFFu);
}

TEST_F(Rotate, HalfTurnReadsFromTheFarCorner) {
    // X = 2048 × (dw - j), Y = 2048 × (dh - r): the first row and column read just past
    // the source and get 0.
    Frame& src = randomFrame(6, 4);
    Frame& dst = frame(newFrame(6, 4));
    // Clearing first makes the comparison see only the changes reported by this copy.
    changes.clear();
    gfx::rotateCopy(t.rt, src, 0, 0, 6, 4, dst, 0, 0, 6, 4, float(M_PI));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            const uint32_t want = x == 0 || y == 0 ? 0 : px(src, 6 - x, 4 - y) & 0x00FFFFFFu;
            ASSERT_EQ(px(dst, x, y), want) << x << "," << y;
        }
    // The copy reports dst once at its origin and once at (6, 4), the far corner of the 6 × 4
    // area.
    EXPECT_EQ(changes, (std::vector<Change>{{&dst, 0, 0}, {&dst, 6, 4}}));
}

TEST_F(Rotate, MappingsFollowTheFixedPointFormula) {
    struct Case {
        float ax, ay, bx, by, angle;
        int32_t dx, dy, dw, dh, srcDepth, dstDepth;
    } cases[] = {
        {0, 0, 6, 3, 0.0f, 0, 0, 4, 2, 32, 32},       // 1.5 × enlargement, half-pixel weights
        {1, 2, 9, 9, 0.3f, 2, 1, 11, 9, 32, 32},      // rotated and scaled
        {0, 0, 13, 7, -2.1f, -3, -2, 17, 11, 32, 32}, // destination clipped on the left and top
        {0, 0, 9, 9, 0.7f, 0, 0, 12, 12, 32, 8},      // the 11-bit path into an 8-bit frame
        {0, 0, 9, 9, 1.1f, 1, 0, 12, 10, 8, 32},      // ... and from one
    };
    for (const auto& c : cases) {
        Frame& src = randomFrame(9, 7, c.srcDepth);
        Frame& dst = frame(newFrame(13, 11, c.dstDepth));
        // The 0x5A fill marks every pixel outside the destination rectangle. An 8-bit frame keeps
        // only the byte 0x5A.
        fill(dst, 0x5A5A5A5Au);
        gfx::rotateCopy(t.rt, src, c.ax, c.ay, c.bx, c.by, dst, c.dx, c.dy, c.dw, c.dh, c.angle);
        const gfx::RotationStep s =
            gfx::rotationStep(c.ax, c.ay, c.bx, c.by, c.dx, c.dy, c.dw, c.dh, c.angle);
        // Only a 32-bit to 32-bit copy uses the coarse 4-bit weights. An 8-bit frame on either
        // side selects the 11-bit filter.
        const bool both32 = c.srcDepth == 32 && c.dstDepth == 32;
        for (int32_t y = 0; y < dst.height; ++y)
            for (int32_t x = 0; x < dst.width; ++x) {
                const int32_t j = x - c.dx, r = y - c.dy;
                uint32_t want = c.dstDepth == 8 ? 0x5A : 0x5A5A5A5Au;
                // Only offsets inside the dw × dh rectangle are written. With dx = −3, offsets
                // 0..2 fall left of the frame and are clipped.
                if (j >= 0 && r >= 0 && j < c.dw && r < c.dh) {
                    const auto [X, Y] = position(s, j, r);
                    want = both32 ? coarseSample(src, X, Y) : fineSample(src, X, Y);
                    // An 8-bit destination stores just the sample's low byte.
                    if (c.dstDepth == 8) want &= 0xFF;
                }
                ASSERT_EQ(px(dst, x, y), want) << "angle " << c.angle << " at " << x << "," << y;
            }
    }
}

TEST_F(Rotate, FastRowsMatchTheScalarForm) {
    // Random positions and steps over frames of odd sizes, many of them crossing the
    // edges where the fast forms fall back to the scalar sample, some rows wholly inside
    // or outside, and steps of zero, of whole pixels and backwards.
    const std::vector<gfx::RotationRow> fastRows = {gfx::rotateRow32Sse2, gfx::rotateRow32Avx2};
    for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {7, 5}, {17, 9}, {33, 3}, {61, 47}}) {
        const gfx::RotationSource source(randomFrame(w, h));
        for (int trial = 0; trial < 200; ++trial) {
            auto spread = [&](int64_t range) {
                // spread returns a value in [−range, range).
                return static_cast<int64_t>(rng() % uint32_t(2 * range)) - range;
            };
            // Starting points reach up to w + 2 pixels beyond either side, so most rows cross an
            // edge or lie wholly outside.
            const int64_t X = spread((w + 2) * 2048), Y = spread((h + 2) * 2048);
            int64_t stepX = spread(3000), stepY = spread(3000);
            // Trials divisible by 35 hit both rules and get a zero step in both axes, so every
            // sample repeats the first.
            if (trial % 5 == 0) stepX = 2048, stepY = 0; // an unrotated row
            if (trial % 7 == 0) stepX = 0;
            // Row lengths run from 1 to 100, covering tails shorter than one SIMD block.
            const int64_t n = 1 + rng() % 100;
            std::vector<uint32_t> plain(n), fast(n);
            gfx::rotateRow32(plain.data(), source, X, Y, stepX, stepY, n);
            for (size_t form = 0; form < fastRows.size(); ++form) {
                fastRows[form](fast.data(), source, X, Y, stepX, stepY, n);
                const auto diff = std::mismatch(plain.begin(), plain.end(), fast.begin());
                ASSERT_TRUE(diff.first == plain.end())
                    << (form == 0 ? "SSE2 " : "AVX2 ") << w << "x" << h
                    << ": first difference at pixel " << (diff.first - plain.begin()) << std::hex
                    << " scalar " << *diff.first << " fast " << *diff.second;
            }
        }
    }
}

// The span of samples whose neighbours all lie inside, and the span of those with some
// neighbour inside, hold exactly such samples.
TEST_F(Rotate, SampleSpansHoldExactlyTheSamplesTheySayTheyHold) {
    for (auto [w, h] : {std::pair{1, 1}, {2, 3}, {9, 6}}) {
        const gfx::RotationSource source(randomFrame(w, h));
        // With reach 0, ix must lie in 0..width − 2, so all four neighbours are inside; a 1-wide
        // frame has no such sample. Reach 1 widens the range by one pixel each way, which is
        // exactly "some neighbour inside".
        auto within = [&](int64_t X, int64_t Y, int64_t reach) {
            const int64_t ix = X >> 11, iy = Y >> 11;
            return ix >= -reach && iy >= -reach && ix < source.width - 1 + reach &&
                   iy < source.height - 1 + reach;
        };
        for (int trial = 0; trial < 2000; ++trial) {
            const int64_t X = int64_t(rng() % 40000) - 10000, Y = int64_t(rng() % 30000) - 10000;
            const int64_t stepX = int64_t(rng() % 6001) - 3000,
                          stepY = int64_t(rng() % 6001) - 3000;
            // n may be 0, so empty spans are checked too.
            const int64_t n = rng() % 30;
            const gfx::SampleSpan inside = gfx::insideSpan(source, X, Y, stepX, stepY, n);
            const gfx::SampleSpan touching = gfx::touchingSpan(source, X, Y, stepX, stepY, n);
            for (int64_t i = 0; i < n; ++i) {
                const int64_t x = X + i * stepX, y = Y + i * stepY;
                // Both spans are half-open, [first, last). The equivalence also requires the
                // qualifying samples to be contiguous.
                ASSERT_EQ(within(x, y, 0), i >= inside.first && i < inside.last)
                    << "inside, sample " << i << " at " << x << "," << y;
                ASSERT_EQ(within(x, y, 1), i >= touching.first && i < touching.last)
                    << "touching, sample " << i << " at " << x << "," << y;
            }
        }
    }
}

// Zero width, negative height, a NaN corner, an infinite angle and a 1e30 corner must each leave
// the zero-initialised dst unchanged.
TEST_F(Rotate, DegenerateSizesAndUnusableRealsDrawNothing) {
    Frame& src = randomFrame(4, 4);
    Frame& dst = frame(newFrame(4, 4));
    gfx::rotateCopy(t.rt, src, 0, 0, 4, 4, dst, 0, 0, 0, 4, 0);
    gfx::rotateCopy(t.rt, src, 0, 0, 4, 4, dst, 0, 0, 4, -4, 0);
    gfx::rotateCopy(t.rt, src, 0, 0, NAN, 4, dst, 0, 0, 4, 4, 0);
    gfx::rotateCopy(t.rt, src, 0, 0, 4, 4, dst, 0, 0, 4, 4, INFINITY);
    gfx::rotateCopy(t.rt, src, 0, 0, 1e30f, 4, dst, 0, 0, 4, 4, 0);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(px(dst, x, y), 0u);
}

} // namespace
} // namespace zelk::test
