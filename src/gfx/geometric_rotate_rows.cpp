/*
 * Fills n destination pixels by sampling the source at (X, Y), then advancing (X, Y) by (stepX,
 * stepY) after each pixel.
 */
#include "gfx/geometric_rotate_rows.h"

namespace zelk::gfx {

void rotateRow32(uint32_t* out, const RotationSource& src, int64_t X, int64_t Y, int64_t stepX,
                 int64_t stepY, int64_t n) {
    for (int64_t i = 0; i < n; ++i, X += stepX, Y += stepY)
        out[i] = rotationSample(src, X, Y);
}

} // namespace zelk::gfx
