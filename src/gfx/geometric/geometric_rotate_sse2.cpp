#include "gfx/geometric/geometric_rotate_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include <array>
#endif

namespace zelk::gfx {

#if defined(__SSE2__)

namespace {

// For each pair of 4-bit fractions (index fy × 16 + fx), the 16-bit weights of the upper
// neighbours (w00 for P00's four channels, then w10 for P10's) and of the lower ones
// (w01, w11).
struct alignas(16) Weights {
    int16_t upper[8], lower[8];
};

constexpr std::array<Weights, 256> kWeights = [] {
    std::array<Weights, 256> t{};
    for (int fy = 0; fy < 16; ++fy)
        for (int fx = 0; fx < 16; ++fx) {
            Weights& w = t[static_cast<size_t>(fy * 16 + fx)];
            for (int c = 0; c < 4; ++c) {
                w.upper[c] = static_cast<int16_t>((16 - fx) * (16 - fy));
                w.upper[4 + c] = static_cast<int16_t>(fx * (16 - fy));
                w.lower[c] = static_cast<int16_t>((16 - fx) * fy);
                w.lower[4 + c] = static_cast<int16_t>(fx * fy);
            }
        }
    return t;
}();

} // namespace

void rotateRow32Sse2(uint32_t* out, const RotationSource& src, int64_t X, int64_t Y, int64_t stepX,
                     int64_t stepY, int64_t n) {
    const __m128i zero = _mm_setzero_si128();
    for (int64_t i = 0; i < n; ++i, X += stepX, Y += stepY) {
        const int64_t ix = X >> 11, iy = Y >> 11;
        if (ix < 0 || iy < 0 || ix >= src.width - 1 || iy >= src.height - 1) {
            out[i] = rotationSample(src, X, Y);
            continue;
        }
        const Weights& w = kWeights[static_cast<size_t>(((Y >> 3) & 0xF0) | ((X >> 7) & 15))];
        // Each 16-bit product is at most 255 × 256 and every channel's sum of the four
        // stays below 2^16, so 16-bit lanes hold it exactly.
        const __m128i upper = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src.row(iy) + ix)), zero);
        const __m128i lower = _mm_unpacklo_epi8(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src.row(iy + 1) + ix)), zero);
        const __m128i halves = _mm_add_epi16(
            _mm_mullo_epi16(upper, _mm_load_si128(reinterpret_cast<const __m128i*>(w.upper))),
            _mm_mullo_epi16(lower, _mm_load_si128(reinterpret_cast<const __m128i*>(w.lower))));
        const __m128i sum = _mm_srli_epi16(_mm_add_epi16(halves, _mm_srli_si128(halves, 8)), 8);
        out[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum))) & 0x00FFFFFFu;
    }
}

#else

void rotateRow32Sse2(uint32_t* out, const RotationSource& src, int64_t X, int64_t Y, int64_t stepX,
                     int64_t stepY, int64_t n) {
    rotateRow32(out, src, X, Y, stepX, stepY, n);
}

#endif

} // namespace zelk::gfx
