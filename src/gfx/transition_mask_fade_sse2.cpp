#include "gfx/transition_mask_fade_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelk::gfx {

#if defined(__SSE2__)

namespace {

// Blends the pixels held in the low 64 bits of p and q (two pixels, or one in the low
// 32 bits) with the weight pairs w0 and w1: the bytes of q and p are interleaved into
// 16-bit (q, p) pairs so that one multiply-add per pixel forms q × (255 - u) + p × u
// for all four channels.
inline __m128i blendTwo(__m128i p, __m128i q, uint32_t w0, uint32_t w1) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i qp = _mm_unpacklo_epi8(q, p);
    __m128i first =
        _mm_madd_epi16(_mm_unpacklo_epi8(qp, zero), _mm_set1_epi32(static_cast<int32_t>(w0)));
    __m128i second =
        _mm_madd_epi16(_mm_unpackhi_epi8(qp, zero), _mm_set1_epi32(static_cast<int32_t>(w1)));
    first = _mm_srli_epi32(first, 8);
    second = _mm_srli_epi32(second, 8);
    const __m128i words = _mm_packs_epi32(first, second);
    return _mm_packus_epi16(words, words);
}

} // namespace

void maskFadeRowPairedSse2(uint32_t* d, const uint32_t* p, const uint32_t* q, const uint8_t* m,
                           int32_t n, const MaskWeights& w) {
    int32_t i = 0;
    for (; i + 1 < n; i += 2) {
        const __m128i pp = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
        const __m128i qq = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q + i));
        const __m128i out = blendTwo(pp, qq, w.pairs[m[i]], w.pairs[m[i + 1]]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + i), out);
    }
    if (i < n) {
        const __m128i pp = _mm_cvtsi32_si128(static_cast<int32_t>(p[i]));
        const __m128i qq = _mm_cvtsi32_si128(static_cast<int32_t>(q[i]));
        const __m128i out = blendTwo(pp, qq, w.pairs[m[i]], 0);
        d[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(out));
    }
}

#else

void maskFadeRowPairedSse2(uint32_t* d, const uint32_t* p, const uint32_t* q, const uint8_t* m,
                           int32_t n, const MaskWeights& w) {
    maskFadeRowPaired(d, p, q, m, n, w);
}

#endif

} // namespace zelk::gfx
