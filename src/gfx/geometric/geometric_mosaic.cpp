#include "gfx/geometric/geometric_mosaic.h"

#include "gfx/copy/copy_ops.h"
#include "gfx/draw/draw_ops.h"
#include "gfx/frame/pixel.h"
#include "gfx/geometric/geometric_numeric.h"

#include <algorithm>

namespace zelk::gfx {
namespace {

// Visible destination offsets of a w × h rectangle at (dx, dy): [k0, k1) × [r0, r1).
struct Visible {
    int64_t k0, k1, r0, r1;
};
Visible visibleOffsets(const Frame& dst, int64_t dx, int64_t dy, int64_t w, int64_t h) {
    return {std::max<int64_t>(0, -dx), std::min<int64_t>(w, dst.width - dx),
            std::max<int64_t>(0, -dy), std::min<int64_t>(h, dst.height - dy)};
}

// The colour a tile takes from the source: the stored value between frames of the same
// depth, the colour otherwise; 0 outside the source.
uint32_t tileSource(const Frame& src, const Frame& dst, int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= src.width || y >= src.height) return 0;
    const auto ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
    return src.depth == dst.depth ? static_cast<uint32_t>(readPixel(src, ix, iy))
                                  : readColour(src, ix, iy);
}

// Kind 0: each g-wide block shows the source columns (and rows) after it mirrored.
void mirroredTiles(Frame& src, int32_t sx, int32_t sy, Frame& dst, int32_t dx, int32_t dy,
                   int32_t& w, int32_t& h, int64_t g) {
    w = saturate32(std::min<int64_t>({w, int64_t(dst.width) - dx, int64_t(src.width) - sx}));
    h = saturate32(std::min<int64_t>({h, int64_t(dst.height) - dy, int64_t(src.height) - sy}));
    const Visible v = visibleOffsets(dst, dx, dy, w, h);
    for (int64_t r = v.r0; r < v.r1; ++r) {
        const int64_t fy = sy + g * (r / g + 1) - r % g;
        for (int64_t k = v.k0; k < v.k1; ++k) {
            const int64_t fx = sx + g * (k / g + 1) - k % g;
            plotPixel(dst, static_cast<int32_t>(dx + k), static_cast<int32_t>(dy + r),
                      tileSource(src, dst, fx, fy));
        }
    }
}

// Kind 2: the block's diagonals split it into four triangles; each pixel takes the
// source pixel at the middle of its triangle's outer edge.
void diagonalTiles(Frame& src, int32_t sx, int32_t sy, Frame& dst, int32_t dx, int32_t dy,
                   int32_t w, int32_t h, int64_t g) {
    const Visible v = visibleOffsets(dst, dx, dy, w, h);
    for (int64_t r = v.r0; r < v.r1; ++r) {
        const int64_t by = sy + g * (r / g), rv = r % g;
        for (int64_t k = v.k0; k < v.k1; ++k) {
            const int64_t bx = sx + g * (k / g), u = k % g;
            const bool upperRight = rv < u, upperLeft = u + rv < g;
            int64_t fx = bx + g / 2, fy = by; // top triangle
            if (upperRight && !upperLeft)
                fx = bx + g, fy = by + g / 2; // right
            else if (!upperRight && upperLeft)
                fx = bx, fy = by + g / 2; // left
            else if (!upperRight && !upperLeft)
                fx = bx + g / 2, fy = by + g; // bottom
            const bool inside = fx >= 0 && fy >= 0 && fx < src.width && fy < src.height;
            const uint32_t c =
                inside ? readColour(src, static_cast<int32_t>(fx), static_cast<int32_t>(fy)) : 0;
            plotPixel(dst, static_cast<int32_t>(dx + k), static_cast<int32_t>(dy + r), c);
        }
    }
}

// The spans of blocks of size g laid so that a block edge falls on length / 2,
// clipped to [0, length): calls span(start, size) for each non-empty one.
template <typename Span> void blockSpans(int64_t length, int64_t g, Span span) {
    const int64_t n = ((length + 1) / 2 + g - 1) / g;
    for (int64_t k = -n; k < n; ++k) {
        const int64_t start = k * g + length / 2;
        const int64_t from = std::max<int64_t>(start, 0), to = std::min(start + g, length);
        if (from < to) span(from, to - from);
    }
}

// Kinds 1 and 3: blocks over the source rectangle clipped to the source, each filled
// with the colour that `colourOf(x, y, w, h)` picks for its source area.
template <typename ColourOf>
void blockMosaic(Runtime& rt, Frame& src, int32_t& sx, int32_t& sy, Frame& dst, int32_t& dx,
                 int32_t& dy, int32_t& w, int32_t& h, int64_t g, ColourOf colourOf) {
    int64_t csx = sx, csy = sy, cdx = dx, cdy = dy, cw = w, ch = h;
    if (csx < 0) cdx -= csx, cw += csx, csx = 0;
    if (csy < 0) cdy -= csy, ch += csy, csy = 0;
    cw = std::min<int64_t>(cw, src.width - csx);
    ch = std::min<int64_t>(ch, src.height - csy);
    sx = saturate32(csx), sy = saturate32(csy), dx = saturate32(cdx), dy = saturate32(cdy);
    w = saturate32(cw), h = saturate32(ch);
    if (w <= 0 || h <= 0) return;
    blockSpans(h, g, [&](int64_t by, int64_t bh) {
        blockSpans(w, g, [&](int64_t bx, int64_t bw) {
            const uint32_t c = colourOf(sx + bx, sy + by, bw, bh);
            fillRect(rt, dst, saturate32(dx + bx), saturate32(dy + by), static_cast<int32_t>(bw),
                     static_cast<int32_t>(bh), c);
        });
    });
}

} // namespace

void mosaicCopy(Runtime& rt, Frame& src, int32_t sx, int32_t sy, Frame& dst, int32_t dx, int32_t dy,
                int32_t w, int32_t h, int32_t size, int32_t kind) {
    if (kind < 0 || kind > 3) return;
    if (size <= 1) {
        copyRect(rt, src, sx, sy, dst, dx, dy, w, h);
        return;
    }
    const int64_t g = size;
    switch (kind) {
    case 0:
        mirroredTiles(src, sx, sy, dst, dx, dy, w, h, g);
        break;
    case 1:
        blockMosaic(rt, src, sx, sy, dst, dx, dy, w, h, g,
                    [&](int64_t x, int64_t y, int64_t bw, int64_t bh) {
                        return static_cast<uint32_t>(
                            readPixel(src, saturate32(x + bw / 2), saturate32(y + bh / 2)));
                    });
        break;
    case 2:
        diagonalTiles(src, sx, sy, dst, dx, dy, w, h, g);
        break;
    case 3:
        blockMosaic(rt, src, sx, sy, dst, dx, dy, w, h, g,
                    [&](int64_t x, int64_t y, int64_t bw, int64_t bh) {
                        uint64_t sums[3] = {0, 0, 0};
                        for (int64_t i = 0; i < bh; ++i)
                            for (int64_t j = 0; j < bw; ++j) {
                                // Outside the source a pixel reads as -1 (all bits set).
                                const auto c = static_cast<uint32_t>(
                                    readPixel(src, saturate32(x + j), saturate32(y + i)));
                                for (int ch = 0; ch < 3; ++ch)
                                    sums[ch] += (c >> (8 * ch)) & 0xFF;
                            }
                        const auto count = static_cast<uint64_t>(bw * bh);
                        uint32_t c = 0;
                        for (int ch = 0; ch < 3; ++ch)
                            c |= static_cast<uint32_t>(sums[ch] / count) << (8 * ch);
                        return c;
                    });
        break;
    }
    markFrameChanged(rt, dst, dx, dy);
    markFrameChanged(rt, dst, cornerAt(dx, w), cornerAt(dy, h));
}

} // namespace zelk::gfx
