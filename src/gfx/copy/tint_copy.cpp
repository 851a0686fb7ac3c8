/*
 * Copies a clipped rectangle, replacing each visible pixel's colour with a mix of its own colour
 * and the tint scaled by that pixel's brightness, while keeping its alpha or making it opaque.
 */
#include "gfx/copy/copy_ops.h"
#include "gfx/frame/pixel.h"

namespace zelk::gfx {

void tintCopy(Runtime& rt, Frame& src, int32_t sx, int32_t sy, Frame& dst, int32_t dx, int32_t dy,
              int32_t w, int32_t h, uint32_t tint) {
    CopyArea a{sx, sy, dx, dy, w, h};
    clipCopy(src, dst, a);
    const uint32_t v = tint >> 24;
    const bool sourceAlpha = src.depth == 32 && src.hasAlpha;
    for (int32_t r = 0; r < a.h; ++r)
        for (int32_t j = 0; j < a.w; ++j) {
            uint32_t f = readColour(src, a.sx + j, a.sy + r);
            uint32_t out;
            if (sourceAlpha) {
                if ((f >> 24) == 0) continue;
                out = f & 0xFF000000u;
            } else {
                if ((f & 0xFFFFFF) == 0x00FF00) continue;
                out = 0xFF000000u;
            }
            // The weighted brightness reaches at most 12 * 255 = 3060, so t * lum / 3060 is t for
            // white and 0 for black, and the tint's top byte v sets how much of that replaces c.
            uint32_t lum = (f & 0xFF) + 5 * ((f >> 16) & 0xFF) + 6 * ((f >> 8) & 0xFF);
            for (int shift = 0; shift < 24; shift += 8) {
                uint32_t t = (tint >> shift) & 0xFF, c = (f >> shift) & 0xFF;
                out |= (((t * lum / 3060) * v + c * (256 - v)) >> 8) << shift;
            }
            writeRaw(dst, a.dx + j, a.dy + r, out);
        }
    markFrameChanged(rt, dst, a.dx, a.dy);
    markFrameChanged(rt, dst, a.dx + a.w, a.dy + a.h);
}

} // namespace zelk::gfx
