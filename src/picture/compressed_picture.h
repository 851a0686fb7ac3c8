#pragma once
#include "picture/fd_format.h"
#include "picture/image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelk::picture {

// Largest picture the decoders accept (width * height); larger ones decode to nothing.
constexpr int64_t kMaxCompressedPicturePixels = kMaxPicturePixels;

// Decode the bit stream (the bytes after the 16-byte header) of a picture into
// `buffer`, which holds width * height + 16 zeroed pixels in storage order: index 0 is
// the left pixel of the bottom row.  depth 32 reads the alpha plane after the colours.
// Returns false when the stream ends early or is broken (a symbol outside the table, a
// reference outside the buffer): the pixels decoded until then stay, the rest stay
// zero.
bool decodePictureFd(int32_t width, int32_t height, int32_t depth, const uint8_t* stream,
                     size_t size, uint32_t* buffer);
bool decodePictureFe(int32_t width, int32_t height, int32_t depth, const uint8_t* stream,
                     size_t size, uint32_t* buffer);
using PictureStreamDecoder = bool (*)(int32_t, int32_t, int32_t, const uint8_t*, size_t, uint32_t*);

// Whether the decoders take a picture of the header's size.
inline bool pictureFits(const PictureHeader& h) {
    return static_cast<int64_t>(h.width) * h.height <= kMaxCompressedPicturePixels;
}

// Decodes the whole file (header `h` read from it) with `decoder` into `buffer`:
// width * height pixels in storage order and the decoder's spare pixels after them,
// zero where the stream ends early.  Returns what the decoder returns; `buffer` is left
// empty when it cannot be allocated.
bool decodeStoredPixels(const PictureHeader& h, const uint8_t* bytes, size_t size,
                        PictureStreamDecoder decoder, std::vector<uint32_t>& buffer);

// A decoded picture, for tools and tests.
struct DecodedPicture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;            // as the header says: 32 has alpha, anything else not
    std::vector<uint32_t> pixels; // 0xAARRGGBB, top row first, left to right
    bool complete = false;        // false: the stream was cut short or broken
};

// Decodes a whole FD or FE file (header included).  Returns false, leaving `out`
// empty, when the bytes are not FD or FE or the picture is larger than
// kMaxCompressedPicturePixels; a damaged stream still gives a picture (complete =
// false, zero pixels after the damage).
bool decodeCompressedPicture(const uint8_t* bytes, size_t size, DecodedPicture& out);

} // namespace zelk::picture
