#include "gfx/copy/pixel_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZELK_AVX512 __attribute__((target("avx512f,avx512bw")))
#endif

// AVX-512 forms of the row kernels: the arithmetic of the SSE2 and AVX2 forms on sixteen
// pixels at a time, with mask registers in place of byte selects.  The last group of a
// row is loaded and stored under a mask, so a form does the whole row; masked-off
// pixels are neither read nor written.  Compiled for AVX-512 F and BW whatever the
// build's flags and used only when the processor reports both.

namespace zelk::gfx::rows::avx512 {

#if defined(ZELK_AVX512)
namespace {

// The pixels n - i of a last, partial group (1 to 15).
ZELK_AVX512 inline __mmask16 firstLanes(int32_t count) {
    return static_cast<__mmask16>((1u << count) - 1);
}
ZELK_AVX512 inline __m512i load(const uint32_t* p) {
    return _mm512_loadu_si512(p);
}
ZELK_AVX512 inline void store(uint32_t* p, __m512i v) {
    _mm512_storeu_si512(p, v);
}
ZELK_AVX512 inline __m512i load(__mmask16 k, const uint32_t* p) {
    return _mm512_maskz_loadu_epi32(k, p);
}
ZELK_AVX512 inline void store(__mmask16 k, uint32_t* p, __m512i v) {
    _mm512_mask_storeu_epi32(p, k, v);
}
ZELK_AVX512 inline __m512i zero() {
    return _mm512_setzero_si512();
}
ZELK_AVX512 inline __m512i div255(__m512i x) {
    return _mm512_srli_epi16(_mm512_mulhi_epu16(x, _mm512_set1_epi16(static_cast<int16_t>(0x8081))),
                             7);
}
ZELK_AVX512 inline __m512i broadcastAlpha(__m512i lanes) {
    return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(lanes, 0xFF), 0xFF);
}
// v with the alpha byte (the top byte of each pixel) of d.  A byte blend, not
// _mm512_ternarylogic_epi32(alphaMask, d, v, 0xCA) under a pixel mask: clang 14 folds
// that pair into one masked vpternlogd whose operands it reorders wrongly (the result
// kept d's colour), which the tests of the fast forms caught in a clang build.
ZELK_AVX512 inline __m512i keepAlphaOf(__m512i d, __m512i v) {
    return _mm512_mask_blend_epi8(0x8888888888888888u, v, d);
}
// The pixels whose colour (without alpha) differs from key.
ZELK_AVX512 inline __mmask16 colourIsNot(__m512i v, uint32_t key) {
    return _mm512_cmpneq_epi32_mask(_mm512_and_si512(v, _mm512_set1_epi32(0x00FFFFFF)),
                                    _mm512_set1_epi32(static_cast<int>(key)));
}

// Sixteen pixels of each kernel: the new destination pixels from source s (and a, b) and
// old destination d.  Whole groups are loaded and stored plainly, the last partial
// group under a mask (a masked access of a whole group is slower on some processors).

ZELK_AVX512 inline __m512i alphaOverGroup(__m512i s, __m512i d) {
    // The arithmetic of the SSE2 form (see pixel_rows_sse2.cpp): q = floor(a * |s - d| /
    // 255) from one high multiply of |s - d| * 257 by (a << 8) | 1.  The factor's bytes
    // are gathered with one byte shuffle from (s & 0xFF000000) | 0x00010000.
    const __m512i alphaMask = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    const __m512i pickLo = _mm512_maskz_broadcast_i32x4(
        0xFFFF, _mm_setr_epi8(2, 3, 2, 3, 2, 3, 2, 3, 6, 7, 6, 7, 6, 7, 6, 7));
    const __m512i pickHi = _mm512_maskz_broadcast_i32x4(
        0xFFFF, _mm_setr_epi8(10, 11, 10, 11, 10, 11, 10, 11, 14, 15, 14, 15, 14, 15, 14, 15));
    const __m512i up = _mm512_subs_epu8(s, d), down = _mm512_subs_epu8(d, s);
    const __m512i diff = _mm512_or_si512(up, down);
    // (s & alphaMask) | 0x00010000, as one three-input logic operation.
    const __m512i factor =
        _mm512_ternarylogic_epi32(s, alphaMask, _mm512_set1_epi32(0x00010000), 0xEA);
    const __m512i qLo = _mm512_srli_epi16(
        _mm512_mulhi_epu16(_mm512_unpacklo_epi8(diff, diff), _mm512_shuffle_epi8(factor, pickLo)),
        8);
    const __m512i qHi = _mm512_srli_epi16(
        _mm512_mulhi_epu16(_mm512_unpackhi_epi8(diff, diff), _mm512_shuffle_epi8(factor, pickHi)),
        8);
    const __m512i q = _mm512_packus_epi16(qLo, qHi);
    const __mmask64 falling = _mm512_cmpeq_epi8_mask(up, zero());
    const __m512i mixed = _mm512_mask_sub_epi8(_mm512_add_epi8(d, q), falling, d, q);
    return _mm512_mask_or_epi32(mixed, _mm512_test_epi32_mask(s, alphaMask), mixed, alphaMask);
}

ZELK_AVX512 inline __m512i fadeAlphaGroup(__m512i u, __m512i d, int32_t weight) {
    const __m512i w = _mm512_set1_epi16(static_cast<int16_t>(weight));
    const __m512i full = _mm512_set1_epi16(255);
    const __m512i uLo = _mm512_unpacklo_epi8(u, zero()), uHi = _mm512_unpackhi_epi8(u, zero());
    const __m512i dLo = _mm512_unpacklo_epi8(d, zero()), dHi = _mm512_unpackhi_epi8(d, zero());
    const __m512i aLo = div255(_mm512_mullo_epi16(broadcastAlpha(uLo), w));
    const __m512i aHi = div255(_mm512_mullo_epi16(broadcastAlpha(uHi), w));
    const __m512i lo = div255(_mm512_add_epi16(
        _mm512_mullo_epi16(uLo, aLo), _mm512_mullo_epi16(dLo, _mm512_sub_epi16(full, aLo))));
    const __m512i hi = div255(_mm512_add_epi16(
        _mm512_mullo_epi16(uHi, aHi), _mm512_mullo_epi16(dHi, _mm512_sub_epi16(full, aHi))));
    const __m512i scaled = _mm512_packus_epi16(aLo, aHi); // the scaled alpha in every byte
    const __mmask16 draw = colourIsNot(u, 0x0000FF) & _mm512_test_epi32_mask(scaled, scaled);
    // The blend where drawn, then d's alpha byte everywhere.
    return keepAlphaOf(d, _mm512_mask_mov_epi32(d, draw, _mm512_packus_epi16(lo, hi)));
}

ZELK_AVX512 inline __m512i blendKeepGroup(__m512i c, __m512i d) {
    const __m512i full = _mm512_set1_epi16(255);
    const __m512i alphaMask = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    const __m512i cLo = _mm512_unpacklo_epi8(c, zero()), cHi = _mm512_unpackhi_epi8(c, zero());
    const __m512i dLo = _mm512_unpacklo_epi8(d, zero()), dHi = _mm512_unpackhi_epi8(d, zero());
    const __m512i aLo = broadcastAlpha(cLo), aHi = broadcastAlpha(cHi);
    const __m512i lo = div255(_mm512_add_epi16(
        _mm512_mullo_epi16(cLo, aLo), _mm512_mullo_epi16(dLo, _mm512_sub_epi16(full, aLo))));
    const __m512i hi = div255(_mm512_add_epi16(
        _mm512_mullo_epi16(cHi, aHi), _mm512_mullo_epi16(dHi, _mm512_sub_epi16(full, aHi))));
    // The blend, d where the source alpha is 0, and d's alpha byte everywhere.
    return keepAlphaOf(
        d, _mm512_mask_mov_epi32(d, _mm512_test_epi32_mask(c, alphaMask), _mm512_packus_epi16(lo, hi)));
}

} // namespace

bool available() {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

ZELK_AVX512 int32_t alphaOverOpaque(uint32_t* dst, const uint32_t* src, int32_t n) {
    // Sixteen wholly transparent or wholly opaque pixels skip the arithmetic; after eight
    // groups in a row that fail the test only every sixteenth is tested (see the SSE2
    // form).
    const __m512i alphaMask = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    const __m512i colour = _mm512_set1_epi32(0x00FFFFFF), ones = _mm512_set1_epi32(-1);
    int32_t i = 0, wait = 0, misses = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i s = load(src + i);
        if (wait == 0) {
            if (_mm512_test_epi32_mask(s, alphaMask) == 0) {
                misses = 0;
                continue;
            }
            if (_mm512_cmpeq_epi32_mask(_mm512_or_si512(s, colour), ones) == 0xFFFF) {
                store(dst + i, s);
                misses = 0;
                continue;
            }
            wait = ++misses >= 8 ? 15 : 0;
        } else {
            --wait;
        }
        store(dst + i, alphaOverGroup(s, load(dst + i)));
    }
    if (i < n) {
        const __mmask16 k = firstLanes(n - i);
        store(k, dst + i, alphaOverGroup(load(k, src + i), load(k, dst + i)));
    }
    return n;
}

ZELK_AVX512 int32_t fadeAlpha(uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight) {
    if (weight > 255) return 0; // a scaled alpha of 256 is left to the scalar form
    int32_t i = 0;
    for (; i + 16 <= n; i += 16)
        store(dst + i, fadeAlphaGroup(load(src + i), load(dst + i), weight));
    if (i < n) {
        const __mmask16 k = firstLanes(n - i);
        store(k, dst + i, fadeAlphaGroup(load(k, src + i), load(k, dst + i), weight));
    }
    return n;
}

ZELK_AVX512 int32_t blendKeep(uint32_t* dst, const uint32_t* src, int32_t n) {
    int32_t i = 0;
    for (; i + 16 <= n; i += 16)
        store(dst + i, blendKeepGroup(load(src + i), load(dst + i)));
    if (i < n) {
        const __mmask16 k = firstLanes(n - i);
        store(k, dst + i, blendKeepGroup(load(k, src + i), load(k, dst + i)));
    }
    return n;
}

#else

bool available() {
    return false;
}
int32_t alphaOverOpaque(uint32_t*, const uint32_t*, int32_t) {
    return 0;
}
int32_t fadeAlpha(uint32_t*, const uint32_t*, int32_t, int32_t) {
    return 0;
}
int32_t blendKeep(uint32_t*, const uint32_t*, int32_t) {
    return 0;
}

#endif

} // namespace zelk::gfx::rows::avx512
