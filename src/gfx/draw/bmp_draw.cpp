/*
 * Draws a decoded BMP at (x, y), clipped to the frame, where c0..c1 and r0..r1 are the image
 * columns and rows that land on it. Pixels are converted according to bit depth, and colour-keyed
 * 8- and 24-bit pixels are skipped. The changed area is marked afterwards even when nothing was
 * drawn.
 */
#include "gfx/draw/picture_draw.h"

#include "gfx/frame/pixel.h"
#include "picture/bmp_decoder.h"

#include <algorithm>

namespace zelk::gfx {

void decodeBmp(Runtime& rt, Frame& frame, int32_t x, int32_t y, const uint8_t* bytes, size_t size,
               int32_t m1, int32_t m2) {
    using namespace picture;
    const BmpLayout layout = readBmpLayout(bytes, size);
    // Example: x = -3 gives c0 = 3, and a frame width of 100 with x = 90 and an image width of 20
    // gives c1 = 10.
    const int64_t c0 = std::max<int64_t>(0, -int64_t(x));
    const int64_t c1 = std::min<int64_t>(layout.width, int64_t(frame.width) - x);
    const int64_t r0 = std::max<int64_t>(0, -int64_t(y));
    const int64_t r1 = std::min<int64_t>(layout.height, int64_t(frame.height) - y);

    if (layout.supported() && frame.drawable() && c0 < c1 && r0 < r1) {
        const int64_t bytesPerPixel = layout.bytesPerPixel();
        const bool toIndexFrame = frame.depth == 8;
        for (int64_t r = r0; r < r1; ++r) {
            // Anything the file does not hold is skipped, pixel by pixel, so a file cut
            // short draws what it has.
            const BmpRow source = bmpRow(layout, bytes, size, r);
            const int64_t end = std::min(c1, source.held);
            const auto fy = static_cast<int32_t>(y + r);
            for (int64_t c = c0; c < end; ++c) {
                const uint8_t* p = source.bytes + c * bytesPerPixel;
                const auto fx = static_cast<int32_t>(x + c);
                uint32_t value;
                switch (layout.bits) {
                case 8:
                    if (toIndexFrame) {
                        // An 8-bit frame takes the raw index byte, while other frames get the
                        // palette colour made opaque.
                        frame.row(fy)[fx] = *p;
                        continue;
                    }
                    value = bmpPaletteEntry(bytes, *p);
                    if (isBmpColourKey(value)) continue;
                    value |= 0xFF000000u;
                    break;
                // 16-bit pixels get no key test and keep the alpha that bmpColour16 gives.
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
                    // When m1 and m2 differ, the pixel goes through plotPixel instead of being
                    // written raw.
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
    // The second corner is the last drawn pixel, inclusive.
    markFrameChanged(rt, frame, static_cast<int32_t>(x + c1 - 1), static_cast<int32_t>(y + r1 - 1));
}

} // namespace zelk::gfx
