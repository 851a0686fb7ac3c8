#include "gfx/copy/pixel_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// SSE2 forms of the row kernels, four pixels at a time.  Channels are widened to
// 16-bit lanes; every product and sum stays within 16 bits so that the unsigned
// arithmetic is exact, and x / 255 (truncating) is (x * 0x8081) >> 23, exact for every
// 16-bit x.

namespace zelk::gfx::rows::sse2 {

#if defined(__SSE2__)
namespace {

inline __m128i load(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline __m128i zero() {
    return _mm_setzero_si128();
}

// mask ? a : b, bytewise.
inline __m128i select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

inline __m128i div255(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<int16_t>(0x8081))), 7);
}

// Each pixel's alpha in all four of its 16-bit lanes.
inline __m128i broadcastAlpha(__m128i lanes) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0xFF), 0xFF);
}

// All-ones in the pixels whose colour (without alpha) equals key.
inline __m128i colourIs(__m128i v, uint32_t key) {
    return _mm_cmpeq_epi32(_mm_and_si128(v, _mm_set1_epi32(0x00FFFFFF)),
                           _mm_set1_epi32(static_cast<int>(key)));
}

// (a * wa + b * wb) >> 8 per channel of four pixels, wa + wb = 256.
inline __m128i mix256(__m128i a, __m128i b, __m128i wa, __m128i wb) {
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero()), wa),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero()), wb));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero()), wa),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero()), wb));
    return _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
}

} // namespace

int32_t opaque(uint32_t* dst, const uint32_t* src, int32_t n) {
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        store(dst + i, _mm_or_si128(load(src + i), alpha));
    return i;
}

int32_t keyGreen(uint32_t* dst, const uint32_t* src, int32_t n) {
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i s = load(src + i), d = load(dst + i);
        store(dst + i, select(colourIs(s, 0x00FF00), d, s));
    }
    return i;
}

namespace {

// Four pixels of alphaOverOpaque.  Written for the two-operand SSE2 encoding: the
// shuffles that build the factor take a separate source, so few register copies are
// needed.
inline __m128i alphaOverFour(__m128i s, __m128i d) {
    const __m128i up = _mm_subs_epu8(s, d), down = _mm_subs_epu8(d, s);
    const __m128i diff = _mm_or_si128(up, down);
    // (a << 8) | 1 in both 16-bit halves of each pixel, then in all four lanes of it.
    __m128i factor = _mm_shufflelo_epi16(_mm_shufflehi_epi16(s, 0xF5), 0xF5);
    factor = _mm_or_si128(_mm_and_si128(factor, _mm_set1_epi32(static_cast<int>(0xFF00FF00u))),
                          _mm_set1_epi16(1));
    const __m128i qLo = _mm_srli_epi16(
        _mm_mulhi_epu16(_mm_unpacklo_epi8(diff, diff), _mm_shuffle_epi32(factor, 0x50)), 8);
    const __m128i qHi = _mm_srli_epi16(
        _mm_mulhi_epu16(_mm_unpackhi_epi8(diff, diff), _mm_shuffle_epi32(factor, 0xFA)), 8);
    const __m128i q = _mm_packus_epi16(qLo, qHi);
    const __m128i falling = _mm_cmpeq_epi8(up, zero()); // s <= d: step down
    const __m128i mixed = _mm_add_epi8(d, _mm_sub_epi8(_mm_xor_si128(q, falling), falling));
    const __m128i opaque =
        _mm_andnot_si128(_mm_cmpeq_epi8(s, zero()), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    return _mm_or_si128(mixed, opaque);
}

} // namespace

int32_t alphaOverOpaque(uint32_t* dst, const uint32_t* src, int32_t n) {
    // Each channel moves from d toward s by q = trunc(a * |s - d| / 255), which never
    // passes s, so byte arithmetic with wrap-around is exact.  q comes from one 16-bit
    // high multiply: with |s - d| in both bytes of a lane (that is |s - d| * 257) and
    // (a << 8) | 1 as the other factor, the high half shifted right by 8 is
    // floor(a * |s - d| / 255) for every pair of bytes.  Alpha 0 gives q = 0 in every
    // byte, alpha included, which leaves the pixel as it was; any other alpha sets the
    // alpha byte to 0xFF.
    //
    // Eight wholly transparent pixels (a sprite's surroundings) leave the destination and
    // eight wholly opaque ones (its inside) are copied, without the arithmetic.  After
    // eight groups in a row that fail that test (alphas that change from pixel to pixel)
    // only every sixteenth group is tested, so that it costs little there.
    int32_t i = 0, wait = 0, misses = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i s0 = load(src + i), s1 = load(src + i + 4);
        if (wait == 0) {
            const int clear = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(s0, s1), zero()));
            if ((clear & 0x8888) == 0x8888) {
                misses = 0;
                continue;
            }
            const int full =
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(s0, s1), _mm_set1_epi8(-1)));
            if ((full & 0x8888) == 0x8888) {
                store(dst + i, s0);
                store(dst + i + 4, s1);
                misses = 0;
                continue;
            }
            wait = ++misses >= 8 ? 15 : 0;
        } else {
            --wait;
        }
        const __m128i a = alphaOverFour(s0, load(dst + i));
        const __m128i b = alphaOverFour(s1, load(dst + i + 4));
        store(dst + i, a);
        store(dst + i + 4, b);
    }
    for (; i + 4 <= n; i += 4)
        store(dst + i, alphaOverFour(load(src + i), load(dst + i)));
    return i;
}

int32_t fadeKeyed(uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight) {
    const __m128i wu = _mm_set1_epi16(static_cast<int16_t>(weight));
    const __m128i wd = _mm_set1_epi16(static_cast<int16_t>(256 - weight));
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i u = load(src + i), d = load(dst + i);
        __m128i mixed = _mm_and_si128(mix256(d, u, wd, wu), rgb);
        store(dst + i, select(colourIs(u, 0x0000FF), d, mixed));
    }
    return i;
}

int32_t fadeTwo(uint32_t* dst, const uint32_t* a, const uint32_t* b, int32_t n, int32_t weight,
                bool mixAlpha) {
    const __m128i wb = _mm_set1_epi16(static_cast<int16_t>(weight));
    const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(256 - weight));
    const __m128i keep = _mm_set1_epi32(mixAlpha ? -1 : 0x00FFFFFF);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        store(dst + i, _mm_and_si128(mix256(load(a + i), load(b + i), wa, wb), keep));
    return i;
}

int32_t fadeAlpha(uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight) {
    // Weight 256 makes a scaled alpha of 256 possible, which the scalar rule wraps to
    // 0; that case is left to the scalar form.
    if (weight > 255) return 0;
    const __m128i w = _mm_set1_epi16(static_cast<int16_t>(weight));
    const __m128i full = _mm_set1_epi16(255);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i u = load(src + i), d = load(dst + i);
        __m128i uLo = _mm_unpacklo_epi8(u, zero()), uHi = _mm_unpackhi_epi8(u, zero());
        __m128i dLo = _mm_unpacklo_epi8(d, zero()), dHi = _mm_unpackhi_epi8(d, zero());
        __m128i aLo = div255(_mm_mullo_epi16(broadcastAlpha(uLo), w));
        __m128i aHi = div255(_mm_mullo_epi16(broadcastAlpha(uHi), w));
        __m128i lo = div255(_mm_add_epi16(_mm_mullo_epi16(uLo, aLo),
                                          _mm_mullo_epi16(dLo, _mm_sub_epi16(full, aLo))));
        __m128i hi = div255(_mm_add_epi16(_mm_mullo_epi16(uHi, aHi),
                                          _mm_mullo_epi16(dHi, _mm_sub_epi16(full, aHi))));
        __m128i mixed = select(alphaMask, d, _mm_packus_epi16(lo, hi));
        __m128i scaled = _mm_packus_epi16(aLo, aHi); // the scaled alpha in every byte
        __m128i skip = _mm_or_si128(colourIs(u, 0x0000FF), _mm_cmpeq_epi32(scaled, zero()));
        store(dst + i, select(skip, d, mixed));
    }
    return i;
}

int32_t blendKeep(uint32_t* dst, const uint32_t* src, int32_t n) {
    const __m128i full = _mm_set1_epi16(255);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i c = load(src + i), d = load(dst + i);
        __m128i cLo = _mm_unpacklo_epi8(c, zero()), cHi = _mm_unpackhi_epi8(c, zero());
        __m128i dLo = _mm_unpacklo_epi8(d, zero()), dHi = _mm_unpackhi_epi8(d, zero());
        __m128i aLo = broadcastAlpha(cLo), aHi = broadcastAlpha(cHi);
        __m128i lo = div255(_mm_add_epi16(_mm_mullo_epi16(cLo, aLo),
                                          _mm_mullo_epi16(dLo, _mm_sub_epi16(full, aLo))));
        __m128i hi = div255(_mm_add_epi16(_mm_mullo_epi16(cHi, aHi),
                                          _mm_mullo_epi16(dHi, _mm_sub_epi16(full, aHi))));
        __m128i mixed = select(alphaMask, d, _mm_packus_epi16(lo, hi));
        __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(c, alphaMask), zero());
        store(dst + i, select(clear, d, mixed));
    }
    return i;
}

#else

// Without SSE2 every pixel is left to the scalar forms.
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

} // namespace zelk::gfx::rows::sse2
