#pragma once
#include "gfx/gfx_state.h"

#include <cstdint>

namespace zelk::gfx {

// `pset`: plotPixel, then one change notification at (x, y).
void psetPixel(Runtime& rt, Frame& f, int32_t x, int32_t y, uint32_t colour);

// `full`: stores colour raw in every pixel of the rectangle clipped to the frame (the
// low byte in an 8-bit frame; no blending), then reports the clipped corners.
void fillRect(Runtime& rt, Frame& f, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);

// `fulla`: fills with blending by the colour's alpha byte (see draw_ops.cpp).
void fillBlend(Runtime& rt, Frame& f, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);

// `line`: n + 1 points from (x1, y1) towards (x2, y2) with truncating steps.
void drawLine(Runtime& rt, Frame& f, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              uint32_t colour);

// `clip`: bounding box of the pixels whose stored value is not 0.  An empty frame
// gives (width, height, -1, -1).
struct ContentBounds {
    int32_t minX, minY, maxX, maxY;
};
ContentBounds contentBounds(const Frame& f);

} // namespace zelk::gfx
