#pragma once
#include "gfx/gfx_state.h"

#include <cstdint>

namespace zelk::gfx {

// `mozcopy`: mosaic effects with block size `size`.  Kind 0 mirrors the source within
// each block, kind 1 fills blocks laid around the rectangle's centre with the source
// pixel at each block's centre, kind 2 splits each block into four triangles coloured
// from the middles of its edges, kind 3 fills the blocks of kind 1 with their average
// colour.  A size of 1 or less is a plain copy; other kinds do nothing.
void mosaicCopy(Runtime& rt, Frame& src, int32_t sx, int32_t sy, Frame& dst, int32_t dx, int32_t dy,
                int32_t w, int32_t h, int32_t size, int32_t kind);

} // namespace zelk::gfx
