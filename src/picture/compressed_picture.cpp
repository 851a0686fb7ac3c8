#include "picture/compressed_picture.h"

#include "gfx/frame/pixel.h"
#include "gfx/gfx_state.h"
#include "gfx/transition/transition_copy_bytes.h"
#include "picture/fd_format.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zelk::gfx {

namespace {

using PictureStreamDecoder = bool (*)(int32_t, int32_t, int32_t, const uint8_t*, size_t, uint32_t*);

bool pictureFits(const PictureHeader& h) {
    return static_cast<int64_t>(h.width) * h.height <= kMaxCompressedPicturePixels;
}

// Decodes the picture into a zeroed buffer in storage order with the spare pixels
// after it.  The buffer is left empty when it cannot be allocated.
bool decodeToBuffer(const PictureHeader& h, const uint8_t* bytes, size_t size,
                    PictureStreamDecoder decoder, std::vector<uint32_t>& buffer) {
    size_t count =
        static_cast<size_t>(static_cast<int64_t>(h.width) * h.height + kPictureSparePixels);
    try {
        buffer.assign(count, 0);
    } catch (const std::bad_alloc&) {
        buffer.clear();
        return false;
    }
    const uint8_t* stream = size > kPictureHeaderSize ? bytes + kPictureHeaderSize : bytes;
    size_t streamSize = size > kPictureHeaderSize ? size - kPictureHeaderSize : 0;
    return decoder(h.width, h.height, h.depth, stream, streamSize, buffer.data());
}

// How the decoded pixels reach the frame.  Raw rows keep every byte (a 32-bit frame
// takes the whole value, alpha included; an 8-bit one its low byte); plotted pixels
// blend by their alpha byte over the frame (alpha 0 stores the value as it is).
enum class DrawMode { RawRows, Plotted };

DrawMode drawModeOf(int32_t depth, int32_t m1, int32_t m2) {
    if (depth != kAlphaPictureDepth) return DrawMode::RawRows;
    if (m1 == m2 && m1 != 255) return DrawMode::RawRows;
    return DrawMode::Plotted;
}

void drawPicture(Runtime& rt, Frame& frame, int32_t x, int32_t y, const uint8_t* bytes, size_t size,
                 int32_t m1, int32_t m2, PictureStreamDecoder decoder) {
    PictureHeader h = readPictureHeader(bytes, size);
    if (!pictureFits(h)) return;

    // Visible part, in picture columns and rows (rows counted from the picture's top).
    int64_t colBegin = std::max<int64_t>(0, -static_cast<int64_t>(x));
    int64_t colEnd = std::min<int64_t>(h.width, static_cast<int64_t>(frame.width) - x);
    int64_t rowBegin = std::max<int64_t>(0, -static_cast<int64_t>(y));
    int64_t rowEnd = std::min<int64_t>(h.height, static_cast<int64_t>(frame.height) - y);

    // Nothing visible or nothing drawable: decoding would change nothing.
    if (colBegin < colEnd && rowBegin < rowEnd && frame.drawable()) {
        std::vector<uint32_t> buffer;
        decodeToBuffer(h, bytes, size, decoder, buffer);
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
    drawPicture(rt, frame, x, y, bytes, size, m1, m2, decodePictureFd);
}

void decodeFe(Runtime& rt, Frame& frame, int32_t x, int32_t y, const uint8_t* bytes, size_t size,
              int32_t m1, int32_t m2) {
    drawPicture(rt, frame, x, y, bytes, size, m1, m2, decodePictureFe);
}

bool decodeCompressedPicture(const uint8_t* bytes, size_t size, DecodedPicture& out) {
    out = DecodedPicture{};
    PictureHeader h = readPictureHeader(bytes, size);
    if (h.kind == CompressedFormat::None || !pictureFits(h)) return false;

    std::vector<uint32_t> buffer;
    bool complete = decodeToBuffer(
        h, bytes, size, h.kind == CompressedFormat::Fd ? decodePictureFd : decodePictureFe, buffer);
    if (buffer.empty()) return false;

    out.width = h.width;
    out.height = h.height;
    out.depth = h.depth;
    out.complete = complete;
    out.pixels.resize(static_cast<size_t>(h.width) * h.height);
    if (out.pixels.empty()) return true;  // an empty picture: no rows to copy
    for (int64_t r = 0; r < h.height; ++r)
        std::memcpy(out.pixels.data() + r * h.width, buffer.data() + (h.height - 1 - r) * h.width,
                    static_cast<size_t>(h.width) * sizeof(uint32_t));
    return true;
}

} // namespace zelk::gfx
