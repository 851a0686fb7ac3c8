/*
 * Finds the pixels of a render target that a four-vertex strip covers, and how texture coordinates
 * vary across each of its triangles. Vertices are snapped to 1/256 pixel, and the triangles
 * (0,1,2) and (2,1,3) are walked row by row with integer edge functions and a top-left fill rule.
 * Each covered run goes to the span visitor together with its triangle index. An axis-aligned
 * rectangle with one shared mapping is emitted directly as one run per row. Triangles reaching
 * past the guard square are first clipped in floating point and then fanned back into triangles.
 */
#include "raster/strip_raster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelk::raster {
namespace {

// Subpixels per pixel: the centre of pixel x lies at 256 x in fixed units, so pixel centres fall
// on whole coordinates.
constexpr int64_t kSubpixels = 256;
// Vertices farther than this many pixels from the target's origin are clipped to a
// square of that size first (far outside any target), so that the edge arithmetic
// below stays within 64 bits.
constexpr double kGuard = 1 << 20;

struct Point {
    double x, y;
};
struct Fixed {
    int64_t x, y;
};

// Rounds to the nearest 1/256 pixel; for example, 10.3 becomes 2637/256.
double snap(double p) {
    return std::nearbyint(p * kSubpixels) / kSubpixels;
}

Point snapped(const platform::StripVertex& v) {
    return {snap(v.x), snap(v.y)};
}

Fixed toFixed(Point p) {
    return {std::llround(p.x * kSubpixels), std::llround(p.y * kSubpixels)};
}

// Rounds toward minus infinity when b is positive: floorDiv(-3, 2) is -2, where C++ division gives
// -1.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if (a % b != 0 && a < 0) --q;
    return q;
}
// ceilDiv(-3, 2) is -floorDiv(3, 2) = -1, and ceilDiv(3, 2) is 2.
int64_t ceilDiv(int64_t a, int64_t b) {
    return -floorDiv(-a, b);
}

// The second triangle lists vertex 2 before vertex 1, so both triangles of the strip share the
// winding of the first.
constexpr std::array<std::array<int, 3>, 2> kTriangles{{{0, 1, 2}, {2, 1, 3}}};

// The pixels of one clockwise triangle with vertices in subpixels.
void coverTriangle(const Fixed (&p)[3], int triangle, int32_t width, int32_t height,
                   const SpanVisitor& span) {
    // Twice the signed area in subpixel units. It must be positive for the triangle to be drawn.
    const int64_t area =
        (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    if (area <= 0) return; // counter-clockwise (culled) or empty
    const int64_t minY = std::min({p[0].y, p[1].y, p[2].y});
    const int64_t maxY = std::max({p[0].y, p[1].y, p[2].y});
    // Rows whose centre (256 y) lies within [minY, maxY], clamped to the target; for example, minY
    // = 300 gives top = 2.
    const int64_t top = std::max<int64_t>(0, ceilDiv(minY, kSubpixels));
    const int64_t bottom = std::min<int64_t>(height - 1, floorDiv(maxY, kSubpixels));
    struct Edge {
        int64_t ax, ay, dx, dy, bias;
    };
    Edge edges[3];
    for (int i = 0; i < 3; ++i) {
        const Fixed& a = p[i];
        const Fixed& b = p[(i + 1) % 3];
        const int64_t dx = b.x - a.x, dy = b.y - a.y;
        // A centre on a top or left edge is inside; on any other edge it is not.
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        // A bias of 1 turns the test ">= 0" into "> 0" for edges that are not top or left, so a
        // centre on an edge shared by two triangles is drawn by only one of them.
        edges[i] = {a.x, a.y, dx, dy, topLeft ? 0 : 1};
    }
    for (int64_t y = top; y <= bottom; ++y) {
        const int64_t py = y * kSubpixels;
        int64_t lo = 0, hi = width - 1;
        for (const Edge& e : edges) {
            // Inside when dx (py - ay) - dy (px - ax) >= bias, with px = 256 x.
            const int64_t c = e.dx * (py - e.ay) + e.dy * e.ax;
            if (e.dy == 0) {
                // Setting lo past hi empties the row, while the remaining edges are still applied
                // harmlessly.
                if (c < e.bias) lo = hi + 1;
            } else if (e.dy < 0) {
                lo = std::max(lo, ceilDiv(e.bias - c, -e.dy * kSubpixels));
            } else {
                hi = std::min(hi, floorDiv(c - e.bias, e.dy * kSubpixels));
            }
        }
        if (lo <= hi)
            span(triangle, static_cast<int32_t>(y), static_cast<int32_t>(lo),
                 static_cast<int32_t>(hi - lo + 1));
    }
}

bool insideGuard(Point p) {
    return std::fabs(p.x) <= kGuard && std::fabs(p.y) <= kGuard;
}

// The part of a triangle inside the guard square, as a convex polygon.
std::vector<Point> clipToGuard(const Point (&t)[3]) {
    // Clips against the four sides in turn. Each pass keeps the inside vertices and adds the
    // crossing point wherever an edge leaves or enters, so a triangle can grow to as many as seven
    // vertices.
    std::vector<Point> poly(t, t + 3);
    auto clip = [&](auto inside, auto cross) {
        std::vector<Point> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const Point a = poly[i], b = poly[(i + 1) % poly.size()];
            const bool ina = inside(a), inb = inside(b);
            if (ina) out.push_back(a);
            if (ina != inb) out.push_back(cross(a, b));
        }
        poly = std::move(out);
    };
    auto atX = [](double x) {
        return [x](Point a, Point b) {
            // Only called when a and b lie on opposite sides of x, so b.x - a.x is never zero
            // here.
            return Point{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
        };
    };
    auto atY = [](double y) {
        return [y](Point a, Point b) {
            return Point{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
        };
    };
    clip([](Point p) { return p.x >= -kGuard; }, atX(-kGuard));
    clip([](Point p) { return p.x <= kGuard; }, atX(kGuard));
    clip([](Point p) { return p.y >= -kGuard; }, atY(-kGuard));
    clip([](Point p) { return p.y <= kGuard; }, atY(kGuard));
    return poly;
}

void coverStripTriangles(const Point (&s)[4], int32_t width, int32_t height,
                         const SpanVisitor& span) {
    for (int t = 0; t < 2; ++t) {
        const Point tri[3] = {s[kTriangles[t][0]], s[kTriangles[t][1]], s[kTriangles[t][2]]};
        if (insideGuard(tri[0]) && insideGuard(tri[1]) && insideGuard(tri[2])) {
            const Fixed f[3] = {toFixed(tri[0]), toFixed(tri[1]), toFixed(tri[2])};
            coverTriangle(f, t, width, height, span);
            continue;
        }
        // The winding is tested on the unclipped triangle in doubles, because its vertices may be
        // too far out for the fixed form. coverTriangle checks it again on each clipped piece.
        const double area = (tri[1].x - tri[0].x) * (tri[2].y - tri[0].y) -
                            (tri[2].x - tri[0].x) * (tri[1].y - tri[0].y);
        if (!(area > 0)) continue;
        const std::vector<Point> poly = clipToGuard(tri);
        // Fans out from poly[0]: a convex polygon of k vertices gives k - 2 triangles, each
        // reported under the strip's triangle t.
        for (size_t i = 1; i + 1 < poly.size(); ++i) {
            const Fixed f[3] = {toFixed(poly[0]), toFixed(poly[i]), toFixed(poly[i + 1])};
            coverTriangle(f, t, width, height, span);
        }
    }
}

bool snappedStrip(const StripVertices& v, Point (&s)[4]) {
    for (int i = 0; i < 4; ++i) {
        // A single non-finite coordinate drops the whole strip before anything is rounded to fixed
        // point.
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) return false;
        s[i] = snapped(v[i]);
    }
    return true;
}

int64_t toSteps(double texels, double limit) {
    // Converts texels to 16.16 steps, clamped so that llround stays within int64 for huge
    // gradients; 1.5 texels gives 98304.
    const double v = std::clamp(texels * 65536.0, -limit, limit);
    return std::llround(v);
}

} // namespace

TextureMapping triangleMapping(const StripVertices& v, int triangle, int32_t width,
                               int32_t height) {
    TextureMapping m;
    Point p[3];
    double tu[3], tv[3];
    for (int i = 0; i < 3; ++i) {
        const platform::StripVertex& q = v[kTriangles[triangle][i]];
        p[i] = snapped(q);
        // Texture coordinates scaled to texels: u = 0.5 on a 64-texel-wide texture is 32.
        tu[i] = double(q.u) * width;
        tv[i] = double(q.v) * height;
    }
    const double x1 = p[1].x - p[0].x, y1 = p[1].y - p[0].y;
    const double x2 = p[2].x - p[0].x, y2 = p[2].y - p[0].y;
    const double det = x1 * y2 - x2 * y1;
    // A zero-area or non-finite triangle returns m as default-constructed.
    if (!(det != 0.0) || !std::isfinite(det)) return m;
    auto plane = [&](const double(&a)[3]) {
        const double a1 = a[1] - a[0], a2 = a[2] - a[0];
        // Solves for the plane a = base + ddx x + ddy y that passes through the attribute's value
        // at all three vertices, using the two edge vectors from vertex 0.
        const double ddx = (a1 * y2 - a2 * y1) / det, ddy = (x1 * a2 - x2 * a1) / det;
        const double base = a[0] - ddx * p[0].x - ddy * p[0].y;
        TexturePlane t;
        if (!std::isfinite(ddx) || !std::isfinite(ddy) || !std::isfinite(base)) return t;
        // The base may reach 2^52 steps, while the per-pixel gradients are held to 2^40.
        t.base = toSteps(base, 0x1p52);
        t.dx = toSteps(ddx, 0x1p40);
        t.dy = toSteps(ddy, 0x1p40);
        return t;
    };
    m.u = plane(tu);
    m.v = plane(tv);
    return m;
}

void coverStrip(const StripVertices& v, int32_t width, int32_t height, bool sameMapping,
                const SpanVisitor& span) {
    Point s[4];
    if (width <= 0 || height <= 0 || !snappedStrip(v, s)) return;
    // Vertices 0 and 1 form the top edge and 2 and 3 the bottom edge, with 1 to the right of 0 and
    // 2 below 0.
    const bool rectangle = s[0].y == s[1].y && s[2].y == s[3].y && s[0].x == s[2].x &&
                           s[1].x == s[3].x && s[1].x > s[0].x && s[2].y > s[0].y;
    // Every row is reported as triangle 0, so this path is taken only when the caller says both
    // triangles map the texture alike.
    if (sameMapping && rectangle && insideGuard(s[0]) && insideGuard(s[3])) {
        // The two triangles of an axis-aligned rectangle cover the pixels whose centres
        // lie in [left, right) x [top, bottom).
        const Fixed a = toFixed(s[0]), b = toFixed(s[3]);
        // Columns whose centres lie in [a.x, b.x): a left edge at 2.5 px (640) gives 3, a right
        // edge at 10 px (2560) gives 10, so columns 3 to 9 are covered.
        const int64_t x0 = std::max<int64_t>(0, ceilDiv(a.x, kSubpixels));
        const int64_t x1 = std::min<int64_t>(width, ceilDiv(b.x, kSubpixels));
        const int64_t y0 = std::max<int64_t>(0, ceilDiv(a.y, kSubpixels));
        const int64_t y1 = std::min<int64_t>(height, ceilDiv(b.y, kSubpixels));
        // An empty column range ends the draw, while an empty row range simply skips the loop.
        if (x0 >= x1) return;
        for (int64_t y = y0; y < y1; ++y)
            span(0, static_cast<int32_t>(y), static_cast<int32_t>(x0),
                 static_cast<int32_t>(x1 - x0));
        return;
    }
    coverStripTriangles(s, width, height, span);
}

// The same coverage without the rectangle path, so every span carries the index of the triangle it
// actually came from.
void coverStripByTriangles(const StripVertices& v, int32_t width, int32_t height,
                           const SpanVisitor& span) {
    Point s[4];
    if (width <= 0 || height <= 0 || !snappedStrip(v, s)) return;
    coverStripTriangles(s, width, height, span);
}

} // namespace zelk::raster
