#pragma once
#include <cstdint>

namespace zelk::text {

// The pixels text is drawn into: a frame (rows bottom-up) or a picture of a dialog
// (rows top-down).  Pixels of 1 to 4 bytes; any other size draws nothing.
struct PixelTarget {
    uint8_t* row0 = nullptr; // first byte of image row 0 (the top row)
    int64_t rowStep = 0;     // bytes from one image row to the next (negative: bottom-up)
    int32_t width = 0, height = 0;
    int32_t bytesPerPixel = 0;
    bool hasAlpha = false; // the top byte of a 4-byte pixel is a meaningful alpha

    bool drawable() const {
        return row0 && width > 0 && height > 0 && bytesPerPixel >= 1 && bytesPerPixel <= 4;
    }
    bool inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint8_t* at(int64_t x, int64_t y) const { return row0 + y * rowStep + x * bytesPerPixel; }
};

} // namespace zelk::text
