/*
 * Reads texels under a sampler's addressing. texelAt resolves indices outside the texture;
 * samplePoint and sampleLinear turn 16.16 positions into indices and fetch one or four texels
 * through it.
 */
#include "raster/sampler.h"

namespace zelk::raster {

uint32_t texelAt(const TextureView& t, const Sampler& s, int64_t i, int64_t j) {
    // An empty texture has nothing to read, so every mode gives the border colour.
    if (t.width <= 0 || t.height <= 0) return s.border;
    switch (s.address) {
    case Address::Border:
        if (i < 0 || j < 0 || i >= t.width || j >= t.height) return s.border;
        break;
    case Address::Clamp:
        i = i < 0 ? 0 : i >= t.width ? t.width - 1 : i;
        j = j < 0 ? 0 : j >= t.height ? t.height - 1 : j;
        break;
    case Address::Wrap:
        i %= t.width;
        j %= t.height;
        // % keeps the dividend's sign: with width 4, i = -1 stays -1, then becomes 3.
        if (i < 0) i += t.width;
        if (j < 0) j += t.height;
        break;
    }
    return t.texels[j * t.width + i];
}

uint32_t samplePoint(const TextureView& t, const Sampler& s, int64_t u, int64_t v) {
    u = holdPosition(u);
    v = holdPosition(v);
    // The shift floors, so -0.5 (-32768) selects texel -1.
    return texelAt(t, s, u >> 16, v >> 16);
}

uint32_t bilinear(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fx,
                  uint32_t fy) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t top = ((t00 >> shift) & 0xFF) * (256 - fx) + ((t10 >> shift) & 0xFF) * fx;
        const uint32_t bottom = ((t01 >> shift) & 0xFF) * (256 - fx) + ((t11 >> shift) & 0xFF) * fx;
        // The two weights multiply to 65536; adding 32768 rounds the final shift.
        out |= ((top * (256 - fy) + bottom * fy + 32768) >> 16) << shift;
    }
    return out;
}

uint32_t sampleLinear(const TextureView& t, const Sampler& s, int64_t u, int64_t v) {
    // Subtracting half measures from texel centres: u = 1.75 (114688) gives x = 81920, i = 1 and
    // fx = 64, a quarter of the way toward texel 2.
    const int64_t x = holdPosition(u) - kHalf, y = holdPosition(v) - kHalf;
    const int64_t i = x >> 16, j = y >> 16;
    const auto fx = static_cast<uint32_t>((x >> 8) & 0xFF);
    const auto fy = static_cast<uint32_t>((y >> 8) & 0xFF);
    return bilinear(texelAt(t, s, i, j), texelAt(t, s, i + 1, j), texelAt(t, s, i, j + 1),
                    texelAt(t, s, i + 1, j + 1), fx, fy);
}

} // namespace zelk::raster
