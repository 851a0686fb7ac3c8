#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelk::text {

// A glyph as the font engine hands it over in its 1-bit format: the bitmap of the
// black box, most significant bit first, rows padded to whole 32-bit words, and where
// the box sits relative to the glyph origin on the baseline.
struct GlyphBitmap {
    int32_t width = 0, height = 0; // black box
    int32_t pitch = 0;             // bytes per row, a multiple of 4
    int32_t originX = 0;           // left edge of the box, right of the origin
    int32_t originY = 0;           // top edge of the box, above the baseline
    std::vector<uint8_t> bits;     // pitch * height bytes; bits past width are 0

    bool empty() const { return width <= 0 || height <= 0; }
    bool bit(int32_t column, int32_t row) const {
        return (bits[static_cast<size_t>(row) * pitch + (column >> 3)] >> (7 - (column & 7))) & 1;
    }
};

// The glyph cut into the pixel cells of the smooth and outlined renderings (see
// rasterizer.h).
struct GlyphCells {
    int64_t left = 0, top = 0; // the placement they were made for, eighths of a pixel
    int32_t columns = 0, rows = 0;
    std::vector<uint8_t> coverage; // smooth: set supersamples of each cell (0 to 64)
    std::vector<uint64_t> bits;    // outlined: the 64 supersamples of each cell, within a
                                   // margin of empty cells
};

// A glyph of a font at one size: the bitmap and the font's ascent (outline text
// metrics), both in the pixels of that size; and its cells once a rendering made them
// (kept with the cached glyph: drawing it again skips the counting).
struct Glyph {
    GlyphBitmap bitmap;
    int32_t ascent = 0;
    mutable GlyphCells cells;
};

} // namespace zelk::text
