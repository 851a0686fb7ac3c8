#include "gfx/geometric/geometric_rotate_rows.h"

#include "gfx/geometric/geometric_numeric.h"

#include <algorithm>

namespace zelk::gfx {
namespace {

// The i in [0, n) with lo <= v + i * step <= hi, intersected into span.  |v| stays
// below 2^61 and lo, hi within 2^40, so no difference overflows.
void keepWithin(SampleSpan& span, int64_t v, int64_t step, int64_t lo, int64_t hi) {
    if (step == 0) {
        if (v < lo || v > hi) span.last = span.first;
        return;
    }
    auto ceilDiv = [](int64_t a, int64_t b) { return -floorDiv(-a, b); };
    // For a negative step the bounds swap roles.
    const int64_t from = step > 0 ? ceilDiv(lo - v, step) : ceilDiv(hi - v, step);
    const int64_t to = step > 0 ? floorDiv(hi - v, step) : floorDiv(lo - v, step);
    span.first = std::max(span.first, from);
    span.last = std::min(span.last, to + 1);
}

} // namespace

SampleSpan insideSpan(const RotationSource& src, int64_t X, int64_t Y, int64_t stepX, int64_t stepY,
                      int64_t n) {
    SampleSpan span{0, n};
    if (src.width < 2 || src.height < 2) return {};
    keepWithin(span, X, stepX, 0, (src.width - 1) * 2048 - 1);
    keepWithin(span, Y, stepY, 0, (src.height - 1) * 2048 - 1);
    if (span.last <= span.first) return {};
    return span;
}

SampleSpan touchingSpan(const RotationSource& src, int64_t X, int64_t Y, int64_t stepX,
                        int64_t stepY, int64_t n) {
    SampleSpan span{0, n};
    keepWithin(span, X, stepX, -2048, src.width * 2048 - 1);
    keepWithin(span, Y, stepY, -2048, src.height * 2048 - 1);
    if (span.last <= span.first) return {};
    return span;
}

void rotateRow32(uint32_t* out, const RotationSource& src, int64_t X, int64_t Y, int64_t stepX,
                 int64_t stepY, int64_t n) {
    for (int64_t i = 0; i < n; ++i, X += stepX, Y += stepY)
        out[i] = rotationSample(src, X, Y);
}

} // namespace zelk::gfx
