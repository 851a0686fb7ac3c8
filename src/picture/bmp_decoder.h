#pragma once
#include "picture/image.h"

#include <cstddef>
#include <cstdint>

namespace zelk::picture {

// A Windows bitmap as this runtime reads it: 8 (with a 256-entry palette at 54), 16
// (5-5-5), 24 or 32 bits per pixel, bottom-up rows padded to 4 bytes, pixels at 54 or,
// for 8 bits, after the palette.  Only width, height and bit count of the header are
// used; header fields the file does not hold read as 0 (an empty picture).
struct BmpLayout {
    int32_t width = 0;
    int32_t height = 0;
    int16_t bits = 0;
    int64_t pitch = 0;    // bytes per file row
    size_t dataStart = 0; // offset of the bottom row

    bool supported() const { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }
    int64_t bytesPerPixel() const { return bits / 8; }
};
BmpLayout readBmpLayout(const uint8_t* bytes, size_t size);

// Row y of the picture (0 = top) as the file holds it: its first byte and the number
// of whole pixels from there to the end of the file (more than the width for every row
// but the top one); nullptr and 0 when the file ends before the row.  Never points
// outside the `size` bytes given.
struct BmpRow {
    const uint8_t* bytes = nullptr;
    int64_t held = 0;
};
BmpRow bmpRow(const BmpLayout& layout, const uint8_t* bytes, size_t size, int64_t y);

// Pure blue is the colour key of 8- and 24-bit pictures: such pixels are not drawn.
constexpr bool isBmpColourKey(uint32_t colour) {
    return (colour & 0xFFFFFF) == 0x0000FF;
}

inline uint32_t bmpLe16(const uint8_t* p) {
    return p[0] | p[1] << 8;
}
inline uint32_t bmpLe32(const uint8_t* p) {
    return bmpLe16(p) | bmpLe16(p + 2) << 16;
}

// Palette entry `index` of an 8-bit picture as 0x??RRGGBB (the reserved byte on top).
// The palette lies before the first row, so it is inside the file whenever a pixel is.
inline uint32_t bmpPaletteEntry(const uint8_t* bytes, uint8_t index) {
    return bmpLe32(bytes + 54 + 4 * size_t(index));
}

// An opaque 0xAARRGGBB from a 16-bit (5-5-5) pixel.
inline uint32_t bmpColour16(const uint8_t* p) {
    uint32_t v = bmpLe16(p);
    return (((v & 0x7C00) << 9) + ((v & 0x03E0) << 6) + ((v & 0x001F) << 3)) | 0xFF000000u;
}

// 0x00RRGGBB from a 24-bit pixel.
inline uint32_t bmpColour24(const uint8_t* p) {
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Decodes a whole bitmap into a 32-bit picture the way bmpload draws it into a new
// 32-bit frame with m1 = m2: 8-, 16- and 24-bit pixels opaque, 32-bit pixels as stored;
// colour-keyed pixels, pixels the file does not hold and every pixel of a bit count
// it cannot read are 0.  False, leaving `out` empty, when the header's size is not
// positive or too large for an Image.
bool decodeBmp(const uint8_t* bytes, size_t size, Image& out);

} // namespace zelk::picture
