/*
 * Row kernels over 32-bit pixels, with alpha in the top byte and three 8-bit channels below it.
 * Each kernel reads n pixels from one or two source rows and writes the matching n pixels of dst,
 * and calls share no state. Some leave a destination pixel untouched: keyGreen when the source
 * colour is 0x00FF00, fadeKeyed and fadeAlpha when it is 0x0000FF, and the alpha kernels when the
 * source alpha is 0.
 */
#include "gfx/copy/pixel_rows.h"
#include "gfx/frame/pixel.h"

namespace zelk::gfx::rows::scalar {
namespace {

constexpr bool pureBlue(uint32_t v) {
    return (v & 0xFFFFFF) == 0x0000FF;
}
constexpr bool pureGreen(uint32_t v) {
    return (v & 0xFFFFFF) == 0x00FF00;
}

uint32_t channel(uint32_t v, int shift) {
    return (v >> shift) & 0xFF;
}

} // namespace

void opaque(uint32_t* dst, const uint32_t* src, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        dst[i] = src[i] | 0xFF000000u;
}

void keyGreen(uint32_t* dst, const uint32_t* src, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (!pureGreen(src[i])) dst[i] = src[i];
}

// table holds one 512-entry row per alpha, indexed by sc - dc + 256 (1 to 511). Each channel
// becomes dc plus that entry, and the result is always opaque. Example: a = 128, sc = 200 and dc =
// 100 read table[65536 + 356].
void alphaOverOpaque(uint32_t* dst, const uint32_t* src, int32_t n, const int32_t* table) {
    for (int32_t i = 0; i < n; ++i) {
        uint32_t s = src[i], a = s >> 24;
        if (a == 0) continue;
        if (a == 255) {
            dst[i] = s | 0xFF000000u;
            continue;
        }
        const int32_t* t = table + a * 512;
        uint32_t d = dst[i], out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            int32_t dc = static_cast<int32_t>(channel(d, shift));
            int32_t sc = static_cast<int32_t>(channel(s, shift));
            out |= static_cast<uint32_t>(dc + t[sc - dc + 256]) << shift;
        }
        dst[i] = out;
    }
}

// Each channel is mixed as (d * (256 - w) + u * w) >> 8, so weight 256 gives the source colour,
// and the alpha byte of the result is 0. Example: w = 64, d = 200 and u = 100 give 44800 >> 8 =
// 175.
void fadeKeyed(uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight) {
    const uint32_t w = static_cast<uint32_t>(weight);
    for (int32_t i = 0; i < n; ++i) {
        uint32_t u = src[i];
        if (pureBlue(u)) continue;
        uint32_t d = dst[i], out = 0;
        for (int shift = 0; shift < 24; shift += 8)
            out |= ((channel(d, shift) * (256 - w) + channel(u, shift) * w) >> 8) << shift;
        dst[i] = out;
    }
}

void fadeTwo(uint32_t* dst, const uint32_t* a, const uint32_t* b, int32_t n, int32_t weight,
             bool mixAlpha) {
    const uint32_t w = static_cast<uint32_t>(weight);
    // With mixAlpha false only three channels are mixed and the alpha byte is 0.
    const int channels = mixAlpha ? 4 : 3;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t out = 0;
        for (int c = 0; c < channels; ++c) {
            int shift = 8 * c;
            out |= ((channel(a[i], shift) * (256 - w) + channel(b[i], shift) * w) >> 8) << shift;
        }
        dst[i] = out;
    }
}

void fadeAlpha(uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight) {
    const uint32_t w = static_cast<uint32_t>(weight);
    for (int32_t i = 0; i < n; ++i) {
        uint32_t u = src[i];
        if (pureBlue(u)) continue;
        uint32_t scaled = w * (u >> 24) / 255;
        if (scaled == 0) continue;
        uint32_t colour = (scaled << 24) | (u & 0xFFFFFF); // 256 wraps to alpha 0
        uint32_t a = colour >> 24;
        dst[i] = a == 0 ? colour : blendOver255(dst[i], colour, a);
    }
}

void blendKeep(uint32_t* dst, const uint32_t* src, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t c = src[i], a = c >> 24;
        if (a != 0) dst[i] = blendOver255(dst[i], c, a);
    }
}

} // namespace zelk::gfx::rows::scalar
