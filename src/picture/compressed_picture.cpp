/*
 * Decodes a whole FD or FE file into a top-row-first DecodedPicture. The header gives the kind and
 * size, and pictureFits rejects oversized pictures before anything is allocated. The decoder
 * matching the kind fills a storage-order buffer that has spare pixels after the picture. The rows
 * are then flipped, because storage order starts at the bottom row.
 */
#include "picture/compressed_picture.h"

#include <cstring>
#include <new>

namespace zelk::picture {

bool decodeStoredPixels(const PictureHeader& h, const uint8_t* bytes, size_t size,
                        PictureStreamDecoder decoder, std::vector<uint32_t>& buffer) {
    // The spare pixels keep reads a little past the last pixel inside the buffer.
    size_t count =
        static_cast<size_t>(static_cast<int64_t>(h.width) * h.height + kPictureSparePixels);
    try {
        buffer.assign(count, 0);
    } catch (const std::bad_alloc&) {
        buffer.clear();
        return false;
    }
    // A file no longer than the header gives an empty stream, so the decoder's first read reports
    // an overrun.
    const uint8_t* stream = size > kPictureHeaderSize ? bytes + kPictureHeaderSize : bytes;
    size_t streamSize = size > kPictureHeaderSize ? size - kPictureHeaderSize : 0;
    return decoder(h.width, h.height, h.depth, stream, streamSize, buffer.data());
}

bool decodeCompressedPicture(const uint8_t* bytes, size_t size, DecodedPicture& out) {
    out = DecodedPicture{};
    PictureHeader h = readPictureHeader(bytes, size);
    if (h.kind == CompressedFormat::None || !pictureFits(h)) return false;

    std::vector<uint32_t> buffer;
    bool complete = decodeStoredPixels(
        h, bytes, size, h.kind == CompressedFormat::Fd ? decodePictureFd : decodePictureFe, buffer);
    // The buffer always holds at least the spare pixels, so it is empty only when allocation
    // failed.
    if (buffer.empty()) return false;

    out.width = h.width;
    out.height = h.height;
    out.depth = h.depth;
    out.complete = complete;
    out.pixels.resize(static_cast<size_t>(h.width) * h.height);
    // A zero width or height still succeeds, with the header's size and no pixels.
    if (out.pixels.empty()) return true;  // an empty picture: no rows to copy
    // Output row r comes from stored row height - 1 - r: with width 3 and height 2, output row 0
    // copies buffer indices 3 to 5.
    for (int64_t r = 0; r < h.height; ++r)
        std::memcpy(out.pixels.data() + r * h.width, buffer.data() + (h.height - 1 - r) * h.width,
                    static_cast<size_t>(h.width) * sizeof(uint32_t));
    return true;
}

} // namespace zelk::picture
