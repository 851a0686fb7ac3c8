/*
 * Copies a rectangle with transparency: a source with alpha is blended over the destination, and
 * any other source is colour-keyed so that pure-green pixels (alpha ignored) are skipped. After
 * clipping, keyCopy plots pixel by pixel when source and destination are one frame. It uses an
 * exact over blend between two alpha frames, the blend-table row kernel for a 32-bit destination
 * without alpha, the green-key row kernel for two distinct 32-bit frames, and readColour/writeRaw
 * for the rest.
 */
#include "gfx/copy/blend_table.h"
#include "gfx/copy/copy_ops.h"
#include "gfx/copy/pixel_rows.h"
#include "gfx/frame/pixel.h"

namespace zelk::gfx {
namespace {

constexpr bool pureGreen(uint32_t v) {
    return (v & 0xFFFFFF) == 0x00FF00;
}

// Porter-Duff "over" of straight-alpha pixels, both frames with alpha.
uint32_t overWithAlpha(uint32_t s, uint32_t d) {
    uint32_t o = s >> 24, m = d >> 24;
    // t is 255 times the result alpha; e.g. o = 255, m = 0 gives t = 65025, alpha 255, and each
    // channel sc * 255 * 255 / 65025 = sc.
    uint32_t t = (255 - m) * o + 255 * m;
    if (t == 0) return d;
    uint32_t out = (t / 255) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
        out |= (((sc * o + dc * m) * 255 - m * dc * o) / t) << shift;
    }
    return out;
}

} // namespace

void keyCopy(Runtime& rt, Frame& src, int32_t sx, int32_t sy, Frame& dst, int32_t dx, int32_t dy,
             int32_t w, int32_t h) {
    CopyArea a{sx, sy, dx, dy, w, h};
    clipCopy(src, dst, a);
    // Without gfx state the scalar kernels run.
    const rows::RowForm form = rt.gfx ? rows::rowForm(gfxState(rt)) : rows::RowForm::Scalar;
    const bool sameFrame = &src == &dst;
    if (a.w > 0 && a.h > 0) {
        if (src.depth == 32 && src.hasAlpha) {
            if (sameFrame) {
                // Pixel by pixel in order, so overlapping rectangles read what the
                // earlier pixels wrote.
                for (int32_t r = 0; r < a.h; ++r)
                    for (int32_t j = 0; j < a.w; ++j) {
                        uint32_t s = src.row32(a.sy + r)[a.sx + j];
                        if (s >> 24) plotPixel(dst, a.dx + j, a.dy + r, s);
                    }
            } else if (dst.depth == 32 && dst.hasAlpha) {
                for (int32_t r = 0; r < a.h; ++r) {
                    const uint32_t* s = src.row32(a.sy + r) + a.sx;
                    uint32_t* d = dst.row32(a.dy + r) + a.dx;
                    for (int32_t j = 0; j < a.w; ++j)
                        if (s[j] >> 24) d[j] = overWithAlpha(s[j], d[j]);
                }
            } else if (dst.depth == 32) {
                // Different frames: rows in storage order (bottom image row first).
                const int32_t* table = blendTable(gfxState(rt));
                for (int32_t r = a.h - 1; r >= 0; --r)
                    rows::alphaOverOpaque(form, dst.row32(a.dy + r) + a.dx,
                                          src.row32(a.sy + r) + a.sx, a.w, table);
            }
            // An 8-bit destination is left as it is.
        } else if (!sameFrame && src.depth == 32 && dst.depth == 32) {
            for (int32_t r = a.h - 1; r >= 0; --r)
                rows::keyGreen(form, dst.row32(a.dy + r) + a.dx, src.row32(a.sy + r) + a.sx, a.w);
        } else {
            // Reached by 8-bit frames, mixed depths and a non-alpha frame keyed onto itself.
            for (int32_t r = 0; r < a.h; ++r)
                for (int32_t j = 0; j < a.w; ++j) {
                    uint32_t c = readColour(src, a.sx + j, a.sy + r);
                    if (!pureGreen(c)) writeRaw(dst, a.dx + j, a.dy + r, c);
                }
        }
    }
    markFrameChanged(rt, dst, a.dx, a.dy);
    markFrameChanged(rt, dst, a.dx + a.w, a.dy + a.h);
}

} // namespace zelk::gfx
