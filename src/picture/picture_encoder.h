#pragma once
#include <cstdint>
#include <vector>

namespace zelk::picture {

// Lossless encoders of the FD and FE compressed pictures.
//
// `pixels` holds width * height pixels 0xAARRGGBB, top row first.  Without alpha the
// picture is written with depth 24 and only red, green and blue are kept: decoding
// gives every pixel back with alpha byte 0.  With alpha it is written with depth 32 and
// decoding gives every pixel back exactly, alpha included.  Width and height must lie
// in 0-65535 and their product within the decoders' limit
// (kMaxCompressedPicturePixels); otherwise the result is empty.
std::vector<uint8_t> encodeFd(const uint32_t* pixels, int32_t width, int32_t height,
                              bool withAlpha);
std::vector<uint8_t> encodeFe(const uint32_t* pixels, int32_t width, int32_t height,
                              bool withAlpha);

} // namespace zelk::picture
