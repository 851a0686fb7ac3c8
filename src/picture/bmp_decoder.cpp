/*
 * Decodes Windows bitmaps into 32-bit images: readBmpLayout reads size, bit count, pitch and pixel
 * offset from the header, bmpRow maps a top-down row index onto the bottom-up file rows within the
 * given bytes, and decodeBmp walks every row and converts each pixel by its bit count.
 */
#include "picture/bmp_decoder.h"

namespace zelk::picture {
namespace {

constexpr size_t kHeaderSize = 54;       // file header and information header
constexpr size_t kPaletteSize = 256 * 4; // blue, green, red, reserved per entry

} // namespace

BmpLayout readBmpLayout(const uint8_t* bytes, size_t size) {
    // A field running past the end reads as 0, so a truncated header gives width or height 0 and
    // decodeBmp rejects the file.
    auto field = [&](size_t at, size_t width) -> uint32_t {
        if (at + width > size) return 0;
        return width == 2 ? bmpLe16(bytes + at) : bmpLe32(bytes + at);
    };
    BmpLayout l;
    l.width = static_cast<int32_t>(field(18, 4));
    l.height = static_cast<int32_t>(field(22, 4));
    l.bits = static_cast<int16_t>(field(28, 2));
    // Whole bytes per row, rounded up to a multiple of 4: width 5 at 24 bits gives 15 bytes,
    // padded to 16.
    l.pitch = ((int64_t(l.width) * l.bits + 7) / 8 + 3) & ~int64_t(3);
    l.dataStart = l.bits == 8 ? kHeaderSize + kPaletteSize : kHeaderSize;
    return l;
}

BmpRow bmpRow(const BmpLayout& l, const uint8_t* bytes, size_t size, int64_t y) {
    if (!l.supported()) return {};
    // Rows are stored bottom-up, so y 0 is the last file row; the 128-bit product cannot wrap for
    // any height and pitch.
    unsigned __int128 rowStart = l.dataStart + static_cast<unsigned __int128>(l.height - 1 - y) *
                                                   static_cast<uint64_t>(l.pitch);
    if (rowStart >= size) return {};
    return {bytes + static_cast<size_t>(rowStart),
            static_cast<int64_t>((size - static_cast<size_t>(rowStart)) / l.bytesPerPixel())};
}

bool decodeBmp(const uint8_t* bytes, size_t size, Image& out) {
    const BmpLayout l = readBmpLayout(bytes, size);
    if (l.width <= 0 || l.height <= 0 || !allocateImage(out, l.width, l.height, 32)) {
        out = Image{};
        return false;
    }
    for (int32_t y = 0; y < l.height && l.supported(); ++y) {
        const BmpRow row = bmpRow(l, bytes, size, y);
        // Only pixels the file holds are read; a short or missing row leaves the rest of its
        // target row as allocated.
        const int64_t end = row.held < l.width ? row.held : l.width;
        uint32_t* target = out.row32(y);
        for (int64_t x = 0; x < end; ++x) {
            const uint8_t* p = row.bytes + x * l.bytesPerPixel();
            uint32_t value;
            switch (l.bits) {
            case 8:
                value = bmpPaletteEntry(bytes, *p);
                // Colour-keyed pixels are skipped, not written, so they keep the allocated value.
                if (isBmpColourKey(value)) continue;
                value |= 0xFF000000u;
                break;
            case 16:
                value = bmpColour16(p);
                break;
            case 24:
                value = bmpColour24(p);
                if (isBmpColourKey(value)) continue;
                value |= 0xFF000000u;
                break;
            default: // 32
                value = bmpLe32(p);
                break;
            }
            target[x] = value;
        }
    }
    return true;
}

} // namespace zelk::picture
