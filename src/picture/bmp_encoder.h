#pragma once
#include "picture/image.h"

#include <cstdint>
#include <vector>

namespace zelk::picture {

// A Windows bitmap of the picture, in the layout decodeBmp reads (54-byte headers,
// bottom-up rows padded to 4 bytes, the pixels at 54 or, for 8 bits, after a 256-entry
// palette at 54):
//   8-bit picture:               8 bits per pixel with the picture's palette;
//   32-bit picture with alpha:   32 bits, the stored values;
//   32-bit picture without:      24 bits.
// Other depths and empty pictures give an empty vector.
std::vector<uint8_t> encodeBmp(const Image& image);

} // namespace zelk::picture
