#pragma once
#include "gfx/frame/frame.h"

#include <cstdint>
#include <vector>

namespace zelk::gfx {

// A Windows bitmap of the frame, in the layout decodeBmp reads (54-byte headers,
// bottom-up rows padded to 4 bytes, the pixels at 54 or, for 8 bits, after a 256-entry
// palette at 54):
//   8-bit frame:               8 bits per pixel with the frame's palette;
//   32-bit frame with alpha:   32 bits, the stored values;
//   32-bit frame without:      24 bits.
// Other depths give an empty vector.
std::vector<uint8_t> encodeBmp(const Frame& frame);

} // namespace zelk::gfx
