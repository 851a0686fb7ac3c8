#pragma once
#include "gfx/gfx_state.h"

#include <cstdint>

namespace zelk::gfx {

// The destination of a trapezoid copy: P1-P2 the top side, P3-P4 the bottom side.
struct Quad {
    float x1, y1, x2, y2, x3, y3, x4, y4;
};

// `copytrape`: maps the source rectangle (sx1, sy1)-(sx2, sy2) onto a quadrilateral
// with two horizontal sides (P1-P2 and P3-P4, linear mapping) or two vertical sides
// (P1-P3 and P2-P4, source rows bent along a parabola).  Source positions outside the
// source read 0.  Any other shape, and a degenerate one (no rows, no columns, a side
// without height), draws nothing.  Reports the four points.
void trapezoidCopy(Runtime& rt, const Frame& src, int32_t sx1, int32_t sy1, int32_t sx2,
                   int32_t sy2, Frame& dst, const Quad& q);

} // namespace zelk::gfx
