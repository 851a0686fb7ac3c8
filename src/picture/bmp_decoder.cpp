#include "picture/bmp_decoder.h"

#include "gfx/frame/pixel.h"

#include <algorithm>

namespace zelk::gfx {
namespace {

constexpr size_t kHeaderSize = 54;       // file header and information header
constexpr size_t kPaletteSize = 256 * 4; // blue, green, red, reserved per entry

uint32_t le16(const uint8_t* p) {
    return p[0] | p[1] << 8;
}
uint32_t le32(const uint8_t* p) {
    return le16(p) | le16(p + 2) << 16;
}

constexpr bool pureBlue(uint32_t v) {
    return (v & 0xFFFFFF) == 0x0000FF;
}

} // namespace

void decodeBmp(Runtime& rt, Frame& frame, int32_t x, int32_t y, const uint8_t* bytes, size_t size,
               int32_t m1, int32_t m2) {
    // Header fields the file does not hold read as 0 (an empty picture).
    auto field = [&](size_t at, size_t width) -> uint32_t {
        if (at + width > size) return 0;
        return width == 2 ? le16(bytes + at) : le32(bytes + at);
    };
    const auto width = static_cast<int32_t>(field(18, 4));
    const auto height = static_cast<int32_t>(field(22, 4));
    const auto bits = static_cast<int16_t>(field(28, 2));

    const int64_t c0 = std::max<int64_t>(0, -int64_t(x));
    const int64_t c1 = std::min<int64_t>(width, int64_t(frame.width) - x);
    const int64_t r0 = std::max<int64_t>(0, -int64_t(y));
    const int64_t r1 = std::min<int64_t>(height, int64_t(frame.height) - y);

    const bool supported = bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (supported && frame.drawable() && c0 < c1 && r0 < r1) {
        const int64_t bytesPerPixel = bits / 8;
        const int64_t pitch = ((int64_t(width) * bits + 7) / 8 + 3) & ~int64_t(3);
        const size_t dataStart = bits == 8 ? kHeaderSize + kPaletteSize : kHeaderSize;
        const bool toIndexFrame = frame.depth == 8;
        for (int64_t r = r0; r < r1; ++r) {
            // Offset of the row in the file; anything the file does not hold is skipped,
            // pixel by pixel, so a file cut short draws what it has.
            unsigned __int128 rowStart =
                dataStart +
                static_cast<unsigned __int128>(height - 1 - r) * static_cast<uint64_t>(pitch);
            if (rowStart >= size) continue;
            const int64_t available =
                static_cast<int64_t>((size - static_cast<size_t>(rowStart)) / bytesPerPixel);
            const int64_t end = std::min(c1, available);
            const uint8_t* row = bytes + static_cast<size_t>(rowStart);
            const auto fy = static_cast<int32_t>(y + r);
            for (int64_t c = c0; c < end; ++c) {
                const uint8_t* p = row + c * bytesPerPixel;
                const auto fx = static_cast<int32_t>(x + c);
                uint32_t value;
                switch (bits) {
                case 8:
                    if (toIndexFrame) {
                        frame.row(fy)[fx] = *p;
                        continue;
                    }
                    value = le32(bytes + kHeaderSize + 4 * size_t(*p));
                    if (pureBlue(value)) continue;
                    value |= 0xFF000000u;
                    break;
                case 16: {
                    uint32_t v = le16(p);
                    value = (((v & 0x7C00) << 9) + ((v & 0x03E0) << 6) + ((v & 0x001F) << 3)) |
                            0xFF000000u;
                    break;
                }
                case 24:
                    value = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                    if (pureBlue(value)) continue;
                    value |= 0xFF000000u;
                    break;
                default: // 32
                    value = le32(p);
                    if (m1 != m2) {
                        plotPixel(frame, fx, fy, value);
                        continue;
                    }
                    break;
                }
                writeRaw(frame, fx, fy, value);
            }
        }
    }
    markFrameChanged(rt, frame, static_cast<int32_t>(x + c0), static_cast<int32_t>(y + r0));
    markFrameChanged(rt, frame, static_cast<int32_t>(x + c1 - 1), static_cast<int32_t>(y + r1 - 1));
}

} // namespace zelk::gfx
