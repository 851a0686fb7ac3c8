#pragma once
#include "gfx/frame/frame.h"

namespace zelk::gfx {

// Address of pixel (x, y), or nullptr outside the frame.
inline uint8_t* pixelAddress(Frame& f, int32_t x, int32_t y) {
    if (!f.inside(x, y) || !f.drawable()) return nullptr;
    return f.row(y) + static_cast<int64_t>(x) * f.bytesPerPixel();
}

// Stored value: the index of an 8-bit frame, the whole 0xAARRGGBB of a 32-bit frame;
// -1 outside the frame or for depths other than 8 and 32.
inline int32_t readPixel(const Frame& f, int32_t x, int32_t y) {
    if (!f.inside(x, y)) return -1;
    if (f.depth == 32) return static_cast<int32_t>(f.row32(y)[x]);
    if (f.depth == 8) return f.row(y)[x];
    return -1;
}

// As readPixel, with an 8-bit frame's index turned into its palette colour.
inline uint32_t readColour(const Frame& f, int32_t x, int32_t y) {
    if (f.depth == 8 && f.inside(x, y)) return f.palette[f.row(y)[x]];
    return static_cast<uint32_t>(readPixel(f, x, y));
}

// Stores a value inside the frame: the low byte in an 8-bit frame, all of it in a
// 32-bit one.
inline void writeRaw(Frame& f, int32_t x, int32_t y, uint32_t value) {
    if (!f.inside(x, y)) return;
    if (f.depth == 32)
        f.row32(y)[x] = value;
    else if (f.depth == 8)
        f.row(y)[x] = static_cast<uint8_t>(value);
}

// Blends colour's red, green and blue over old with weight a (1-255) out of 255;
// old's alpha byte is kept.
inline uint32_t blendOver255(uint32_t old, uint32_t colour, uint32_t a) {
    uint32_t out = old & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t c = (colour >> shift) & 0xFF, d = (old >> shift) & 0xFF;
        out |= ((c * a + d * (255 - a)) / 255) << shift;
    }
    return out;
}

// The pixel-setting rule of drawing: a colour with alpha byte 0 is stored unchanged,
// any other alpha blends red, green and blue over the pixel.  An 8-bit frame gets the
// low byte.  Nothing happens outside the frame.
inline void plotPixel(Frame& f, int32_t x, int32_t y, uint32_t colour) {
    if (!f.inside(x, y)) return;
    if (f.depth == 8) {
        f.row(y)[x] = static_cast<uint8_t>(colour);
    } else if (f.depth == 32) {
        uint32_t& d = f.row32(y)[x];
        uint32_t a = colour >> 24;
        d = a == 0 ? colour : blendOver255(d, colour, a);
    }
}

// As plotPixel, but a colour with alpha byte 0 leaves a 32-bit pixel unchanged.
inline void plotPixelKeep(Frame& f, int32_t x, int32_t y, uint32_t colour) {
    if (!f.inside(x, y)) return;
    if (f.depth == 8) {
        f.row(y)[x] = static_cast<uint8_t>(colour);
    } else if (f.depth == 32) {
        uint32_t a = colour >> 24;
        if (a == 0) return;
        uint32_t& d = f.row32(y)[x];
        d = blendOver255(d, colour, a);
    }
}

} // namespace zelk::gfx
