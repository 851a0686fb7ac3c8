#include "gfx/draw/picture_draw.h"

#include "gfx/copy/copy_bytes.h"
#include "gfx/frame/pixel.h"
#include "picture/compressed_picture.h"

#include <algorithm>

namespace zelk::gfx {

namespace {

using picture::PictureHeader;
using picture::PictureStreamDecoder;

// How the decoded pixels reach the frame.  Raw rows keep every byte (a 32-bit frame
// takes the whole value, alpha included; an 8-bit one its low byte); plotted pixels
// blend by their alpha byte over the frame (alpha 0 stores the value as it is).
enum class DrawMode { RawRows, Plotted };

DrawMode drawModeOf(int32_t depth, int32_t m1, int32_t m2) {
    if (depth != picture::kAlphaPictureDepth) return DrawMode::RawRows;
    if (m1 == m2 && m1 != 255) return DrawMode::RawRows;
    return DrawMode::Plotted;
}

void drawPicture(Runtime& rt, Frame& frame, int32_t x, int32_t y, const uint8_t* bytes, size_t size,
                 int32_t m1, int32_t m2, PictureStreamDecoder decoder) {
    PictureHeader h = picture::readPictureHeader(bytes, size);
    if (!picture::pictureFits(h)) return;

    // Visible part, in picture columns and rows (rows counted from the picture's top).
    int64_t colBegin = std::max<int64_t>(0, -static_cast<int64_t>(x));
    int64_t colEnd = std::min<int64_t>(h.width, static_cast<int64_t>(frame.width) - x);
    int64_t rowBegin = std::max<int64_t>(0, -static_cast<int64_t>(y));
    int64_t rowEnd = std::min<int64_t>(h.height, static_cast<int64_t>(frame.height) - y);

    // Nothing visible or nothing drawable: decoding would change nothing.
    if (colBegin < colEnd && rowBegin < rowEnd && frame.drawable()) {
        std::vector<uint32_t> buffer;
        picture::decodeStoredPixels(h, bytes, size, decoder, buffer);
        if (!buffer.empty()) {
            DrawMode mode = drawModeOf(h.depth, m1, m2);
            for (int64_t r = rowBegin; r < rowEnd; ++r) {
                const uint32_t* source = buffer.data() + (h.height - 1 - r) * h.width;
                int32_t fy = static_cast<int32_t>(y + r);
                if (mode == DrawMode::Plotted) {
                    for (int64_t c = colBegin; c < colEnd; ++c)
                        plotPixel(frame, static_cast<int32_t>(x + c), fy, source[c]);
                } else if (frame.depth == 32) {
                    copyBytes(frame.row32(fy) + x + colBegin, source + colBegin,
                              static_cast<size_t>(colEnd - colBegin) * sizeof(uint32_t),
                              rt.env.mmx != 0);
                } else {
                    uint8_t* row = frame.row(fy) + x;
                    for (int64_t c = colBegin; c < colEnd; ++c)
                        row[c] = static_cast<uint8_t>(source[c]);
                }
            }
        }
    }
    markFrameChanged(rt, frame, x, y);
    markFrameChanged(rt, frame, static_cast<int32_t>(x + colEnd - 1),
                     static_cast<int32_t>(y + rowEnd - 1));
}

} // namespace

void decodeFd(Runtime& rt, Frame& frame, int32_t x, int32_t y, const uint8_t* bytes, size_t size,
              int32_t m1, int32_t m2) {
    drawPicture(rt, frame, x, y, bytes, size, m1, m2, picture::decodePictureFd);
}

void decodeFe(Runtime& rt, Frame& frame, int32_t x, int32_t y, const uint8_t* bytes, size_t size,
              int32_t m1, int32_t m2) {
    drawPicture(rt, frame, x, y, bytes, size, m1, m2, picture::decodePictureFe);
}

} // namespace zelk::gfx
