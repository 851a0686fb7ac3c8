/*
 * Turns an Image into the bytes of an uncompressed bitmap file. It checks the depth and that the
 * pixel buffer holds every row, then picks the bits per pixel and allocates a zero-filled file of
 * headers, palette and padded rows. The put helper writes the little-endian header fields, and the
 * rows follow bottom-up.
 */
#include "picture/bmp_encoder.h"

namespace zelk::picture {

std::vector<uint8_t> encodeBmp(const Image& image) {
    if ((image.depth != 8 && image.depth != 32) || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() < static_cast<size_t>(image.pitch() * image.height))
        return {};
    const int bits = image.depth == 8 ? 8 : image.hasAlpha ? 32 : 24;
    // Each file row is rounded up to a multiple of 4 bytes: width 3 at 24 bits is 9 bytes, and (9
    // + 3) & ~3 gives 12.
    const size_t pitch = ((static_cast<size_t>(image.width) * bits + 7) / 8 + 3) & ~size_t(3);
    // The 8-bit layout adds 256 four-byte palette entries between the 54 header bytes and the
    // pixels.
    const size_t dataStart = bits == 8 ? 54 + 1024 : 54;
    std::vector<uint8_t> file(dataStart + pitch * static_cast<size_t>(image.height), 0);
    // put stores the low n bytes of v, least significant first; header fields never written
    // (compression, resolution) stay zero from the allocation.
    auto put = [&file](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, static_cast<uint32_t>(file.size()), 4);
    put(10, static_cast<uint32_t>(dataStart), 4);
    put(14, 40, 4); // information header size
    put(18, static_cast<uint32_t>(image.width), 4);
    put(22, static_cast<uint32_t>(image.height), 4);
    put(26, 1, 2); // planes
    put(28, static_cast<uint32_t>(bits), 2);
    put(34, static_cast<uint32_t>(pitch * static_cast<size_t>(image.height)), 4);
    if (bits == 8) {
        put(46, 256, 4); // colours used
        // Palette entries are written with their top byte cleared, so alpha never reaches the
        // file.
        for (size_t i = 0; i < 256; ++i)
            put(54 + 4 * i, image.palette[i] & 0x00FFFFFF, 4);
    }
    // File rows are bottom-up: file row k is picture row height - 1 - k.
    for (int32_t k = 0; k < image.height; ++k) {
        const int32_t y = image.height - 1 - k;
        size_t at = dataStart + pitch * static_cast<size_t>(k);
        // At 24 bits only the low three bytes of each 0xAARRGGBB value are written, dropping
        // alpha; at 32 bits all four go out in the Image's own byte order.
        for (int32_t x = 0; x < image.width; ++x, at += static_cast<size_t>(bits / 8)) {
            const uint32_t value = image.depth == 8 ? image.row(y)[x] : image.row32(y)[x];
            put(at, value, bits / 8);
        }
    }
    return file;
}

} // namespace zelk::picture
