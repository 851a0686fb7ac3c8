/*
 * Each kernel walks the row in whole groups of eight (alphaOverOpaque first in pairs of groups)
 * and returns the number of pixels it wrote, leaving the rest to the dispatcher's scalar call.
 * Channels are widened to 16-bit lanes by unpacking against zero, multiplied, and narrowed back
 * with a saturating pack. Pixels that a rule skips are put back from the loaded destination with a
 * bytewise select, so every store writes a whole group. Off x86 every function is a stub returning
 * 0 or false.
 */
#include "gfx/copy/pixel_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZELK_AVX2 __attribute__((target("avx2")))
#endif

// AVX2 forms of the row kernels: the SSE2 arithmetic (see pixel_rows_sse2.cpp) on
// eight pixels at a time.  Compiled for AVX2 whatever the
// build's flags and used only when the processor reports AVX2.  The 256-bit unpack
// and pack instructions work within each 128-bit half, and pack undoes unpack there,
// so the pixel order is kept.

namespace zelk::gfx::rows::avx2 {

#if defined(ZELK_AVX2)
namespace {

ZELK_AVX2 inline __m256i load(const uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
ZELK_AVX2 inline void store(uint32_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
ZELK_AVX2 inline __m256i zero() {
    return _mm256_setzero_si256();
}

// mask ? a : b, bytewise.
ZELK_AVX2 inline __m256i select(__m256i mask, __m256i a, __m256i b) {
    // blendv takes a byte from its second operand where the mask byte's top bit is set, hence the
    // swapped order; the masks used here are all-ones or all-zero per byte.
    return _mm256_blendv_epi8(b, a, mask);
}

ZELK_AVX2 inline __m256i div255(__m256i x) {
    // A multiply-high by 0x8081 then a shift by 7 divides by 255 rounding down for these inputs,
    // at most 255 * 255: 255 gives 1, 254 gives 0, 65025 gives 255.
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<int16_t>(0x8081))),
                             7);
}

ZELK_AVX2 inline __m256i broadcastAlpha(__m256i lanes) {
    // Copies each pixel's alpha lane to all four of its 16-bit lanes, so one multiply scales every
    // channel of that pixel by its own alpha.
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lanes, 0xFF), 0xFF);
}

ZELK_AVX2 inline __m256i colourIs(__m256i v, uint32_t key) {
    return _mm256_cmpeq_epi32(_mm256_and_si256(v, _mm256_set1_epi32(0x00FFFFFF)),
                              _mm256_set1_epi32(static_cast<int>(key)));
}

// A weighted channel average with weights summing to 256, so the sum stays within 16 bits and >> 8
// brings it back to 0-255; e.g. a = 200, b = 100, weight 64: (200 * 192 + 100 * 64) >> 8 = 175.
ZELK_AVX2 inline __m256i mix256(__m256i a, __m256i b, __m256i wa, __m256i wb) {
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero()), wa),
                                  _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero()), wb));
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero()), wa),
                                  _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero()), wb));
    return _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8));
}

} // namespace

bool available() {
    return __builtin_cpu_supports("avx2");
}

ZELK_AVX2 int32_t opaque(uint32_t* dst, const uint32_t* src, int32_t n) {
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t i = 0;
    // Stops before a partial group; the scalar form does the last n % 8 pixels.
    for (; i + 8 <= n; i += 8)
        store(dst + i, _mm256_or_si256(load(src + i), alpha));
    return i;
}

ZELK_AVX2 int32_t keyGreen(uint32_t* dst, const uint32_t* src, int32_t n) {
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = load(src + i), d = load(dst + i);
        // Pure-green source pixels put back the loaded destination, so the store can write all
        // eight.
        store(dst + i, select(colourIs(s, 0x00FF00), d, s));
    }
    return i;
}

ZELK_AVX2 inline __m256i alphaOverEight(__m256i s, __m256i d) {
    // The arithmetic of the SSE2 form (see pixel_rows_sse2.cpp): q = floor(a * |s - d| /
    // 255) from one high multiply of |s - d| * 257 by (a << 8) | 1.  The factor's bytes
    // are gathered with one byte shuffle from (s & 0xFF000000) | 0x00010000.
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i one = _mm256_set1_epi32(0x00010000);
    const __m256i pickLo =
        _mm256_broadcastsi128_si256(_mm_setr_epi8(2, 3, 2, 3, 2, 3, 2, 3, 6, 7, 6, 7, 6, 7, 6, 7));
    const __m256i pickHi = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(10, 11, 10, 11, 10, 11, 10, 11, 14, 15, 14, 15, 14, 15, 14, 15));
    const __m256i up = _mm256_subs_epu8(s, d), down = _mm256_subs_epu8(d, s);
    // Saturating subtractions leave 0 in one of up and down, so their OR is |s - d| per byte.
    const __m256i diff = _mm256_or_si256(up, down);
    const __m256i factor = _mm256_or_si256(_mm256_and_si256(s, alphaMask), one);
    // Worked through: a = 128 and |s - d| = 100 give 25700 * 32769 >> 24 = 50 = floor(12800 /
    // 255); a = 255 gives exactly 100.
    const __m256i qLo = _mm256_srli_epi16(
        _mm256_mulhi_epu16(_mm256_unpacklo_epi8(diff, diff), _mm256_shuffle_epi8(factor, pickLo)),
        8);
    const __m256i qHi = _mm256_srli_epi16(
        _mm256_mulhi_epu16(_mm256_unpackhi_epi8(diff, diff), _mm256_shuffle_epi8(factor, pickHi)),
        8);
    const __m256i q = _mm256_packus_epi16(qLo, qHi);
    const __m256i falling = _mm256_cmpeq_epi8(up, zero()); // s <= d: step down
    const __m256i mixed =
        _mm256_add_epi8(d, _mm256_sub_epi8(_mm256_xor_si256(q, falling), falling));
    // A source alpha of 0 makes q 0 in every byte, leaving d whole; any other alpha forces the
    // alpha byte to 0xFF.
    const __m256i opaque = _mm256_andnot_si256(_mm256_cmpeq_epi8(s, zero()), alphaMask);
    return _mm256_or_si256(mixed, opaque);
}

ZELK_AVX2 int32_t alphaOverOpaque(uint32_t* dst, const uint32_t* src, int32_t n) {
    // Sixteen wholly transparent or wholly opaque pixels skip the arithmetic; after eight
    // groups in a row that fail the test only every sixteenth is tested (see the SSE2
    // form).
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t i = 0, wait = 0, misses = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i s0 = load(src + i), s1 = load(src + i + 8);
        if (wait == 0) {
            // No alpha bit is set in any of the sixteen pixels: all are transparent, and the
            // destination stays.
            if (_mm256_testz_si256(_mm256_or_si256(s0, s1), alphaMask)) {
                misses = 0;
                continue;
            }
            // Every alpha bit is set in all sixteen pixels: all are opaque, the arithmetic would
            // give s itself, so s is stored.
            if (_mm256_testc_si256(_mm256_and_si256(s0, s1), alphaMask)) {
                store(dst + i, s0);
                store(dst + i + 8, s1);
                misses = 0;
                continue;
            }
            // Waiting groups do not reset misses, so after eight misses in a row each further miss
            // starts another 15-group wait; only every sixteenth group is tested until a test
            // succeeds.
            wait = ++misses >= 8 ? 15 : 0;
        } else {
            --wait;
        }
        const __m256i a = alphaOverEight(s0, load(dst + i));
        const __m256i b = alphaOverEight(s1, load(dst + i + 8));
        store(dst + i, a);
        store(dst + i + 8, b);
    }
    for (; i + 8 <= n; i += 8)
        store(dst + i, alphaOverEight(load(src + i), load(dst + i)));
    return i;
}

ZELK_AVX2 int32_t fadeKeyed(uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight) {
    const __m256i wu = _mm256_set1_epi16(static_cast<int16_t>(weight));
    const __m256i wd = _mm256_set1_epi16(static_cast<int16_t>(256 - weight));
    const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i u = load(src + i), d = load(dst + i);
        // Masked to the colour bytes, so mixed pixels get alpha 0; pure-blue source pixels keep d.
        __m256i mixed = _mm256_and_si256(mix256(d, u, wd, wu), rgb);
        store(dst + i, select(colourIs(u, 0x0000FF), d, mixed));
    }
    return i;
}

ZELK_AVX2 int32_t fadeTwo(uint32_t* dst, const uint32_t* a, const uint32_t* b, int32_t n,
                          int32_t weight, bool mixAlpha) {
    const __m256i wb = _mm256_set1_epi16(static_cast<int16_t>(weight));
    const __m256i wa = _mm256_set1_epi16(static_cast<int16_t>(256 - weight));
    const __m256i keep = _mm256_set1_epi32(mixAlpha ? -1 : 0x00FFFFFF);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        store(dst + i, _mm256_and_si256(mix256(load(a + i), load(b + i), wa, wb), keep));
    return i;
}

ZELK_AVX2 int32_t fadeAlpha(uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight) {
    if (weight > 255) return 0; // a scaled alpha of 256 is left to the scalar form
    const __m256i w = _mm256_set1_epi16(static_cast<int16_t>(weight));
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i u = load(src + i), d = load(dst + i);
        __m256i uLo = _mm256_unpacklo_epi8(u, zero()), uHi = _mm256_unpackhi_epi8(u, zero());
        __m256i dLo = _mm256_unpacklo_epi8(d, zero()), dHi = _mm256_unpackhi_epi8(d, zero());
        // The scaled alpha floor(a * weight / 255) sits in all four lanes; e.g. alpha 200 and
        // weight 128 give 100.
        __m256i aLo = div255(_mm256_mullo_epi16(broadcastAlpha(uLo), w));
        __m256i aHi = div255(_mm256_mullo_epi16(broadcastAlpha(uHi), w));
        __m256i lo = div255(_mm256_add_epi16(_mm256_mullo_epi16(uLo, aLo),
                                             _mm256_mullo_epi16(dLo, _mm256_sub_epi16(full, aLo))));
        __m256i hi = div255(_mm256_add_epi16(_mm256_mullo_epi16(uHi, aHi),
                                             _mm256_mullo_epi16(dHi, _mm256_sub_epi16(full, aHi))));
        // The colour bytes come from the blend, the alpha byte from d.
        __m256i mixed = select(alphaMask, d, _mm256_packus_epi16(lo, hi));
        __m256i scaled = _mm256_packus_epi16(aLo, aHi);
        // The pack repeats the scaled alpha in all four bytes, so a whole pixel equals zero
        // exactly when the scaled alpha is 0.
        __m256i skip = _mm256_or_si256(colourIs(u, 0x0000FF), _mm256_cmpeq_epi32(scaled, zero()));
        store(dst + i, select(skip, d, mixed));
    }
    return i;
}

ZELK_AVX2 int32_t blendKeep(uint32_t* dst, const uint32_t* src, int32_t n) {
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i c = load(src + i), d = load(dst + i);
        __m256i cLo = _mm256_unpacklo_epi8(c, zero()), cHi = _mm256_unpackhi_epi8(c, zero());
        __m256i dLo = _mm256_unpacklo_epi8(d, zero()), dHi = _mm256_unpackhi_epi8(d, zero());
        __m256i aLo = broadcastAlpha(cLo), aHi = broadcastAlpha(cHi);
        __m256i lo = div255(_mm256_add_epi16(_mm256_mullo_epi16(cLo, aLo),
                                             _mm256_mullo_epi16(dLo, _mm256_sub_epi16(full, aLo))));
        __m256i hi = div255(_mm256_add_epi16(_mm256_mullo_epi16(cHi, aHi),
                                             _mm256_mullo_epi16(dHi, _mm256_sub_epi16(full, aHi))));
        __m256i mixed = select(alphaMask, d, _mm256_packus_epi16(lo, hi));
        // A source alpha of 0 puts back d; alpha 255 gives c's colour, since (c * 255 + d * 0) /
        // 255 = c.
        __m256i clear = _mm256_cmpeq_epi32(_mm256_and_si256(c, alphaMask), zero());
        store(dst + i, select(clear, d, mixed));
    }
    return i;
}

#else

// Each stub reports zero pixels done, so a dispatcher that reaches it leaves the whole row to the
// scalar form.
bool available() {
    return false;
}
int32_t opaque(uint32_t*, const uint32_t*, int32_t) {
    return 0;
}
int32_t keyGreen(uint32_t*, const uint32_t*, int32_t) {
    return 0;
}
int32_t alphaOverOpaque(uint32_t*, const uint32_t*, int32_t) {
    return 0;
}
int32_t fadeKeyed(uint32_t*, const uint32_t*, int32_t, int32_t) {
    return 0;
}
int32_t fadeTwo(uint32_t*, const uint32_t*, const uint32_t*, int32_t, int32_t, bool) {
    return 0;
}
int32_t fadeAlpha(uint32_t*, const uint32_t*, int32_t, int32_t) {
    return 0;
}
int32_t blendKeep(uint32_t*, const uint32_t*, int32_t) {
    return 0;
}

#endif

} // namespace zelk::gfx::rows::avx2
