#pragma once
#include "gfx/copy/pixel_rows.h"
#include "gfx/frame/frame.h"

#include <cstdint>

namespace zelk::gfx {

// A 32-bit source of the rotation copy, addressed from image row 0 down (rows are
// stored bottom-up).
struct RotationSource {
    const uint32_t* row0;
    int64_t width, height;
    explicit RotationSource(const Frame& f) : row0(f.row32(0)), width(f.width), height(f.height) {}
    const uint32_t* row(int64_t y) const { return row0 - y * width; }
    uint32_t at(int64_t x, int64_t y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : row(y)[x];
    }
};

// Bilinear sample at the 21.11 position (X, Y) with the 4-bit fractions: per channel
// ((P11 fx + P01 (16 - fx)) fy + (P00 (16 - fx) + P10 fx) (16 - fy)) >> 8, neighbours
// outside the source 0, alpha 0.
inline uint32_t rotationSample(const RotationSource& src, int64_t X, int64_t Y) {
    const int64_t ix = X >> 11, iy = Y >> 11;
    const auto fx = static_cast<uint32_t>((X >> 7) & 15), fy = static_cast<uint32_t>((Y >> 7) & 15);
    uint32_t p00, p10, p01, p11;
    if (ix >= 0 && iy >= 0 && ix < src.width - 1 && iy < src.height - 1) {
        const uint32_t* upper = src.row(iy) + ix;
        const uint32_t* lower = src.row(iy + 1) + ix;
        p00 = upper[0], p10 = upper[1], p01 = lower[0], p11 = lower[1];
    } else {
        p00 = src.at(ix, iy), p10 = src.at(ix + 1, iy);
        p01 = src.at(ix, iy + 1), p11 = src.at(ix + 1, iy + 1);
    }
    // The four weights sum to 256, so red and blue can share one 32-bit sum (each stays
    // below 2^16 in its half) and green another.
    const uint32_t w00 = (16 - fx) * (16 - fy), w10 = fx * (16 - fy);
    const uint32_t w01 = (16 - fx) * fy, w11 = fx * fy;
    constexpr uint32_t kRedBlue = 0x00FF00FF, kGreen = 0x0000FF00;
    const uint32_t redBlue = (p00 & kRedBlue) * w00 + (p10 & kRedBlue) * w10 +
                             (p01 & kRedBlue) * w01 + (p11 & kRedBlue) * w11;
    const uint32_t green =
        (p00 & kGreen) * w00 + (p10 & kGreen) * w10 + (p01 & kGreen) * w01 + (p11 & kGreen) * w11;
    return ((redBlue >> 8) & kRedBlue) | ((green >> 8) & kGreen);
}

// n destination pixels of one row: pixel i samples (X + i × stepX, Y + i × stepY).  The
// caller keeps every position within ±2^60.
void rotateRow32(uint32_t* out, const RotationSource& src, int64_t X, int64_t Y, int64_t stepX,
                 int64_t stepY, int64_t n);
// The same with SSE2 for the samples whose four neighbours lie inside the source
// (identical results); the scalar form where SSE2 is not available at compile time.
void rotateRow32Sse2(uint32_t* out, const RotationSource& src, int64_t X, int64_t Y, int64_t stepX,
                     int64_t stepY, int64_t n);
// The same with AVX2, eight samples at a time (identical results); the SSE2 form where
// the processor lacks AVX2.
void rotateRow32Avx2(uint32_t* out, const RotationSource& src, int64_t X, int64_t Y, int64_t stepX,
                     int64_t stepY, int64_t n);

using RotationRow = void (*)(uint32_t* out, const RotationSource& src, int64_t X, int64_t Y,
                             int64_t stepX, int64_t stepY, int64_t n);
// The row of a form: scalar, SSE2, or AVX2 (also for the AVX-512 form).
inline RotationRow rotationRowFor(rows::RowForm form) {
    switch (form) {
    case rows::RowForm::Scalar:
        return rotateRow32;
    case rows::RowForm::Sse2:
        return rotateRow32Sse2;
    case rows::RowForm::Avx2:
    case rows::RowForm::Avx512:
        return rotateRow32Avx2;
    }
    return rotateRow32;
}

// The samples i in [first, last) of such a row whose four neighbours all lie inside
// the source (0 <= X >> 11 <= width - 2, the same for Y); {0, 0} where there are none.
// The positions along a row are linear in i, so these samples are one span.
struct SampleSpan {
    int64_t first = 0, last = 0;
};
SampleSpan insideSpan(const RotationSource& src, int64_t X, int64_t Y, int64_t stepX, int64_t stepY,
                      int64_t n);
// The samples with at least one neighbour inside the source (-1 <= X >> 11 <= width - 1,
// the same for Y); every other sample is 0.
SampleSpan touchingSpan(const RotationSource& src, int64_t X, int64_t Y, int64_t stepX,
                        int64_t stepY, int64_t n);

} // namespace zelk::gfx
