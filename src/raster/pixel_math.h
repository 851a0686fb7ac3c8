#pragma once
#include <cstdint>

// The device's 8-bit arithmetic: products of two 8-bit values and weighted sums are
// divided by 255 with rounding to the nearest integer (halves up).

namespace zelk::raster {

// round(v / 255) for 0 <= v <= 255 * 255.
inline uint32_t div255(uint32_t v) {
    const uint32_t t = v + 128;
    return (t + (t >> 8)) >> 8;
}

// round(a * b / 255) for 8-bit a and b.
inline uint32_t mul255(uint32_t a, uint32_t b) {
    return div255(a * b);
}

inline uint32_t channel(uint32_t argb, int shift) {
    return (argb >> shift) & 0xFF;
}

// Texture colour x diffuse colour, channel by channel (alpha too).
inline uint32_t modulate(uint32_t texel, uint32_t diffuse) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= mul255(channel(texel, shift), channel(diffuse, shift)) << shift;
    return out;
}

// Source over destination with source alpha and inverse source alpha.  The back buffer
// has no alpha of its own: its alpha byte always reads 0xFF.
inline uint32_t blendNormal(uint32_t src, uint32_t dst) {
    const uint32_t a = src >> 24;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= div255(channel(src, shift) * a + channel(dst, shift) * (255 - a)) << shift;
    return out;
}

// Source added to the destination with source alpha and one, saturating.
inline uint32_t blendAdditive(uint32_t src, uint32_t dst) {
    const uint32_t a = src >> 24;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t v = channel(dst, shift) + mul255(channel(src, shift), a);
        out |= (v > 255 ? 255 : v) << shift;
    }
    return out;
}

} // namespace zelk::raster
