#pragma once
#include "gfx/gfx_state.h"

#include <cstddef>
#include <cstdint>

namespace zelk::gfx {

// Draws a Windows bitmap (8, 16 (5-5-5), 24 or 32 bits per pixel, bottom-up rows) into
// the frame with its top-left corner at (x, y), clipped to the frame.  Pure blue is
// the colour key of 8- and 24-bit pictures; a 32-bit picture is stored raw when m1 = m2
// and blended by its alpha bytes otherwise.  Only width, height and bit count of the
// header are used.  Never reads outside the `size` bytes given: rows the file does not
// hold are left out.
void decodeBmp(Runtime& rt, Frame& frame, int32_t x, int32_t y, const uint8_t* bytes, size_t size,
               int32_t m1, int32_t m2);

} // namespace zelk::gfx
