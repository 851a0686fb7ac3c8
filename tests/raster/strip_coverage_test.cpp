// Which pixels a strip covers: the centre rule, the top-left rule on shared and outer
// edges, culling, and vertices far outside the target.
#include "raster/strip_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace zelk::raster {
namespace {

constexpr int kW = 48, kH = 40;

// How many times each pixel of a kW x kH target was covered.
std::vector<int> coverage(const StripVertices& v, bool byTriangles = false) {
    std::vector<int> hits(kW * kH, 0);
    auto visit = [&](int, int32_t y, int32_t x, int32_t n) {
        for (int32_t k = 0; k < n; ++k)
            ++hits[static_cast<size_t>(y * kW + x + k)];
    };
    if (byTriangles)
        coverStripByTriangles(v, kW, kH, visit);
    else
        coverStrip(v, kW, kH, true, visit);
    return hits;
}

StripVertices rect(float x0, float y0, float x1, float y1) {
    return {{{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x0, y1, 0, 1}, {x1, y1, 1, 1}}};
}

// The centre rule checked independently: (x, y) is inside a convex quad (corners in
// strip order) when it is strictly inside, or on an edge that is a top or left edge.
bool expectedInside(const StripVertices& v, double x, double y) {
    auto snap = [](double p) { return std::nearbyint(p * 256) / 256; };
    const int order[4] = {0, 1, 3, 2}; // around the quad
    for (int i = 0; i < 4; ++i) {
        const auto& a = v[static_cast<size_t>(order[i])];
        const auto& b = v[static_cast<size_t>(order[(i + 1) % 4])];
        const double ax = snap(a.x), ay = snap(a.y), bx = snap(b.x), by = snap(b.y);
        const double e = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
        if (e < 0) return false;
        if (e == 0) {
            const double dx = bx - ax, dy = by - ay;
            if (!(dy < 0 || (dy == 0 && dx > 0))) return false;
        }
    }
    return true;
}

TEST(StripCoverage, RectanglesCoverTheCentresOfTheirHalfOpenArea) {
    struct Case {
        float x0, y0, x1, y1;
        int left, top, right, bottom; // covered pixels [left, right) x [top, bottom)
    } cases[] = {
        {2, 3, 10, 7, 2, 3, 10, 7},             // integer edges: left and top edges belong
        {2.5f, 3.5f, 10.5f, 7.5f, 3, 4, 11, 8}, // edges between centres
        {2.4f, 3.0f, 2.6f, 9.0f, 0, 0, 0, 0},   // narrower than a pixel, no centre inside
        {-5, -5, 3, 2, 0, 0, 3, 2},             // clipped to the target
        {40, 30, 60, 50, 40, 30, kW, kH},
        {2.001f, 3, 5, 4, 2, 3, 5, 4}, // positions snap to 1/256: 2.001 is 2
        {2.003f, 3, 5, 4, 3, 3, 5, 4}, // 2 + 1/256
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1);
        const auto hits = coverage(rect(c.x0, c.y0, c.x1, c.y1));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool in = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ASSERT_EQ(hits[static_cast<size_t>(y * kW + x)], in ? 1 : 0) << x << "," << y;
            }
    }
}

TEST(StripCoverage, RectangleRunsEqualTheTwoTriangles) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-10.0f, 55.0f);
    for (int i = 0; i < 300; ++i) {
        float x0 = pos(rng), x1 = pos(rng), y0 = pos(rng), y1 = pos(rng);
        if (i % 3 == 0) x0 = std::round(x0), y1 = std::round(y1); // edges through centres
        if (x1 < x0) std::swap(x0, x1);
        if (y1 < y0) std::swap(y0, y1);
        const StripVertices v = rect(x0, y0, x1, y1);
        ASSERT_EQ(coverage(v), coverage(v, true)) << x0 << "," << y0 << " - " << x1 << "," << y1;
    }
}

TEST(StripCoverage, RotatedStripsCoverEachCentreOnceByTheEdgeRules) {
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> angle(-3.2f, 3.2f);
    for (int i = 0; i < 100; ++i) {
        const float a = i < 4 ? static_cast<float>(i) * 1.5707964f : angle(rng);
        const float cx = 24, cy = 20, hw = static_cast<float>(4 + i % 11),
                    hh = static_cast<float>(3 + i % 7);
        const float c = std::cos(a), s = std::sin(a);
        StripVertices v;
        const float corner[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
        for (int k = 0; k < 4; ++k)
            v[static_cast<size_t>(k)] = {cx + corner[k][0] * c - corner[k][1] * s,
                                         cy + corner[k][0] * s + corner[k][1] * c, 0, 0};
        const auto hits = coverage(v);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(hits[static_cast<size_t>(y * kW + x)], expectedInside(v, x, y) ? 1 : 0)
                    << "angle " << a << " pixel " << x << "," << y;
    }
}

TEST(StripCoverage, MirroredStripsAreCulledAndHalfTurnedOnesDrawn) {
    // Negative width or height turns the triangles counter-clockwise: culled.
    for (const auto& v : {rect(10, 5, 4, 9), rect(4, 9, 10, 5)}) {
        const auto hits = coverage(v);
        EXPECT_EQ(std::count(hits.begin(), hits.end(), 0), kW * kH);
    }
    // Both negative: a half turn, drawn.  The edge rule goes by the edges as they lie on
    // the screen, so it covers the pixels of the unturned rectangle.
    const auto hits = coverage(rect(10, 9, 4, 5));
    int covered = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int h = hits[static_cast<size_t>(y * kW + x)];
            covered += h;
            EXPECT_EQ(h, x >= 4 && x < 10 && y >= 5 && y < 9 ? 1 : 0) << x << "," << y;
        }
    EXPECT_EQ(covered, 6 * 4);
}

TEST(StripCoverage, FarVerticesCoverTheSamePixelsInsideTheTarget) {
    // One corner a billion pixels away: the part inside the target is a triangle fan
    // whose edges still follow the original lines.
    const StripVertices v{{{3, 2, 0, 0}, {1e9f, 2, 1, 0}, {3, 1e9f, 0, 1}, {1e9f, 1e9f, 1, 1}}};
    const auto hits = coverage(v);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(hits[static_cast<size_t>(y * kW + x)], x >= 3 && y >= 2 ? 1 : 0)
                << x << "," << y;
    const StripVertices nan{{{NAN, 0, 0, 0}, {10, 0, 1, 0}, {0, 10, 0, 1}, {10, 10, 1, 1}}};
    const auto none = coverage(nan);
    EXPECT_EQ(std::count(none.begin(), none.end(), 0), kW * kH);
}

} // namespace
} // namespace zelk::raster
