#include "gfx/copy/pixel_rows.h"
#include "gfx/geometric/geometric_rotate_rows.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZELK_AVX2 __attribute__((target("avx2")))
#endif

// The rotation row with AVX2, eight samples at a time.  Only the samples whose four
// neighbours lie inside the source go through the vector path (one span of the row,
// found in advance); samples that no neighbour of lies inside are 0, the others, and
// the last few of the span, take the scalar sample.
// Within the span every position is below 2^31 (the source is checked to be narrow
// enough), so the positions step in 32-bit lanes; a step that does not fit in 32 bits
// wraps, but the values the lanes reach inside the span are the true ones.

namespace zelk::gfx {

#if defined(ZELK_AVX2)
namespace {

// The pixel pairs (base[at[k]], base[at[k] + 1]) of k = 0-3, one 64-bit element each:
// samples 0 and 1 in the low 128-bit half, 2 and 3 in the high one.
ZELK_AVX2 inline __m256i neighbourPairs(const uint32_t* base, const int32_t* at) {
    auto two = [base, at](int a, int b) ZELK_AVX2 {
        const __m128d low =
            _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[a])));
        return _mm_castpd_si128(_mm_loadh_pd(low, reinterpret_cast<const double*>(base + at[b])));
    };
    return _mm256_inserti128_si256(_mm256_castsi128_si256(two(0, 1)), two(2, 3), 1);
}

// Per channel of four samples, left × (16 - fx) + right × fx, at most 255 × 16: the
// pairs' bytes are regrouped channel by channel (alpha dropped), and one multiply-add
// of unsigned bytes by the weight bytes (16 - fx, fx) sums each channel's two products.
ZELK_AVX2 inline __m256i horizontal(__m256i pairs, __m256i weights) {
    const __m256i byChannel =
        _mm256_setr_epi8(0, 4, 1, 5, 2, 6, -1, -1, 8, 12, 9, 13, 10, 14, -1, -1,  // samples 0, 1
                         0, 4, 1, 5, 2, 6, -1, -1, 8, 12, 9, 13, 10, 14, -1, -1); // samples 2, 3
    return _mm256_maddubs_epi16(_mm256_shuffle_epi8(pairs, byChannel), weights);
}

// The weights of samples 0-3 (first = 0) or 4-7 (first = 4) of v, a 32-bit weight
// pattern per sample, repeated over the sample's 64-bit element.
ZELK_AVX2 inline __m256i spread(__m256i v, int first) {
    const __m256i pick =
        _mm256_add_epi32(_mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), _mm256_set1_epi32(first));
    return _mm256_permutevar8x32_epi32(v, pick);
}

ZELK_AVX2 void rotateSpan(uint32_t* out, const RotationSource& src, int64_t X, int64_t Y,
                          int64_t stepX, int64_t stepY, int64_t n) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const auto sx = static_cast<int32_t>(static_cast<uint32_t>(stepX));
    const auto sy = static_cast<int32_t>(static_cast<uint32_t>(stepY));
    __m256i vx = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(X)),
                                  _mm256_mullo_epi32(lane, _mm256_set1_epi32(sx)));
    __m256i vy = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(Y)),
                                  _mm256_mullo_epi32(lane, _mm256_set1_epi32(sy)));
    const __m256i groupX = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(sx) * 8u));
    const __m256i groupY = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(sy) * 8u));
    const __m256i width = _mm256_set1_epi32(static_cast<int32_t>(src.width));
    const __m256i fifteen = _mm256_set1_epi32(15), sixteen = _mm256_set1_epi16(16);
    // Pixel (x, y) is at row0[x - y * width]; the lower neighbours one row further.
    const uint32_t* upper = src.row0;
    const uint32_t* lower = src.row0 - src.width;
    for (int64_t i = 0; i + 8 <= n; i += 8) {
        const __m256i ix = _mm256_srli_epi32(vx, 11), iy = _mm256_srli_epi32(vy, 11);
        alignas(32) int32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                           _mm256_sub_epi32(ix, _mm256_mullo_epi32(iy, width)));
        // Plain loads: gather instructions are slower here on some processors.
        const __m256i upperA = neighbourPairs(upper, at), upperB = neighbourPairs(upper, at + 4);
        const __m256i lowerA = neighbourPairs(lower, at), lowerB = neighbourPairs(lower, at + 4);

        // Horizontal weight bytes (16 - fx, fx, 16 - fx, fx) and the vertical weight fy
        // in both 16-bit halves, per sample.
        const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(vx, 7), fifteen);
        __m256i fy = _mm256_and_si256(_mm256_srli_epi32(vy, 7), fifteen);
        __m256i wx = _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(fx, 8), fx),
                                      _mm256_set1_epi32(16)); // 16 - fx + 256 fx
        wx = _mm256_or_si256(wx, _mm256_slli_epi32(wx, 16));
        fy = _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16));

        // (top × (16 - fy) + bottom × fy) >> 8 per channel, at most 255 × 256.
        auto blend = [&](__m256i up, __m256i down, int first) ZELK_AVX2 {
            const __m256i weightX = spread(wx, first), weightY = spread(fy, first);
            const __m256i top = horizontal(up, weightX), bottom = horizontal(down, weightX);
            return _mm256_srli_epi16(
                _mm256_add_epi16(_mm256_mullo_epi16(top, _mm256_sub_epi16(sixteen, weightY)),
                                 _mm256_mullo_epi16(bottom, weightY)),
                8);
        };
        // Packing leaves samples 0, 1, 4, 5, 2, 3, 6, 7; the permutation restores them.
        const __m256i pixels =
            _mm256_packus_epi16(blend(upperA, lowerA, 0), blend(upperB, lowerB, 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_permute4x64_epi64(pixels, _MM_SHUFFLE(3, 1, 2, 0)));
        vx = _mm256_add_epi32(vx, groupX);
        vy = _mm256_add_epi32(vy, groupY);
    }
}

} // namespace

void rotateRow32Avx2(uint32_t* out, const RotationSource& src, int64_t X, int64_t Y, int64_t stepX,
                     int64_t stepY, int64_t n) {
    // 32-bit lanes hold every position inside such a source.
    constexpr int64_t kLaneLimit = int64_t(1) << 20;
    if (!rows::avx2::available() || src.width > kLaneLimit || src.height > kLaneLimit) {
        rotateRow32Sse2(out, src, X, Y, stepX, stepY, n);
        return;
    }
    // Samples that no neighbour of lies inside are 0; those with some neighbours outside
    // take the scalar sample; the rest go eight at a time.
    const SampleSpan touching = touchingSpan(src, X, Y, stepX, stepY, n);
    SampleSpan inside = insideSpan(src, X, Y, stepX, stepY, n);
    if (inside.last <= inside.first) inside = {touching.first, touching.first};
    const int64_t vectorEnd = inside.first + (inside.last - inside.first) / 8 * 8;
    auto scalar = [&](int64_t from, int64_t to) {
        for (int64_t i = from; i < to; ++i)
            out[i] = rotationSample(src, X + i * stepX, Y + i * stepY);
    };
    std::fill(out, out + touching.first, 0u);
    scalar(touching.first, inside.first);
    if (vectorEnd > inside.first)
        rotateSpan(out + inside.first, src, X + inside.first * stepX, Y + inside.first * stepY,
                   stepX, stepY, vectorEnd - inside.first);
    scalar(vectorEnd, touching.last);
    std::fill(out + std::max(touching.last, vectorEnd), out + n, 0u);
}

#else

void rotateRow32Avx2(uint32_t* out, const RotationSource& src, int64_t X, int64_t Y, int64_t stepX,
                     int64_t stepY, int64_t n) {
    rotateRow32Sse2(out, src, X, Y, stepX, stepY, n);
}

#endif

} // namespace zelk::gfx
