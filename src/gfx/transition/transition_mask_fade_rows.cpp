/*
 * Turns the script's base, shift and gain into MaskWeights, which holds three matching encodings
 * of the clamped weight: a byte table, packed pixel-pair weights and a line for vector lanes. It
 * also holds the two scalar row forms. The SIMD rows fall back to these scalar forms for the
 * pixels their groups leave over.
 */
#include "gfx/transition/transition_mask_fade_rows.h"

#include <algorithm>
#include <cstdlib>

namespace zelk::gfx {

MaskWeights maskWeights(int32_t base, int32_t shift, int32_t gain) {
    MaskWeights w;
    // gain × (base + t) = |gain| × (±base ± t); only its sign and whether it passes 255
    // matter beyond 0-255, so base (t is 0-255) and |gain| can be narrowed.
    w.line.shift = static_cast<uint8_t>(shift);
    w.line.subtract = gain < 0;
    // With gain < 0, gain × (base + t) = |gain| × (-base - t), so offset is -base and t is
    // subtracted. Narrowing keeps every clamped result. In the add case, base = 1000 becomes 255,
    // and 255 + t still saturates. In the subtract case, 510 - 255 stays at 255 and -1 - t stays
    // below 0.
    w.line.offset = static_cast<int16_t>(gain < 0 ? std::clamp<int64_t>(-int64_t(base), -1, 510)
                                                  : std::clamp<int64_t>(base, -256, 255));
    // Taking the absolute value in 64 bits keeps abs(INT32_MIN) from overflowing.
    w.line.scale = static_cast<int16_t>(std::min<int64_t>(std::abs(int64_t(gain)), 255));
    for (int m = 0; m < 256; ++m) {
        const auto u = static_cast<uint32_t>(
            std::clamp<int64_t>(ruleWeight(static_cast<uint8_t>(m), base, shift, gain), 0, 255));
        w.u[static_cast<size_t>(m)] = static_cast<uint8_t>(u);
        // With u = 64: 191 | (64 << 16) = 0x004000BF.
        w.pairs[static_cast<size_t>(m)] = (255 - u) | (u << 16);
    }
    return w;
}

void maskFadeRowTable(uint32_t* d, const uint32_t* p, const uint32_t* q, const uint8_t* m,
                      int32_t n, const MaskWeights& w) {
    for (int32_t i = 0; i < n; ++i) {
        // For green, with P = 0x80, Q = 0x40 and u = 128: 0x4000 × 128 >> 8 = 0x2000, and 0x4000 +
        // 0x2000 gives the green byte 0x60.
        const uint32_t u = w.u[m[i]], P = p[i], Q = q[i];
        // Unsigned wrap-around and logical shifts are part of the result: a negative
        // difference borrows across the packed channels.
        const uint32_t redBlue =
            (Q + (((P & 0x00FF00FFu) - (Q & 0x00FF00FFu)) * u >> 8)) & 0x00FF00FFu;
        const uint32_t green =
            (Q + (((P & 0x0000FF00u) - (Q & 0x0000FF00u)) * u >> 8)) & 0x0000FF00u;
        // The two masks share no bits, so + acts as OR, and the alpha byte is 0.
        d[i] = redBlue + green;
    }
}

namespace {

// Divides by 256, not 255. With u = 255 and both channels 255: (0 + 255 × 255) >> 8 = 254.
uint32_t pairedPixel(uint32_t P, uint32_t Q, uint32_t u) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t pc = (P >> shift) & 0xFF, qc = (Q >> shift) & 0xFF;
        const uint32_t v = std::min<uint32_t>((qc * (255 - u) + pc * u) >> 8, 255);
        out |= v << shift;
    }
    return out;
}

} // namespace

void maskFadeRowPaired(uint32_t* d, const uint32_t* p, const uint32_t* q, const uint8_t* m,
                       int32_t n, const MaskWeights& w) {
    int32_t i = 0;
    // Both pixels of a pair are read before either is written, so d may equal p or q.
    for (; i + 1 < n; i += 2) {
        const uint32_t p0 = p[i], p1 = p[i + 1], q0 = q[i], q1 = q[i + 1];
        const uint32_t u0 = w.u[m[i]], u1 = w.u[m[i + 1]];
        d[i] = pairedPixel(p0, q0, u0);
        d[i + 1] = pairedPixel(p1, q1, u1);
    }
    // An odd n leaves one last pixel, which is done alone.
    if (i < n) d[i] = pairedPixel(p[i], q[i], w.u[m[i]]);
}

} // namespace zelk::gfx
