/*
 * Copies a rectangle with every bit inverted. After clipping, frames of equal depth are inverted
 * byte by byte along each row. Frames of different depth go pixel by pixel through readColour and
 * psetPixel with the colour inverted. The clipped rectangle's two corners are then passed to
 * markFrameChanged.
 */
#include "gfx/copy/copy_ops.h"
#include "gfx/draw/draw_ops.h"
#include "gfx/frame/pixel.h"

namespace zelk::gfx {

void invertCopy(Runtime& rt, Frame& src, int32_t sx, int32_t sy, Frame& dst, int32_t dx, int32_t dy,
                int32_t w, int32_t h) {
    CopyArea a{sx, sy, dx, dy, w, h};
    // Clipping can leave a.w or a.h at zero or below; the loops then do nothing.
    clipCopy(src, dst, a);
    if (src.depth == dst.depth) {
        if (src.drawable() && a.w > 0) {
            const int64_t bpp = src.bytesPerPixel();
            const int64_t n = a.w * bpp;
            for (int32_t r = 0; r < a.h; ++r) {
                const uint8_t* s = src.row(a.sy + r) + a.sx * bpp;
                uint8_t* d = dst.row(a.dy + r) + a.dx * bpp;
                // Front to back, so a frame inverted onto itself reads what earlier
                // bytes of the same row wrote.
                for (int64_t i = 0; i < n; ++i)
                    d[i] = static_cast<uint8_t>(~s[i]);
            }
        }
    } else {
        for (int32_t r = 0; r < a.h; ++r)
            for (int32_t j = 0; j < a.w; ++j)
                psetPixel(rt, dst, a.dx + j, a.dy + r, ~readColour(src, a.sx + j, a.sy + r));
    }
    markFrameChanged(rt, dst, a.dx, a.dy);
    markFrameChanged(rt, dst, a.dx + a.w, a.dy + a.h);
}

} // namespace zelk::gfx
