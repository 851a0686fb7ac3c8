#include "gfx/copy/copy_ops.h"
#include "gfx/copy/pixel_rows.h"
#include "gfx/frame/pixel.h"

#include <cstring>

namespace zelk::gfx {
namespace {

// Copies n bytes front to back.  Where the destination starts inside the source run
// (same frame, same row, shifted right) a front-to-back copy repeats the bytes already
// written, which is the result the pixel order defines; every other case is a memmove.
void copyBytesForward(uint8_t* dst, const uint8_t* src, size_t n) {
    if (dst > src && dst < src + n) {
        for (size_t i = 0; i < n; ++i)
            dst[i] = src[i];
    } else {
        std::memmove(dst, src, n);
    }
}

bool overlapping(const Frame& src, const Frame& dst, const CopyArea& a) {
    return &src == &dst && a.sx < a.dx + a.w && a.dx < a.sx + a.w && a.sy < a.dy + a.h &&
           a.dy < a.sy + a.h;
}

void copyRaw(const Frame& src, Frame& dst, const CopyArea& a) {
    const size_t bpp = static_cast<size_t>(src.bytesPerPixel());
    const size_t rowBytes = static_cast<size_t>(a.w) * bpp;
    if (overlapping(src, dst, a)) {
        // Image rows from the top, as the pixel order defines.
        for (int32_t r = 0; r < a.h; ++r)
            copyBytesForward(dst.row(a.dy + r) + a.dx * bpp, src.row(a.sy + r) + a.sx * bpp,
                             rowBytes);
        return;
    }
    // Independent rows: whole frame-wide bands are one block, other rows go in storage
    // order (the bottom image row first), which memory reads best.
    if (static_cast<int64_t>(rowBytes) == src.pitch() && src.pitch() == dst.pitch()) {
        std::memcpy(dst.row(a.dy + a.h - 1), src.row(a.sy + a.h - 1),
                    rowBytes * static_cast<size_t>(a.h));
        return;
    }
    for (int32_t r = a.h - 1; r >= 0; --r)
        std::memcpy(dst.row(a.dy + r) + a.dx * bpp, src.row(a.sy + r) + a.sx * bpp, rowBytes);
}

// The reference form of the converting copy: each pixel's colour, opaque.
void convertPixels(const Frame& src, Frame& dst, const CopyArea& a) {
    for (int32_t r = 0; r < a.h; ++r)
        for (int32_t j = 0; j < a.w; ++j)
            writeRaw(dst, a.dx + j, a.dy + r, readColour(src, a.sx + j, a.sy + r) | 0xFF000000u);
}

} // namespace

void copyRect(Runtime& rt, Frame& src, int32_t sx, int32_t sy, Frame& dst, int32_t dx, int32_t dy,
              int32_t w, int32_t h) {
    CopyArea a{sx, sy, dx, dy, w, h};
    clipCopy(src, dst, a);
    if (a.w < 0 || a.h < 0) return;
    const rows::RowForm form = rt.gfx ? rows::rowForm(gfxState(rt)) : rows::RowForm::Scalar;
    if (src.depth == dst.depth && src.hasAlpha == dst.hasAlpha) {
        if (src.drawable()) copyRaw(src, dst, a);
    } else if (form != rows::RowForm::Scalar && src.depth == 32 && dst.depth == 32) {
        // Different frames (their alpha flags differ), so any row order will do.
        for (int32_t r = a.h - 1; r >= 0; --r)
            rows::opaque(form, dst.row32(a.dy + r) + a.dx, src.row32(a.sy + r) + a.sx, a.w);
    } else {
        convertPixels(src, dst, a);
    }
    markFrameChanged(rt, dst, a.dx, a.dy);
    markFrameChanged(rt, dst, a.dx + a.w, a.dy + a.h);
}

} // namespace zelk::gfx
