#pragma once
#include "gfx/frame/frame.h"
#include "vm/runtime.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelk::gfx {

// Decoders of the FD and FE compressed pictures: decode the picture and draw it into
// the frame with its top-left corner at (x, y), clipped to the frame; m1 and m2 choose
// the drawing mode as bmpload passes them.  They never read or write out of bounds,
// whatever the bytes.
void decodeFd(Runtime& rt, Frame& frame, int32_t x, int32_t y, const uint8_t* bytes, size_t size,
              int32_t m1, int32_t m2);
void decodeFe(Runtime& rt, Frame& frame, int32_t x, int32_t y, const uint8_t* bytes, size_t size,
              int32_t m1, int32_t m2);

// Largest picture the decoders accept (width * height); larger ones draw nothing.
constexpr int64_t kMaxCompressedPicturePixels = kMaxFramePixels;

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

} // namespace zelk::gfx
