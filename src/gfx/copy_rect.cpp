#include "gfx/copy_ops.h"
#include "gfx/pixel.h"
#include "gfx/pixel_rows.h"

#include <cstring>

namespace zelk::gfx {
namespace {

// Copies n bytes front to back.  Where the destination starts inside the source run
// (same frame, same row, shifted right) a front-to-back copy repeats the bytes already
// written, which is the result the pixel order defines; every other case is a memmove.
void copyBytesForward(uint8_t* dst, const uint8_t* src, size_t n) {
    if (dst > src && dst < src + n) {
        for (size_t i = 0; i < n; ++i) dst[i] = src[i];
    } else {
        std::memmove(dst, src, n);
    }
}

// The reference form of the converting copy: each pixel's colour, opaque.
void convertPixels(const Frame& src, Frame& dst, const CopyArea& a) {
    for (int32_t r = 0; r < a.h; ++r)
        for (int32_t j = 0; j < a.w; ++j)
            writeRaw(dst, a.dx + j, a.dy + r, readColour(src, a.sx + j, a.sy + r) | 0xFF000000u);
}

} // namespace

void copyRect(Runtime& rt, Frame& src, int32_t sx, int32_t sy, Frame& dst, int32_t dx,
              int32_t dy, int32_t w, int32_t h) {
    CopyArea a{sx, sy, dx, dy, w, h};
    clipCopy(src, dst, a);
    if (a.w < 0 || a.h < 0) return;
    const bool fast = rt.gfx && gfxState(rt).fastPixelOps;
    if (src.depth == dst.depth && src.hasAlpha == dst.hasAlpha) {
        if (src.drawable()) {
            const size_t bpp = static_cast<size_t>(src.bytesPerPixel());
            for (int32_t r = 0; r < a.h; ++r)
                copyBytesForward(dst.row(a.dy + r) + a.dx * bpp, src.row(a.sy + r) + a.sx * bpp,
                                 static_cast<size_t>(a.w) * bpp);
        }
    } else if (fast && src.depth == 32 && dst.depth == 32) {
        for (int32_t r = 0; r < a.h; ++r)
            rows::opaqueFast(dst.row32(a.dy + r) + a.dx, src.row32(a.sy + r) + a.sx, a.w);
    } else {
        convertPixels(src, dst, a);
    }
    markFrameChanged(rt, dst, a.dx, a.dy);
    markFrameChanged(rt, dst, a.dx + a.w, a.dy + a.h);
}

} // namespace zelk::gfx
