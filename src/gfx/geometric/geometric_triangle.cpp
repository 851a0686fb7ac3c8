/*
 * Texture-maps a source triangle onto a destination triangle. forEachMapped sorts the vertices by
 * height and walks each destination row between the long edge (top to bottom) and the short edge
 * for that row. It steps source coordinates across the span in 16.16 fixed point and hands each
 * visible pixel with an in-source point to a callback. triangleCopy and triangleCopyAlpha supply
 * callbacks that copy, blend or mix, then report the vertices whether or not anything was drawn.
 */
#include "gfx/geometric/geometric_triangle.h"

#include "gfx/frame/pixel.h"
#include "gfx/geometric/geometric_numeric.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zelk::gfx {
namespace {

struct Vertex {
    double x, y, u, v; // destination position, source position
};

// Linear interpolation along the edge from a to b at row y (a.y != b.y).
Vertex along(const Vertex& a, const Vertex& b, double y) {
    const double t = (y - a.y) / (b.y - a.y);
    return {a.x + (b.x - a.x) * t, y, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

// Walks the triangle's spans; pixel(x, y, sourceX, sourceY) is called for every
// destination pixel inside the destination whose source point lies inside the source.
template <typename Pixel>
void forEachMapped(const Frame& dst, const Frame& src, const TexturedTriangle& t, Pixel pixel) {
    if (!usableCoordinates(
            {t.x1, t.y1, t.x2, t.y2, t.x3, t.y3, t.tx1, t.ty1, t.tx2, t.ty2, t.tx3, t.ty3}))
        return;
    std::array<Vertex, 3> v{
        {{t.x1, t.y1, t.tx1, t.ty1}, {t.x2, t.y2, t.tx2, t.ty2}, {t.x3, t.y3, t.tx3, t.ty3}}};
    // The sort gives top, mid and bottom their roles, so the edge from top to bottom covers every
    // row. Equal heights keep their input order.
    std::stable_sort(v.begin(), v.end(),
                     [](const Vertex& a, const Vertex& b) { return a.y < b.y; });
    const Vertex &top = v[0], &mid = v[1], &bottom = v[2];
    // All three vertices share one row here, so along would divide by zero.
    if (bottom.y == top.y) return; // no height: nothing to map

    // Only whole rows inside the triangle are walked. For example, top.y 1.5 and bottom.y 4.2 give
    // rows 2 to 4, clipped to the destination.
    const int64_t firstRow = std::max<int64_t>(0, ceilToInt(top.y));
    const int64_t lastRow = std::min<int64_t>(floorToInt(bottom.y), dst.height - 1);
    for (int64_t row = firstRow; row <= lastRow; ++row) {
        const auto y = static_cast<double>(row);
        Vertex left = along(top, bottom, y);
        // The short edge: top to middle above the middle vertex, middle to bottom from
        // it on (the upper edge when the lower one has no height).
        Vertex right = y < mid.y || mid.y == bottom.y ? along(top, mid, y) : along(mid, bottom, y);
        // The long edge can lie on either side, so the two ends are ordered by x.
        if (left.x > right.x) std::swap(left, right);

        // The span covers every pixel the edge positions touch. For example, left.x 2.3 and
        // right.x 5.6 give xStart 2 and xEnd 6, so pixels 2 to 5 are drawn.
        const int64_t xStart = floorToInt(left.x), xEnd = ceilToInt(right.x);
        const double width = right.x - left.x;
        const double du = width != 0 ? (right.u - left.u) / width : 0.0;
        const double dv = width != 0 ? (right.v - left.v) / width : 0.0;
        // lead is zero or negative, e.g. 2 − 2.3 = −0.3. The start values are moved back from the
        // edge to xStart's position.
        const double lead = static_cast<double>(xStart) - left.x;
        const WideInt stepU = floorToInt(du * 65536), stepV = floorToInt(dv * 65536);
        const WideInt startU = floorToInt((left.u + du * lead) * 65536);
        const WideInt startV = floorToInt((left.v + dv * lead) * 65536);

        const int64_t from = std::max<int64_t>(xStart, 0);
        const int64_t to = std::min<int64_t>(xEnd, dst.width);
        for (int64_t x = from; x < to; ++x) {
            // Each source point is computed from the span start rather than accumulated. The shift
            // by 16 keeps the whole source pixel.
            const WideInt u = startU + stepU * (x - xStart), w = startV + stepV * (x - xStart);
            const WideInt fx = u >> 16, fy = w >> 16;
            // Points outside the source leave the destination pixel untouched.
            if (fx < 0 || fy < 0 || fx >= src.width || fy >= src.height) continue;
            pixel(static_cast<int32_t>(x), static_cast<int32_t>(row), static_cast<int32_t>(fx),
                  static_cast<int32_t>(fy));
        }
    }
}

void reportVertices(Runtime& rt, Frame& dst, const TexturedTriangle& t) {
    for (auto [x, y] : {std::pair{t.x1, t.y1}, std::pair{t.x2, t.y2}, std::pair{t.x3, t.y3}})
        markFrameChanged(rt, dst, saturate32(truncToInt(x)), saturate32(truncToInt(y)));
}

} // namespace

void triangleCopy(Runtime& rt, Frame& dst, const Frame& src, const TexturedTriangle& t) {
    if (dst.drawable() && src.drawable()) {
        const bool both32 = dst.depth == 32 && src.depth == 32;
        forEachMapped(dst, src, t, [&](int32_t x, int32_t y, int32_t fx, int32_t fy) {
            if (!both32) {
                writeRaw(dst, x, y, readColour(src, fx, fy));
                return;
            }
            const uint32_t s = src.row32(fy)[fx];
            uint32_t& d = dst.row32(y)[x];
            const uint32_t a = s >> 24;
            // A source without the alpha flag, or one that is fully opaque, replaces the
            // destination value whole.
            if (!src.hasAlpha || a == 255) {
                d = s;
            } else if (a != 0) {
                // d + floor((s - d) × a / 256) per channel, opaque.
                uint32_t out = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    const auto sc = static_cast<int32_t>((s >> shift) & 0xFF);
                    const auto dc = static_cast<int32_t>((d >> shift) & 0xFF);
                    // For example, sc 200, dc 100 and a 128 give 100 + (100 × 128 >> 8) = 150.
                    out |= static_cast<uint32_t>(dc + (((sc - dc) * static_cast<int32_t>(a)) >> 8))
                           << shift;
                }
                d = out;
            }
        });
    }
    // The vertices are reported even when a frame is not drawable or the triangle maps nothing.
    reportVertices(rt, dst, t);
}

void triangleCopyAlpha(Runtime& rt, Frame& dst, const Frame& src, const TexturedTriangle& t,
                       int32_t alpha) {
    if (dst.drawable() && src.drawable()) {
        const int64_t g = alpha;
        forEachMapped(dst, src, t, [&](int32_t x, int32_t y, int32_t fx, int32_t fy) {
            const uint32_t s = readColour(src, fx, fy), d = readColour(dst, x, y);
            const int64_t sa = s >> 24;
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const int64_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                // The weighted source is added to dc, so the sum can pass 255 before the clamp.
                // For example, g 255, sa 255, dc 100 and sc 50 give 150, while g 0 leaves dc.
                const int64_t v = (g * (dc + sc * sa / 255) + dc * (255 - g)) / 255;
                out |= static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255)) << shift;
            }
            // An opaque colour: plotted, the channels land exactly and the old alpha stays.
            plotPixel(dst, x, y, out);
        });
    }
    reportVertices(rt, dst, t);
}

} // namespace zelk::gfx
