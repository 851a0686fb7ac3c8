#include "raster/pixel_math.h"
#include "raster/spans.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// SSE2 form of the span loop.  Runs of whole texels (an unscaled, unrotated sprite
// sampled at texel centres) are blended straight from the texture four pixels at a
// time; other spans are shaded into a small buffer (bilinear filtering in SSE2, the
// rest by the scalar rules) and then blended four pixels at a time.  Channels are
// widened to 16-bit lanes, where every product and sum of the device's arithmetic
// stays below 2^16, so the unsigned lane arithmetic is exact.

namespace zelk::raster::sse2 {

#if defined(__SSE2__)
namespace {

inline __m128i load(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// round(v / 255) in each 16-bit lane, v <= 255 * 255.
inline __m128i div255(__m128i v) {
    const __m128i t = _mm_add_epi16(v, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Each pixel's alpha lane copied into its four lanes.
inline __m128i alphaLanes(__m128i lanes) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0xFF), 0xFF);
}

// Two pixels (widened) blended: normal or additive.
inline __m128i blendLanes(__m128i s, __m128i d, bool additive) {
    const __m128i a = alphaLanes(s);
    if (additive) return _mm_add_epi16(d, div255(_mm_mullo_epi16(s, a)));
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return div255(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)));
}

// Four pixels of source over four of destination; the result's alpha byte is 0xFF.
inline __m128i blend4(__m128i s, __m128i d, bool additive) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = blendLanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), additive);
    const __m128i hi = blendLanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), additive);
    return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}

// Four texels modulated by the diffuse colour.
inline __m128i modulate4(__m128i t, __m128i diffuseLanes) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), diffuseLanes));
    const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), diffuseLanes));
    return _mm_packus_epi16(lo, hi);
}

void blendRun(bool additive, uint32_t* dst, const uint32_t* src, int32_t n, uint32_t diffuse) {
    const bool plain = diffuse == 0xFFFFFFFFu;
    const __m128i diffuseLanes =
        _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(diffuse)), _mm_setzero_si128());
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int32_t k = 0;
    for (; k + 4 <= n; k += 4) {
        __m128i s = load(src + k);
        if (!plain) s = modulate4(s, diffuseLanes);
        // A source of alpha 255 blends to itself, one of alpha 0 to the destination.
        const __m128i alpha = _mm_and_si128(s, alphaBytes);
        const __m128i opaque = _mm_cmpeq_epi32(alpha, alphaBytes);
        const __m128i clear = _mm_cmpeq_epi32(alpha, _mm_setzero_si128());
        if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
        if (!additive && _mm_movemask_epi8(_mm_or_si128(opaque, clear)) == 0xFFFF) {
            // Every source opaque or transparent: the source or the destination, exactly.
            const __m128i d = load(dst + k);
            store(dst + k, _mm_or_si128(_mm_and_si128(opaque, s), _mm_andnot_si128(opaque, d)));
            continue;
        }
        store(dst + k, blend4(s, load(dst + k), additive));
    }
    for (; k < n; ++k) {
        const uint32_t s = plain ? src[k] : modulate(src[k], diffuse);
        dst[k] = additive ? blendAdditive(s, dst[k]) : blendNormal(s, dst[k]);
    }
}

// The bilinear rule of sampleLinear on one pixel: the two rows mixed across in 16-bit
// lanes, then down in 32-bit lanes.
inline uint32_t bilinear(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fx,
                         uint32_t fy) {
    const __m128i zero = _mm_setzero_si128();
    const auto wx0 = static_cast<int16_t>(256 - fx), wx1 = static_cast<int16_t>(fx);
    const __m128i wx = _mm_set_epi16(wx1, wx1, wx1, wx1, wx0, wx0, wx0, wx0);
    const __m128i top = _mm_mullo_epi16(
        _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(t10), static_cast<int>(t00)), zero),
        wx);
    const __m128i bottom = _mm_mullo_epi16(
        _mm_unpacklo_epi8(_mm_set_epi32(0, 0, static_cast<int>(t11), static_cast<int>(t01)), zero),
        wx);
    // Lanes 0-3: top row, 4-7: bottom row, each below 2^16.
    const __m128i rows = _mm_unpacklo_epi64(_mm_add_epi16(top, _mm_srli_si128(top, 8)),
                                            _mm_add_epi16(bottom, _mm_srli_si128(bottom, 8)));
    const auto wy0 = static_cast<int16_t>(256 - fy), wy1 = static_cast<int16_t>(fy);
    const __m128i wy = _mm_set_epi16(wy1, wy1, wy1, wy1, wy0, wy0, wy0, wy0);
    const __m128i lo = _mm_mullo_epi16(rows, wy), hi = _mm_mulhi_epu16(rows, wy);
    __m128i sum = _mm_add_epi32(_mm_unpacklo_epi16(lo, hi), _mm_unpackhi_epi16(lo, hi));
    sum = _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(32768)), 16);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(sum, zero), zero);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
}

uint32_t sampleLinearSse2(const TextureView& t, const Sampler& s, int64_t u, int64_t v) {
    const int64_t x = holdPosition(u) - kHalf, y = holdPosition(v) - kHalf;
    const int64_t i = x >> 16, j = y >> 16;
    const auto fx = static_cast<uint32_t>((x >> 8) & 0xFF);
    const auto fy = static_cast<uint32_t>((y >> 8) & 0xFF);
    if (i >= 0 && j >= 0 && i + 1 < t.width && j + 1 < t.height) {
        const uint32_t* p = t.texels + j * t.width + i;
        return bilinear(p[0], p[1], p[t.width], p[t.width + 1], fx, fy);
    }
    return bilinear(texelAt(t, s, i, j), texelAt(t, s, i + 1, j), texelAt(t, s, i, j + 1),
                    texelAt(t, s, i + 1, j + 1), fx, fy);
}

// The texels of a run of whole texels along a row, from pixel `first` on (null when the
// coordinates are not such a run); [first, end) are the pixels inside the texture.
const uint32_t* wholeTexels(const TextureView& t, Filter filter, const SpanCoords& c, int32_t n,
                            int32_t& first, int32_t& end) {
    if (c.du != kOne || c.dv != 0) return nullptr;
    int64_t u = c.u, v = c.v;
    if (filter == Filter::Linear) {
        if (((u - kHalf) & 0xFFFF) != 0 || ((v - kHalf) & 0xFFFF) != 0) return nullptr;
        u -= kHalf;
        v -= kHalf;
    }
    const int64_t limit = kMaxTexelCoordinate * kOne;
    if (u < -limit || v < -limit || u + int64_t(n) * kOne > limit || v > limit) return nullptr;
    const int64_t i0 = u >> 16, j = v >> 16;
    if (j < 0 || j >= t.height) {
        first = end = 0;
        return t.texels;
    }
    first = static_cast<int32_t>(std::clamp<int64_t>(-i0, 0, n));
    end = static_cast<int32_t>(std::clamp<int64_t>(t.width - i0, first, n));
    return t.texels + j * t.width + i0;
}

// A plain draw whose colour texture is read one whole texel per pixel along a row:
// [first, end) are the pixels whose texels lie inside the texture; false when the span
// is not such a run.
bool texelRun(const SpanShader& sh, const SpanCoords& c, int32_t n, int32_t& first, int32_t& end,
              const uint32_t*& texels) {
    if (sh.masked || c.du != kOne || c.dv != 0) return false;
    int64_t u = c.u, v = c.v;
    if (sh.colourFilter == Filter::Linear) {
        if (((u - kHalf) & 0xFFFF) != 0 || ((v - kHalf) & 0xFFFF) != 0) return false;
        u -= kHalf;
        v -= kHalf;
    }
    const int64_t limit = kMaxTexelCoordinate * kOne;
    if (u < -limit || v < -limit || u + int64_t(n) * kOne > limit || v > limit) return false;
    const int64_t i0 = u >> 16, j = v >> 16;
    const TextureView& t = sh.colour;
    if (j < 0 || j >= t.height) {
        first = end = 0;
        return true;
    }
    first = static_cast<int32_t>(std::clamp<int64_t>(-i0, 0, n));
    end = static_cast<int32_t>(std::clamp<int64_t>(t.width - i0, first, n));
    texels = t.texels + j * t.width + i0;
    return true;
}

} // namespace

bool available() {
    return true;
}

void drawSpan(const SpanShader& sh, uint32_t* dst, int32_t n, const SpanCoords& colour,
              const SpanCoords& mask) {
    int32_t first = 0, end = 0;
    const uint32_t* texels = nullptr;
    if (texelRun(sh, colour, n, first, end, texels)) {
        // Pixels outside the texture follow its addressing, by the scalar rules.
        for (int32_t k = 0; k < first; ++k)
            dst[k] = sh.additive ? blendAdditive(scalar::shade(sh, colour, mask, k), dst[k])
                                 : blendNormal(scalar::shade(sh, colour, mask, k), dst[k]);
        blendRun(sh.additive, dst + first, texels + first, end - first, sh.diffuse);
        for (int32_t k = end; k < n; ++k)
            dst[k] = sh.additive ? blendAdditive(scalar::shade(sh, colour, mask, k), dst[k])
                                 : blendNormal(scalar::shade(sh, colour, mask, k), dst[k]);
        return;
    }
    constexpr int32_t kChunk = 64;
    alignas(16) uint32_t shaded[kChunk];
    if (sh.masked) {
        // Both textures read whole texels (an unscaled masked sprite): the stages'
        // integer rules on the texels themselves, then the blend in SSE2.
        int32_t cf = 0, ce = 0, mf = 0, me = 0;
        const uint32_t* ct = wholeTexels(sh.colour, sh.colourFilter, colour, n, cf, ce);
        const uint32_t* mt = wholeTexels(sh.mask, sh.maskFilter, mask, n, mf, me);
        if (ct && mt) {
            const uint32_t d = sh.diffuse >> 24;
            for (int32_t start = 0; start < n; start += kChunk) {
                const int32_t count = std::min(kChunk, n - start);
                for (int32_t k = 0; k < count; ++k) {
                    const int32_t at = start + k;
                    if (at < cf || at >= ce || at < mf || at >= me) {
                        shaded[k] = scalar::shade(sh, colour, mask, at);
                        continue;
                    }
                    const uint32_t m = mt[at] >> 24;
                    uint32_t a = sh.maskOp == platform::MaskAlphaOp::Add ? std::min(255u, m + d)
                                 : sh.maskOp == platform::MaskAlphaOp::Subtract
                                     ? (m > d ? m - d : 0)
                                     : mul255(m, d);
                    a = std::min(255u, a << sh.alphaShift);
                    shaded[k] = (ct[at] & 0x00FFFFFFu) | a << 24;
                }
                blendRun(false, dst + start, shaded, count, 0xFFFFFFFFu);
            }
            return;
        }
    }
    const bool linearPlain = !sh.masked && sh.colourFilter == Filter::Linear;
    for (int32_t start = 0; start < n; start += kChunk) {
        const int32_t count = std::min(kChunk, n - start);
        for (int32_t k = 0; k < count; ++k) {
            const int64_t at = start + k;
            if (linearPlain) {
                const uint32_t t =
                    sampleLinearSse2(sh.colour, sh.colourSampler, colour.u + at * colour.du,
                                     colour.v + at * colour.dv);
                shaded[k] = t;
            } else {
                shaded[k] = scalar::shade(sh, colour, mask, at);
            }
        }
        blendRun(sh.additive, dst + start, shaded, count, linearPlain ? sh.diffuse : 0xFFFFFFFFu);
    }
}

#else

bool available() {
    return false;
}
void drawSpan(const SpanShader& sh, uint32_t* dst, int32_t n, const SpanCoords& colour,
              const SpanCoords& mask) {
    scalar::drawSpan(sh, dst, n, colour, mask);
}

#endif

} // namespace zelk::raster::sse2
