#pragma once
#include "gfx/frame.h"
#include "vm/runtime.h"

#include <cstddef>
#include <cstdint>

namespace zelk::gfx {

// Decoders of the FD and FE compressed pictures: decode the picture and draw it into
// the frame with its top-left corner at (x, y), clipped to the frame; m1 and m2 choose
// the drawing mode as bmpload passes them.  They never read or write out of bounds,
// whatever the bytes.
void decodeFd(Runtime& rt, Frame& frame, int32_t x, int32_t y, const uint8_t* bytes, size_t size,
              int32_t m1, int32_t m2);
void decodeFe(Runtime& rt, Frame& frame, int32_t x, int32_t y, const uint8_t* bytes, size_t size,
              int32_t m1, int32_t m2);

} // namespace zelk::gfx
