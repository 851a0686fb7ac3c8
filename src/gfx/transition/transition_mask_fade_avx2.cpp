#include "gfx/copy/pixel_rows.h"
#include "gfx/transition/transition_mask_fade_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZELK_AVX2 __attribute__((target("avx2")))
#endif

// The table form of the masked cross-fade with AVX2: the arithmetic of the SSE2 form
// (transition_mask_fade_sse2.cpp) on eight pixels at a time, with a true 32-bit
// multiply for red and blue.

namespace zelk::gfx {

#if defined(ZELK_AVX2)
namespace {

// The weights u of sixteen mask bytes as 32-bit lanes: bytes 0-7 in lo, 8-15 in hi.
template <bool Subtract>
ZELK_AVX2 inline void lineWeights(__m128i m, const MaskLine& line, __m256i& lo, __m256i& hi) {
    const __m256i t =
        _mm256_cvtepu8_epi16(_mm_add_epi8(m, _mm_set1_epi8(static_cast<char>(line.shift))));
    const __m256i offset = _mm256_set1_epi16(line.offset);
    __m256i v = Subtract ? _mm256_sub_epi16(offset, t) : _mm256_add_epi16(offset, t);
    v = _mm256_min_epi16(_mm256_max_epi16(v, _mm256_setzero_si256()), _mm256_set1_epi16(255));
    const __m256i u = _mm256_min_epu16(_mm256_mullo_epi16(v, _mm256_set1_epi16(line.scale)),
                                       _mm256_set1_epi16(255));
    lo = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(u));
    hi = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(u, 1));
}

ZELK_AVX2 inline __m256i pixels(const uint32_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// Eight pixels; u holds each pixel's weight in its 32-bit lane (the upper 16 bits 0).
ZELK_AVX2 inline __m256i tableEight(__m256i P, __m256i Q, __m256i u) {
    const __m256i redBlue = _mm256_set1_epi32(0x00FF00FF), green = _mm256_set1_epi32(0x0000FF00);
    const __m256i x = _mm256_sub_epi32(_mm256_and_si256(P, redBlue), _mm256_and_si256(Q, redBlue));
    const __m256i rb = _mm256_and_si256(
        _mm256_add_epi32(Q, _mm256_srli_epi32(_mm256_mullo_epi32(x, u), 8)), redBlue);
    const __m256i g8 = _mm256_sub_epi16(_mm256_srli_epi16(P, 8), _mm256_srli_epi16(Q, 8));
    const __m256i g = _mm256_and_si256(_mm256_add_epi16(Q, _mm256_mullo_epi16(g8, u)), green);
    return _mm256_or_si256(rb, g);
}

template <bool Subtract>
ZELK_AVX2 int32_t tableRows(uint32_t* d, const uint32_t* p, const uint32_t* q, const uint8_t* m,
                            int32_t n, const MaskLine& line) {
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i lo, hi;
        lineWeights<Subtract>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i)), line, lo,
                              hi);
        // Both groups are read before either is written (d may be p or q).
        const __m256i first = tableEight(pixels(p + i), pixels(q + i), lo);
        const __m256i second = tableEight(pixels(p + i + 8), pixels(q + i + 8), hi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 8), second);
    }
    return i;
}

} // namespace

void maskFadeRowTableAvx2(uint32_t* d, const uint32_t* p, const uint32_t* q, const uint8_t* m,
                          int32_t n, const MaskWeights& w) {
    if (!rows::avx2::available()) {
        maskFadeRowTableSse2(d, p, q, m, n, w);
        return;
    }
    const int32_t done = w.line.subtract ? tableRows<true>(d, p, q, m, n, w.line)
                                         : tableRows<false>(d, p, q, m, n, w.line);
    maskFadeRowTable(d + done, p + done, q + done, m + done, n - done, w);
}

#else

void maskFadeRowTableAvx2(uint32_t* d, const uint32_t* p, const uint32_t* q, const uint8_t* m,
                          int32_t n, const MaskWeights& w) {
    maskFadeRowTable(d, p, q, m, n, w);
}

#endif

} // namespace zelk::gfx
