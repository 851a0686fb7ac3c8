#include "gfx/transition/transition_mask_fade_rows.h"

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

namespace {

// The weights u of sixteen mask bytes as 16-bit lanes: mask bytes 0-7 in lo, 8-15 in hi.
template <bool Subtract>
inline void lineWeights(__m128i m, const MaskLine& line, __m128i& lo, __m128i& hi) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = _mm_add_epi8(m, _mm_set1_epi8(static_cast<char>(line.shift)));
    const __m128i offset = _mm_set1_epi16(line.offset), scale = _mm_set1_epi16(line.scale);
    const __m128i top = _mm_set1_epi16(255), lift = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
    auto weigh = [&](__m128i t16) {
        __m128i v = Subtract ? _mm_sub_epi16(offset, t16) : _mm_add_epi16(offset, t16);
        v = _mm_min_epi16(_mm_max_epi16(v, zero), top);
        // min(scale × v, 255) on unsigned lanes: saturate at 0xFFFF after adding 0xFF00.
        return _mm_subs_epu16(_mm_adds_epu16(_mm_mullo_epi16(v, scale), lift), lift);
    };
    lo = weigh(_mm_unpacklo_epi8(t, zero));
    hi = weigh(_mm_unpackhi_epi8(t, zero));
}

// Four pixels of the table form; uu holds each pixel's weight in both 16-bit halves.
// Red and blue: the packed difference times u, modulo 2^32, from 16-bit multiplies of
// its halves.  Green: only bits 8-15 of Q + (difference × u) are kept, so 16-bit
// arithmetic on the green bytes gives them.
inline __m128i tableFour(__m128i P, __m128i Q, __m128i uu) {
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF), green = _mm_set1_epi32(0x0000FF00);
    const __m128i x = _mm_sub_epi32(_mm_and_si128(P, redBlue), _mm_and_si128(Q, redBlue));
    const __m128i product =
        _mm_add_epi32(_mm_mullo_epi16(x, uu), _mm_slli_epi32(_mm_mulhi_epu16(x, uu), 16));
    const __m128i rb = _mm_and_si128(_mm_add_epi32(Q, _mm_srli_epi32(product, 8)), redBlue);
    const __m128i g8 = _mm_sub_epi16(_mm_srli_epi16(P, 8), _mm_srli_epi16(Q, 8));
    const __m128i g = _mm_and_si128(_mm_add_epi16(Q, _mm_mullo_epi16(g8, uu)), green);
    return _mm_or_si128(rb, g);
}

template <bool Subtract>
int32_t tableRows(uint32_t* d, const uint32_t* p, const uint32_t* q, const uint8_t* m, int32_t n,
                  const MaskLine& line) {
    auto pixels = [](const uint32_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i lo, hi;
        lineWeights<Subtract>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i)), line, lo,
                              hi);
        const __m128i weights[4] = {_mm_unpacklo_epi16(lo, lo), _mm_unpackhi_epi16(lo, lo),
                                    _mm_unpacklo_epi16(hi, hi), _mm_unpackhi_epi16(hi, hi)};
        // All sixteen pixels are read before any is written (d may be p or q).
        __m128i out[4];
        for (int k = 0; k < 4; ++k)
            out[k] = tableFour(pixels(p + i + 4 * k), pixels(q + i + 4 * k), weights[k]);
        for (int k = 0; k < 4; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4 * k), out[k]);
    }
    return i;
}

} // namespace

void maskFadeRowTableSse2(uint32_t* d, const uint32_t* p, const uint32_t* q, const uint8_t* m,
                          int32_t n, const MaskWeights& w) {
    const int32_t done = w.line.subtract ? tableRows<true>(d, p, q, m, n, w.line)
                                         : tableRows<false>(d, p, q, m, n, w.line);
    maskFadeRowTable(d + done, p + done, q + done, m + done, n - done, w);
}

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

void maskFadeRowTableSse2(uint32_t* d, const uint32_t* p, const uint32_t* q, const uint8_t* m,
                          int32_t n, const MaskWeights& w) {
    maskFadeRowTable(d, p, q, m, n, w);
}

void maskFadeRowPairedSse2(uint32_t* d, const uint32_t* p, const uint32_t* q, const uint8_t* m,
                           int32_t n, const MaskWeights& w) {
    maskFadeRowPaired(d, p, q, m, n, w);
}

#endif

} // namespace zelk::gfx
