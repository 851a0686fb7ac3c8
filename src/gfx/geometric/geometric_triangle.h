#pragma once
#include "gfx/gfx_state.h"

#include <cstdint>

namespace zelk::gfx {

// A triangle of a texture mapping: destination vertices and the source points they
// receive.
struct TexturedTriangle {
    float x1, y1, x2, y2, x3, y3;       // destination
    float tx1, ty1, tx2, ty2, tx3, ty3; // source
};

// `copytrans`: affine mapping of the source triangle onto the destination triangle,
// row by row with 16.16 source steps.  Pixels whose source point lies outside the
// source are left alone.  A source with alpha blends by it (alpha 0 leaves the pixel).
// Reports the three vertices.  A triangle without height, or with a coordinate that
// is not finite or beyond ±2^24, draws nothing.
void triangleCopy(Runtime& rt, Frame& dst, const Frame& src, const TexturedTriangle& t);

// The compositor's additive form (rotated sprites of blend type 1): the source colour,
// weighted by its alpha, is added to the destination and the sum mixed over the
// destination with the global alpha (0-255); the channels are stored exactly and the
// destination's alpha byte is kept.
void triangleCopyAlpha(Runtime& rt, Frame& dst, const Frame& src, const TexturedTriangle& t,
                       int32_t alpha);

} // namespace zelk::gfx
