#include "gfx/geometric/geometric_zoom_rows.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZELK_AVX2 __attribute__((target("avx2")))
#endif

// The AVX2 form of the zoom rows: eight destination pixels from one or two plain loads
// of source pixels and a lane permutation, following the plan's groups.

namespace zelk::gfx {

#if defined(ZELK_AVX2)

ZELK_AVX2 void ZoomRowPlan::copyAvx2(uint32_t* out, const uint32_t* in) const {
    const size_t groups = kind_.size();
    const __m256i seven = _mm256_set1_epi32(7);
    for (size_t g = 0; g < groups; ++g) {
        uint32_t* to = out + g * 8;
        const uint32_t* from = in + base_[g];
        const __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&lanes_[g * 8]));
        switch (kind_[g]) {
        case Group::OneLoad: {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                                _mm256_permutevar8x32_epi32(v, lanes));
            break;
        }
        case Group::TwoLoads: {
            // Lanes 0-7 from the first load, 8-15 from the second (the permutation reads
            // only the low three bits of each lane number).
            const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
            const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 8));
            const __m256i v = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(first, lanes),
                                                 _mm256_permutevar8x32_epi32(second, lanes),
                                                 _mm256_cmpgt_epi32(lanes, seven));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), v);
            break;
        }
        case Group::ByPixel:
            for (size_t k = 0; k < 8; ++k)
                to[k] = in[columns_[g * 8 + k]];
            break;
        }
    }
    for (size_t k = groups * 8; k < columns_.size(); ++k)
        out[k] = in[columns_[k]];
}

#else

void ZoomRowPlan::copyAvx2(uint32_t* out, const uint32_t* in) const {
    for (size_t k = 0; k < columns_.size(); ++k)
        out[k] = in[columns_[k]];
}

#endif

} // namespace zelk::gfx
