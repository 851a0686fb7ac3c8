#pragma once
#include "gfx/gfx_state.h"

#include <cstdint>

namespace zelk::gfx {

// `copyrot`: rotation and scaling with bilinear filtering.  The source rectangle from
// (ax, ay) to (bx, by) is mapped, rotated by angle (radians) about the centres, onto the
// dw × dh destination rectangle at (dx, dy).  Source positions step in 21.11 fixed
// point; neighbours outside the source count as 0 and the results have alpha 0.
// Reports (dx, dy)-(dx + dw, dy + dh).
void rotateCopy(Runtime& rt, const Frame& src, float ax, float ay, float bx, float by, Frame& dst,
                int32_t dx, int32_t dy, int32_t dw, int32_t dh, float angle);

// The 21.11 source position of destination row r, column 0 of a rotation, and its step
// per column; exposed for tests and the benchmark's reference.
struct RotationStep {
    int64_t x0, y0; // anchor X0, Y0
    int64_t ks, kc; // per-column steps of Y and X
    int64_t hx, hy; // destination half extents
};
RotationStep rotationStep(float ax, float ay, float bx, float by, int32_t dx, int32_t dy,
                          int32_t dw, int32_t dh, float angle);

// Bilinear sample of a 32-bit source at the 21.11 position (X, Y) with 4-bit weights;
// alpha 0.
uint32_t rotationSample32(const Frame& src, int64_t X, int64_t Y);

} // namespace zelk::gfx
