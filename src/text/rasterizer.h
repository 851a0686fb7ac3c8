#pragma once
#include "text/glyph_bitmap.h"
#include "text/pixel_target.h"

#include <array>
#include <cstdint>

namespace zelk::text {

// The three renderings of one glyph.  Positions are 64-bit so that no script-given
// position or size can overflow; pixels outside the target are skipped.
//
// Tables every smooth and outlined rendering uses: the number of set bits of each byte
// and the start-up square-root table (entry i = integer square root of 64 * i).
struct RasterTables {
    const std::array<uint8_t, 256>& popcount;
    const std::array<uint8_t, 1024>& sqrtTable;
};

// GlyphCells (glyph_bitmap.h): cells of 8 x 8 supersamples aligned to multiples of 8 in
// absolute supersampled coordinates, for the glyph placed at (left, top) eighths of a
// pixel from the character cell; cell (i, j) is output pixel
// (x + left / 8 + i, y + top / 8 + j), the divisions rounding down.  The renderings
// make the cells on first use and reuse them while the placement stays the same.

// Entry i = number of set bits of i.
std::array<uint8_t, 256> buildPopcountTable();

// Integer square root, rounded down, of 0 <= v <= 65535 from the square-root table:
// up to 1023 the entry of v shifted right by 3, above it the entry of v / 64 plus one
// when (s + 1)^2 <= v.
int32_t tableSqrt(const std::array<uint8_t, 1024>& table, int32_t v);

// The value a colour stores in a pixel of the given size when written unchanged: the
// low byte, the low 16 bits of the colour through the 32-bit channel masks, the low
// three bytes, or the whole colour.
void storePlain(uint8_t* pixel, int32_t bytesPerPixel, uint32_t colour);

// Plain rendering: every set bit (row r, column c) writes the colour at
// (x + left + c, y + top + r).  Rows above the top and bits past the right and bottom
// edges are skipped; a glyph that would start left of column 0 is moved right to start
// at column 0.
void drawPlain(PixelTarget& target, int64_t x, int64_t y, int64_t left, int64_t top,
               const GlyphBitmap& glyph, uint32_t colour);

// Smooth rendering of a glyph rendered at 8 times the size; left and top in eighths of
// a pixel.  background: the colour blended against, or -1 for the pixels' own.
void drawSmooth(PixelTarget& target, const RasterTables& tables, int64_t x, int64_t y, int64_t left,
                int64_t top, const GlyphBitmap& glyph, GlyphCells& cells, uint32_t colour,
                int32_t background);

// Outlined rendering with the kernel pattern: fill from the low 16 bits, outline from
// the high 16 bits (bit i selects the cell at (i % 4 - 2, i / 4 - 2)).
void drawOutlined(PixelTarget& target, const RasterTables& tables, int64_t x, int64_t y,
                  int64_t left, int64_t top, const GlyphBitmap& glyph, GlyphCells& cells,
                  uint32_t kernel, uint32_t colour, uint32_t outlineColour, int32_t background);

} // namespace zelk::text
