/*
 * captureGrid samples a rows-by-columns grid spread over a w-by-h area and stores each sample as
 * four little-endian bytes. drawBlock does the reverse, stretching such a grid over a w-by-h area
 * pixel by pixel through psetPixel.
 */
#include "gfx/draw/capture_block.h"

#include "gfx/draw/draw_ops.h"
#include "gfx/frame/pixel.h"

#include <algorithm>

namespace zelk::gfx {

void captureGrid(const Frame& f, int32_t x, int32_t y, int32_t w, int32_t h, int32_t rows,
                 int32_t columns, char* out) {
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < columns; ++j) {
            // Example: w = 100 and columns = 4 sample offsets 0, 25, 50 and 75, and out must hold
            // 4 * rows * columns bytes.
            int64_t px = x + (j * w) / columns, py = y + (i * h) / rows;
            // Samples that fall off the frame read as 0xFFFFFFFF.
            uint32_t v = 0xFFFFFFFFu;
            if (px >= 0 && py >= 0 && px < f.width && py < f.height)
                v = static_cast<uint32_t>(
                        readPixel(f, static_cast<int32_t>(px), static_cast<int32_t>(py))) |
                    0xFF000000u;
            size_t at = static_cast<size_t>(4 * (i * columns + j));
            for (int k = 0; k < 4; ++k)
                out[at + k] = static_cast<char>(v >> (8 * k));
        }
}

void drawBlock(Runtime& rt, Frame& f, int32_t x, int32_t y, int32_t w, int32_t h, int32_t rows,
               int32_t columns, const uint8_t* bytes, int64_t size) {
    if (w <= 0 || h <= 0) return;
    const int64_t available = std::max<int64_t>(size, 0);
    // Only the part of the block that lies on the frame is walked.
    const int64_t i0 = std::max<int64_t>(0, -int64_t(y)),
                  i1 = std::min<int64_t>(h, int64_t(f.height) - y);
    const int64_t j0 = std::max<int64_t>(0, -int64_t(x)),
                  j1 = std::min<int64_t>(w, int64_t(f.width) - x);
    for (int64_t i = i0; i < i1; ++i)
        for (int64_t j = j0; j < j1; ++j) {
            // Each pixel takes the nearest grid entry: with h = 10 and rows = 2, frame rows 0-4
            // read grid row 0 and rows 5-9 read grid row 1. The check above has already made w and
            // h positive.
            int64_t index = ((i * rows) / h) * columns + (j * columns) / w;
            if (index < 0 || index >= available / 4) continue;
            const uint8_t* p = bytes + 4 * index;
            uint32_t colour = p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
            psetPixel(rt, f, static_cast<int32_t>(x + j), static_cast<int32_t>(y + i), colour);
        }
}

} // namespace zelk::gfx
