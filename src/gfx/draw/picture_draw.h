#pragma once
#include "gfx/gfx_state.h"

#include <cstddef>
#include <cstdint>

namespace zelk::gfx {

// Drawing of picture files into frames (bmpload), the picture's top-left corner at
// (x, y), clipped to the frame; m1 and m2 choose the drawing mode as bmpload passes
// them.  None of them reads outside the `size` bytes given nor writes outside the
// frame, whatever the bytes.

// A Windows bitmap (picture/bmp_decoder.h).  Pure blue is the colour key of 8- and
// 24-bit pictures; a 32-bit picture is stored raw when m1 = m2 and blended by its alpha
// bytes otherwise; an 8-bit picture drawn into an 8-bit frame gives its indices.  Rows
// the file does not hold are left out.
void decodeBmp(Runtime& rt, Frame& frame, int32_t x, int32_t y, const uint8_t* bytes, size_t size,
               int32_t m1, int32_t m2);

// The FD and FE compressed pictures (picture/compressed_picture.h).
void decodeFd(Runtime& rt, Frame& frame, int32_t x, int32_t y, const uint8_t* bytes, size_t size,
              int32_t m1, int32_t m2);
void decodeFe(Runtime& rt, Frame& frame, int32_t x, int32_t y, const uint8_t* bytes, size_t size,
              int32_t m1, int32_t m2);

} // namespace zelk::gfx
