/*
 * Draws 1-bit glyph bitmaps into a PixelTarget in three ways: plain (each set bit takes the
 * colour), smooth (each pixel blended by how many of its 64 supersamples are set) and outlined
 * (fill and outline coverage gathered from neighbouring cells through a kernel). The glyph's
 * placement left, top is given in eighths of a pixel. The smooth and outlined paths first cut the
 * bitmap into 8 x 8 supersample cells for that placement and keep them in the caller's GlyphCells,
 * so a repeat draw at the same placement skips the counting. Blending works on squared channel
 * values, and tableSqrt turns the result back into a channel.
 */
#include "text/rasterizer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zelk::text {
namespace {

// Channels of a colour or pixel, low byte first: blue, green, red.  A 1-byte pixel has
// one channel (its byte).
struct Channels {
    int32_t c[3] = {0, 0, 0};
};

// Only the low three bytes are read; the alpha byte is handled separately by alphaOf.
Channels channelsOf(uint32_t colour) {
    Channels ch;
    for (int k = 0; k < 3; ++k)
        ch.c[k] = static_cast<int32_t>((colour >> (8 * k)) & 0xFF);
    return ch;
}

// memcpy lets a pixel at any address be read as a native-order word, whatever its alignment.
uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// A 2-byte pixel holds the low 16 bits of a 0x00RRGGBB value (the channel masks are
// those of 32-bit pixels), so it reads back as green and blue.
Channels readPixel(const uint8_t* p, int32_t bytesPerPixel) {
    Channels ch;
    switch (bytesPerPixel) {
    case 1:
        ch.c[0] = p[0];
        break;
    case 2:
        ch.c[0] = p[0];
        ch.c[1] = p[1];
        break;
    case 3:
        ch.c[0] = p[0];
        ch.c[1] = p[1];
        ch.c[2] = p[2];
        break;
    default:
        ch = channelsOf(load32(p));
        break;
    }
    return ch;
}

// Stores blended channels: a 4-byte pixel gets the given alpha byte.
void storeChannels(uint8_t* p, int32_t bytesPerPixel, const Channels& ch, uint32_t alpha) {
    const uint32_t rgb = static_cast<uint32_t>(ch.c[2]) << 16 |
                         static_cast<uint32_t>(ch.c[1]) << 8 | static_cast<uint32_t>(ch.c[0]);
    switch (bytesPerPixel) {
    case 1:
        p[0] = static_cast<uint8_t>(ch.c[0]);
        break;
    case 2:
        // Only the low 16 bits of 0x00RRGGBB are kept, so red is lost, which matches how readPixel
        // reads a 2-byte pixel back.
        p[0] = static_cast<uint8_t>(rgb);
        p[1] = static_cast<uint8_t>(rgb >> 8);
        break;
    case 3:
        p[0] = static_cast<uint8_t>(ch.c[0]);
        p[1] = static_cast<uint8_t>(ch.c[1]);
        p[2] = static_cast<uint8_t>(ch.c[2]);
        break;
    default:
        store32(p, alpha << 24 | rgb);
        break;
    }
}

// Alpha byte of a colour; 0 counts as opaque.
uint32_t alphaOf(uint32_t colour) {
    const uint32_t a = colour >> 24;
    return a == 0 ? 255 : a;
}

// Sets the cells' size for the placement, emptying what was made for another one.
void placeCells(GlyphCells& cells, int64_t left, int64_t top, const GlyphBitmap& glyph) {
    // Example: left = 13 (1 pixel and 5 eighths) and width 10 give (5 + 10 + 7) >> 3 = 2 columns;
    // top = -20 and height 10 give (-11 >> 3) - (-20 >> 3) + 1 = -2 + 3 + 1 = 2 rows.
    const auto columns = static_cast<int32_t>(((left & 7) + glyph.width + 7) >> 3);
    const auto rows = static_cast<int32_t>(((top + glyph.height - 1) >> 3) - (top >> 3) + 1);
    // Same placement and size: the coverage and bits already built are kept, so they are not
    // counted again.
    if (cells.left == left && cells.top == top && cells.columns == columns && cells.rows == rows)
        return;
    cells.left = left;
    cells.top = top;
    cells.columns = columns;
    cells.rows = rows;
    cells.coverage.clear();
    cells.bits.clear();
}

// Calls visit(cell column, cell row, row within the cell, the cell's 8 supersample bits
// of that row) for every non-zero byte of the glyph's rows shifted to absolute columns.
template <typename Visit>
void forEachCellByte(const GlyphCells& cells, const GlyphBitmap& glyph, Visit visit) {
    // The glyph starts left & 7 supersamples into its first cell, so each cell byte is made from
    // the tail of the previous source byte and the head of the current one.
    const int shift = static_cast<int>(cells.left & 7);
    const int32_t rowBytes = (glyph.width + 7) >> 3;
    const int64_t firstRow = cells.top >> 3;
    for (int32_t r = 0; r < glyph.height; ++r) {
        // The arithmetic shift rounds down, so cell rows stay correct for negative tops.
        const int64_t j = ((cells.top + r) >> 3) - firstRow;
        const int sub = static_cast<int>((cells.top + r) & 7);
        const uint8_t* row = glyph.bits.data() + static_cast<size_t>(r) * glyph.pitch;
        uint32_t prev = 0;
        for (int32_t i = 0; i < cells.columns; ++i) {
            // The column past the last source byte reads 0, letting the bits shifted out of that
            // byte land in the extra column.
            const uint32_t cur = i < rowBytes ? row[i] : 0;
            // Example with shift 3: prev 0x05 and cur 0xC0 give (0x05C0 >> 3) & 0xFF = 0xB8, the
            // last three bits of prev followed by the first five of cur.
            const uint32_t b = ((prev << 8 | cur) >> shift) & 0xFF;
            prev = cur;
            if (b) visit(i, static_cast<int32_t>(j), sub, b);
        }
    }
}

// Empty cells around the outlined rendering's cells: kernel offsets reach 2 cells left
// and up and 1 right and down, of pixels 1 left and up and 2 right and down of the cells.
constexpr int64_t kMargin = 3;

size_t cellCount(const GlyphCells& cells) {
    return static_cast<size_t>(cells.columns) * static_cast<size_t>(cells.rows);
}

// Adds up the set bits one byte at a time through the table; a fully covered cell gives 64.
int32_t popcount64(const std::array<uint8_t, 256>& table, uint64_t v) {
    int32_t n = 0;
    for (int k = 0; k < 8; ++k)
        n += table[(v >> (8 * k)) & 0xFF];
    return n;
}

// The Porter-Duff style compositing of the outlined rendering into a frame with alpha
// against its own pixels: fill weight p and outline weight q (each 0 to 64).
uint32_t compositeAlpha(const RasterTables& t, uint32_t pixel, const Channels& fg,
                        const Channels& ol, int64_t p, int64_t q) {
    // p + q must be above 0, since 255 / n divides by it; drawOutlined skips the pixel when both
    // weights are 0.
    const int64_t n = p + q;
    const int64_t m = pixel >> 24;
    const Channels d = channelsOf(pixel);
    // r scales the coverage n (0 to 64) to about 0 to 255; n = 64 gives 255.
    const int64_t r = 4 * n - 1;
    // u is 255 times the resulting alpha; that alpha byte is written as u / 255 below.
    const int64_t u = 255 * m + (255 - m) * r;
    const int64_t w = 1020 - 255 / n;
    const int64_t z = 255 - r;
    Channels out;
    for (int k = 0; k < 3; ++k) {
        const int64_t f2 = int64_t(fg.c[k]) * fg.c[k], o2 = int64_t(ol.c[k]) * ol.c[k];
        const int64_t d2 = int64_t(d.c[k]) * d.c[k];
        // Example with an opaque fill, p = 64 and q = 0: r = 255, u = 65025 and z = 0, so the old
        // pixel drops out and s = f² * 64 * 1017 / 65025, just over f².
        const int64_t s = ((f2 * p + o2 * q) * w + z * m * d2) / u;
        // Full coverage by an opaque fill and outline can come out a little above 255²
        // (w reaches 1017 of 1020); the root of anything from 255² on is 255.
        out.c[k] = tableSqrt(t.sqrtTable, static_cast<int32_t>(std::min<int64_t>(s, 65535)));
    }
    return static_cast<uint32_t>(u / 255) << 24 | static_cast<uint32_t>(out.c[2]) << 16 |
           static_cast<uint32_t>(out.c[1]) << 8 | static_cast<uint32_t>(out.c[0]);
}

} // namespace

// Number of set bits of each byte value; this turns a cell row's bits into supersample counts.
std::array<uint8_t, 256> buildPopcountTable() {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        int n = 0;
        for (int b = i; b; b >>= 1)
            n += b & 1;
        table[static_cast<size_t>(i)] = static_cast<uint8_t>(n);
    }
    return table;
}

int32_t tableSqrt(const std::array<uint8_t, 1024>& table, int32_t v) {
    // For v up to 1023 the table entry is read shifted right by 3.
    if (v <= 1023) return table[static_cast<size_t>(v)] >> 3;
    // For larger v, the entry for v / 64 is the first guess for the root. It is raised by one when
    // (s + 1)² <= v, because s * (s + 2) = (s + 1)² - 1.
    const int32_t s = table[static_cast<size_t>(v >> 6)];
    return s * (s + 2) < v ? s + 1 : s;
}

void storePlain(uint8_t* pixel, int32_t bytesPerPixel, uint32_t colour) {
    switch (bytesPerPixel) {
    case 1:
        pixel[0] = static_cast<uint8_t>(colour);
        break;
    case 2: {
        // v is the colour's low 24 bits; as in storeChannels, only its low 16 bits are written.
        const uint32_t v = (colour & 0x00FF0000u) + (colour & 0x0000FF00u) + (colour & 0x000000FFu);
        pixel[0] = static_cast<uint8_t>(v);
        pixel[1] = static_cast<uint8_t>(v >> 8);
        break;
    }
    case 3:
        pixel[0] = static_cast<uint8_t>(colour);
        pixel[1] = static_cast<uint8_t>(colour >> 8);
        pixel[2] = static_cast<uint8_t>(colour >> 16);
        break;
    default:
        store32(pixel, colour);
        break;
    }
}

void drawPlain(PixelTarget& target, int64_t x, int64_t y, int64_t left, int64_t top,
               const GlyphBitmap& glyph, uint32_t colour) {
    if (!target.drawable() || glyph.empty()) return;
    const int64_t x0 = std::max<int64_t>(0, x + left);
    const int32_t bpp = target.bytesPerPixel;
    for (int32_t r = 0; r < glyph.height; ++r) {
        const int64_t py = y + top + r;
        // Rows above the target are skipped. Rows only go downward, so the first row below the
        // target ends the loop.
        if (py < 0) continue;
        if (py >= target.height) break;
        // Columns are clipped at the target's right edge.
        const int64_t columns = std::min<int64_t>(glyph.width, target.width - x0);
        for (int64_t c = 0; c < columns; ++c)
            if (glyph.bit(static_cast<int32_t>(c), r))
                storePlain(target.at(x0 + c, py), bpp, colour);
    }
}

void drawSmooth(PixelTarget& target, const RasterTables& tables, int64_t x, int64_t y, int64_t left,
                int64_t top, const GlyphBitmap& glyph, GlyphCells& cells, uint32_t colour,
                int32_t background) {
    if (!target.drawable() || glyph.empty()) return;
    placeCells(cells, left, top, glyph);
    // Coverage is counted only when empty, that is on first use or after placeCells discarded
    // cells made for another placement.
    if (cells.coverage.empty()) {
        cells.coverage.assign(cellCount(cells), 0);
        forEachCellByte(cells, glyph, [&](int32_t i, int32_t j, int, uint32_t bits) {
            uint8_t& cell = cells.coverage[static_cast<size_t>(j) * cells.columns + i];
            // Each cell collects up to 8 rows of 8 bits, so its count stays within 0 to 64 and
            // fits a byte.
            cell = static_cast<uint8_t>(cell + tables.popcount[bits]);
        });
    }
    const GlyphCells& grid = cells;
    // Cell 0 lies in the pixel floor(left / 8), the same rounding placeCells used.
    const int64_t offsetX = left >> 3, offsetY = top >> 3;

    const uint32_t alpha = alphaOf(colour);
    const int32_t bpp = target.bytesPerPixel;
    const int channels = bpp == 1 ? 1 : 3;
    const Channels fg = channelsOf(colour);
    const Channels bgFixed = channelsOf(static_cast<uint32_t>(background));
    for (int32_t j = 0; j < grid.rows; ++j) {
        const int64_t py = y + offsetY + j;
        if (py < 0 || py >= target.height) continue;
        for (int32_t i = 0; i < grid.columns; ++i) {
            int32_t v = grid.coverage[static_cast<size_t>(j) * grid.columns + i];
            const int64_t px = x + offsetX + i;
            if (v == 0 || px < 0 || px >= target.width) continue;
            // A colour alpha byte of 128 scales a full cell's 64 down to 64 * 128 / 255 = 32.
            if (alpha != 255) v = v * static_cast<int32_t>(alpha) / 255;
            uint8_t* p = target.at(px, py);
            // background -1 blends over the target's own pixel; any other value is a fixed
            // background colour.
            const Channels bg = background == -1 ? readPixel(p, bpp) : bgFixed;
            Channels out;
            for (int k = 0; k < channels; ++k) {
                const int32_t b2 = bg.c[k] * bg.c[k];
                // Example: foreground 255, background 0 and v = 32 give s = (32 * 65025) >> 6 =
                // 32512, whose root is about 180.
                const int32_t s = b2 + ((v * (fg.c[k] * fg.c[k] - b2)) >> 6);
                out.c[k] = tableSqrt(tables.sqrtTable, s);
            }
            storeChannels(p, bpp, out, 0);
        }
    }
}

void drawOutlined(PixelTarget& target, const RasterTables& tables, int64_t x, int64_t y,
                  int64_t left, int64_t top, const GlyphBitmap& glyph, GlyphCells& cells,
                  uint32_t kernel, uint32_t colour, uint32_t outlineColour, int32_t background) {
    if (!target.drawable() || glyph.empty()) return;
    // The cells with a margin of 3 empty cells on every side, so that every kernel
    // offset of every output pixel reads a cell.
    placeCells(cells, left, top, glyph);
    // Each cell row carries kMargin empty cells on both sides, and whole rows of them above and
    // below.
    const int64_t stride = int64_t(cells.columns) + 2 * kMargin;
    if (cells.bits.empty()) {
        cells.bits.assign(static_cast<size_t>(stride * (int64_t(cells.rows) + 2 * kMargin)), 0);
        forEachCellByte(cells, glyph, [&](int32_t i, int32_t j, int sub, uint32_t bits) {
            // Row sub of the cell lands in byte sub of its 64-bit word.
            cells.bits[static_cast<size_t>((j + kMargin) * stride + i + kMargin)] |=
                static_cast<uint64_t>(bits) << (8 * sub);
        });
    }
    const GlyphCells& grid = cells;
    const int64_t offsetX = left >> 3, offsetY = top >> 3;

    int64_t fill[16], outline[16]; // kernel offsets as steps in the cell array
    int fills = 0, outlines = 0;
    for (int i = 0; i < 16; ++i) {
        // Kernel bits form a 4 x 4 grid of cell offsets from -2 to +1: bit i is row i / 4 - 2 and
        // column i % 4 - 2, so bit 10 is the cell itself. The low 16 bits are the fill kernel, the
        // high 16 the outline kernel.
        const int64_t step = (i / 4 - 2) * stride + (i % 4 - 2);
        if (kernel >> i & 1) fill[fills++] = step;
        if (kernel >> (16 + i) & 1) outline[outlines++] = step;
    }

    const uint32_t fillAlpha = alphaOf(colour), outlineAlpha = alphaOf(outlineColour);
    const int32_t bpp = target.bytesPerPixel;
    const int channels = bpp == 1 ? 1 : 3;
    // Only 4-byte targets with a meaningful alpha that blend over their own pixels take the
    // alpha-compositing path.
    const bool composite = bpp == 4 && target.hasAlpha && background == -1;
    const Channels fg = channelsOf(colour), ol = channelsOf(outlineColour);
    const Channels bgFixed = channelsOf(static_cast<uint32_t>(background));
    // Output reaches one pixel beyond the cells on every side. With offsets of -2 to +1, these
    // reads stay inside the 3-cell margin.
    for (int32_t j = -1; j <= grid.rows + 1; ++j) {
        const int64_t py = y + offsetY + j;
        if (py < 0 || py >= target.height) continue;
        for (int32_t i = -1; i <= grid.columns + 1; ++i) {
            const int64_t px = x + offsetX + i;
            if (px < 0 || px >= target.width) continue;
            const uint64_t* own = grid.bits.data() + (j + kMargin) * stride + (i + kMargin);
            uint64_t f = 0, o = 0;
            for (int k = 0; k < fills; ++k)
                f |= own[fill[k]];
            for (int k = 0; k < outlines; ++k)
                o |= own[outline[k]];
            const int32_t vf = popcount64(tables.popcount, f);
            // Outline coverage counts only supersamples the fill does not already cover.
            const int32_t vo = popcount64(tables.popcount, o & ~f);
            if (vf == 0 && vo == 0) continue;
            uint8_t* p = target.at(px, py);
            // A fully covered, opaque fill is written straight as the colour, with no blending.
            if (vf == 64 && vo == 0 && fillAlpha == 255) {
                storePlain(p, bpp, colour);
                continue;
            }
            const int32_t wf = vf * static_cast<int32_t>(fillAlpha) / 255;
            const int32_t wo = vo * static_cast<int32_t>(outlineAlpha) / 255;
            if (composite) {
                if (wf + wo == 0) continue;
                store32(p, compositeAlpha(tables, load32(p), fg, ol, wf, wo));
                continue;
            }
            const Channels bg = background == -1 ? readPixel(p, bpp) : bgFixed;
            Channels out;
            for (int k = 0; k < channels; ++k) {
                const int32_t b2 = bg.c[k] * bg.c[k];
                const int32_t s =
                    b2 + ((wf * (fg.c[k] * fg.c[k] - b2) + wo * (ol.c[k] * ol.c[k] - b2)) >> 6);
                out.c[k] = tableSqrt(tables.sqrtTable, s);
            }
            // Blended pixels of 4-byte targets are written fully opaque here, unlike drawSmooth,
            // which writes alpha 0.
            storeChannels(p, bpp, out, 0xFF);
        }
    }
}

} // namespace zelk::text
