#pragma once
#include "gfx/gfx_state.h"

#include <cstddef>
#include <cstdint>

namespace zelk::gfx {

// `capture`: a rows x columns grid of points sampled from the rectangle (x, y, w, h) of
// the frame (point (i, j) at x + j * w / columns, y + i * h / rows), written to `out` as
// rows * columns little-endian 32-bit values with alpha 0xFF; points outside the frame
// give 0xFFFFFFFF.  rows and columns are positive.
void captureGrid(const Frame& f, int32_t x, int32_t y, int32_t w, int32_t h, int32_t rows,
                 int32_t columns, char* out);

// `drawblock`: a captured block of rows x columns colours (`size` bytes at `bytes`)
// drawn scaled to w x h at (x, y) by nearest sampling, each point as `pset` draws it.
// Colours whose four bytes lie beyond the bytes given, and points outside the frame,
// are skipped; w or h of 0 or less draws nothing.
void drawBlock(Runtime& rt, Frame& f, int32_t x, int32_t y, int32_t w, int32_t h, int32_t rows,
               int32_t columns, const uint8_t* bytes, int64_t size);

} // namespace zelk::gfx
