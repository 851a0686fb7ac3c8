// The three renderings on glyph bitmaps made by hand: coverage and its cells, the
// blends, the alpha compositing, and the pixel sizes of 1 to 4 bytes.
#include "gfx/startup_tables.h"
#include "text/rasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace zelk::text {
namespace {

// A glyph bitmap from rows of '#' and '.'.
GlyphBitmap bitmap(const std::vector<std::string>& rows) {
    GlyphBitmap g;
    g.height = static_cast<int32_t>(rows.size());
    g.width = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
    g.pitch = ((g.width + 31) / 32) * 4;
    g.bits.assign(static_cast<size_t>(g.pitch) * g.height, 0);
    for (int32_t r = 0; r < g.height; ++r)
        for (int32_t c = 0; c < g.width; ++c)
            if (rows[static_cast<size_t>(r)][static_cast<size_t>(c)] == '#')
                g.bits[static_cast<size_t>(r) * g.pitch + c / 8] |=
                    static_cast<uint8_t>(0x80 >> (c % 8));
    return g;
}

// A solid glyph of w x h supersamples.
GlyphBitmap solid(int32_t w, int32_t h) {
    return bitmap(
        std::vector<std::string>(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '#')));
}

// Pixels of any size in a top-down buffer.
struct Canvas {
    int32_t width, height, bpp;
    std::vector<uint8_t> bytes;
    PixelTarget target;

    Canvas(int32_t w, int32_t h, int32_t bytesPerPixel, uint32_t fill = 0, bool alpha = false)
        : width(w), height(h), bpp(bytesPerPixel),
          bytes(static_cast<size_t>(w * h * bytesPerPixel)) {
        for (int32_t i = 0; i < w * h; ++i)
            for (int32_t b = 0; b < bpp; ++b)
                bytes[static_cast<size_t>(i * bpp + b)] = static_cast<uint8_t>(fill >> (8 * b));
        target = PixelTarget{bytes.data(), int64_t(w) * bpp, w, h, bpp, alpha};
    }
    uint32_t at(int32_t x, int32_t y) const {
        uint32_t v = 0;
        for (int32_t b = 0; b < bpp; ++b)
            v |= uint32_t(bytes[static_cast<size_t>((y * width + x) * bpp + b)]) << (8 * b);
        return v;
    }
};

class RasterizerTest : public ::testing::Test {
  protected:
    std::array<uint8_t, 256> popcount = buildPopcountTable();
    std::array<uint8_t, 1024> sqrtTable = gfx::buildSqrtTable();
    RasterTables tables{popcount, sqrtTable};

    // The renderings with cells made afresh.
    void smooth(Canvas& c, int64_t x, int64_t y, int64_t left, int64_t top, const GlyphBitmap& g,
                uint32_t colour, int32_t background) {
        GlyphCells cells;
        drawSmooth(c.target, tables, x, y, left, top, g, cells, colour, background);
    }
    void outlined(Canvas& c, int64_t x, int64_t y, int64_t left, int64_t top, const GlyphBitmap& g,
                  uint32_t kernel, uint32_t colour, uint32_t outline, int32_t background) {
        GlyphCells cells;
        drawOutlined(c.target, tables, x, y, left, top, g, cells, kernel, colour, outline,
                     background);
    }

    // One channel of the smooth blend of white over black at coverage v (of 64).
    static int32_t whiteOverBlack(int32_t v) {
        return static_cast<int32_t>(std::floor(std::sqrt(double((v * 65025) >> 6))));
    }
};

TEST_F(RasterizerTest, TableSquareRootIsTheRoundedDownRootOfEveryBlendedValue) {
    for (int32_t v = 0; v <= 65535; ++v)
        ASSERT_EQ(tableSqrt(sqrtTable, v), static_cast<int32_t>(std::floor(std::sqrt(double(v)))))
            << v;
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(popcount[static_cast<size_t>(i)], __builtin_popcount(i));
}

TEST_F(RasterizerTest, SmoothCoverageOfWhiteOnBlack) {
    // Cells of 8 x 8 supersamples: a full cell, half of one (32 of 64), one sample.
    Canvas c(4, 1, 4, 0xFF123456);
    GlyphBitmap g = bitmap({
        "################....#...",
        "################........",
        "################........",
        "################........",
        "########................",
        "########................",
        "########................",
        "########................",
    });
    smooth(c, 0, 0, 0, 0, g, 0xFFFFFF, 0);
    EXPECT_EQ(c.at(0, 0), 0x00FFFFFFu);                   // full: white, alpha byte 0
    EXPECT_EQ(c.at(1, 0), 0x00B4B4B4u);                   // half: floor(sqrt(255² / 2)) = 180
    EXPECT_EQ(c.at(2, 0), whiteOverBlack(1) * 0x010101u); // one sample of 64
    EXPECT_EQ(c.at(3, 0), 0xFF123456u);                   // no coverage: untouched
}

TEST_F(RasterizerTest, SmoothColourAlphaWeighsTheCoverage) {
    struct Case {
        uint32_t colour;
        int32_t expected;
    };
    // Alpha 0 counts as opaque; alpha 0x80 takes 64 * 128 / 255 = 32 of the 64 samples.
    for (const Case& k : {Case{0x00FFFFFF, 255}, Case{0xFFFFFFFF, 255}, Case{0x80FFFFFF, 180}}) {
        Canvas c(1, 1, 4);
        smooth(c, 0, 0, 0, 0, solid(8, 8), k.colour, 0);
        EXPECT_EQ(c.at(0, 0), uint32_t(k.expected) * 0x010101u) << std::hex << k.colour;
    }
}

TEST_F(RasterizerTest, SmoothBlendsAgainstTheBackgroundOrThePixels) {
    GlyphBitmap half = solid(8, 4); // 32 of 64 samples
    // A fixed background colour: red 255 -> blue 255 at half coverage:
    // red sqrt(65025 - 32512) = 180, blue sqrt(32512) = 180.
    Canvas fixed(1, 1, 4, 0x0000FF00);
    smooth(fixed, 0, 0, 0, 0, half, 0x0000FF, 0xFF0000);
    EXPECT_EQ(fixed.at(0, 0), 0x00B400B4u);
    // Background -1: the pixel's own channels (green here).
    Canvas own(1, 1, 4, 0xFF00FF00);
    smooth(own, 0, 0, 0, 0, half, 0x0000FF, -1);
    EXPECT_EQ(own.at(0, 0), 0x0000B4B4u);
}

TEST_F(RasterizerTest, CellsFollowAbsoluteSupersampleCoordinatesAboveAndLeftOfTheOrigin) {
    // A 9 x 9 block at left = top = -1 (eighths) covers supersamples -1 to 7: the cells
    // rounding down are pixel -1 (one sample column or row) and pixel 0 (eight).
    // Truncating divisions would put all of it into pixel (0, 0) with 81 "samples".
    Canvas c(3, 3, 1);
    smooth(c, 1, 1, -1, -1, solid(9, 9), 0xFF, 0);
    EXPECT_EQ(c.at(0, 0), uint32_t(whiteOverBlack(1)));
    EXPECT_EQ(c.at(1, 0), uint32_t(whiteOverBlack(8)));
    EXPECT_EQ(c.at(0, 1), uint32_t(whiteOverBlack(8)));
    EXPECT_EQ(c.at(1, 1), 255u);
    EXPECT_EQ(c.at(2, 2), 0u);
    // Further left: left = -13 puts the block's first 5 columns into pixel -2 ... of a
    // glyph drawn at x = 2: pixel 0 gets 5 columns x 8 rows, pixel 1 gets 4 of 9.
    Canvas d(4, 1, 1);
    smooth(d, 2, 0, -13, 0, solid(9, 8), 0xFF, 0);
    EXPECT_EQ(d.at(0, 0), uint32_t(whiteOverBlack(5 * 8)));
    EXPECT_EQ(d.at(1, 0), uint32_t(whiteOverBlack(4 * 8)));
    EXPECT_EQ(d.at(2, 0), 0u);
}

TEST_F(RasterizerTest, CellsKeptWithAGlyphServeOnlyTheirOwnPlacement) {
    // The same cells drawn at another position within a pixel are made again: the
    // result equals a fresh drawing, in both renderings.
    const GlyphBitmap g = bitmap({"###.#.##.#", "#.#.###..#", "..#######.", "#........#"});
    GlyphCells kept;
    for (int64_t left : {0, 3, 3, -5, 0}) {
        for (int64_t top : {0, 6, -2}) {
            Canvas reused(6, 4, 4), fresh(6, 4, 4);
            drawSmooth(reused.target, tables, 2, 2, left, top, g, kept, 0xFFFFFF, 0);
            smooth(fresh, 2, 2, left, top, g, 0xFFFFFF, 0);
            EXPECT_EQ(reused.bytes, fresh.bytes) << left << "," << top;
            Canvas reusedOutline(6, 4, 4), freshOutline(6, 4, 4);
            drawOutlined(reusedOutline.target, tables, 2, 2, left, top, g, kept, 0xEAE00400u,
                         0xFFFFFF, 0xFF0000, 0);
            outlined(freshOutline, 2, 2, left, top, g, 0xEAE00400u, 0xFFFFFF, 0xFF0000, 0);
            EXPECT_EQ(reusedOutline.bytes, freshOutline.bytes) << left << "," << top;
        }
    }
}

TEST_F(RasterizerTest, PlainWritesByPixelSize) {
    struct Case {
        int32_t bpp;
        uint32_t expected;
    };
    // 1: low byte; 2: low 16 bits through the 32-bit masks; 3: low three bytes; 4: all.
    for (const Case& k : {Case{1, 0x44}, Case{2, 0x3344}, Case{3, 0x223344}, Case{4, 0x11223344}}) {
        Canvas c(2, 1, k.bpp);
        drawPlain(c.target, 0, 0, 0, 0, bitmap({"#."}), 0x11223344);
        EXPECT_EQ(c.at(0, 0), k.expected) << k.bpp;
        EXPECT_EQ(c.at(1, 0), 0u) << k.bpp;
    }
}

TEST_F(RasterizerTest, PlainClipsRowsAndMovesAGlyphLeftOfTheFrameToColumnZero) {
    Canvas c(4, 3, 4);
    GlyphBitmap g = bitmap({"#.#", "##.", ".##"});
    // top = -1: the first row is above the frame; x + left = -2: the glyph starts at 0.
    drawPlain(c.target, 1, 0, -3, -1, g, 1);
    const std::vector<std::vector<uint32_t>> expected{{1, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}};
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(c.at(x, y), expected[y][x]) << x << "," << y;
    // Past the right and bottom edges nothing is written (and nothing wraps around).
    Canvas d(2, 2, 4);
    drawPlain(d.target, 1, 1, 0, 0, solid(3, 3), 7);
    EXPECT_EQ(d.at(1, 1), 7u);
    EXPECT_EQ(d.at(0, 0) + d.at(1, 0) + d.at(0, 1), 0u);
}

TEST_F(RasterizerTest, SmoothAndOutlinedStoreOneToThreeBytePixels) {
    // Full coverage of 0x00102030 over 0: 4 bytes 0x00102030 (smooth), 3 bytes blue,
    // green, red, 2 bytes the low 16 bits, 1 byte the low channel.
    for (int32_t bpp = 1; bpp <= 4; ++bpp) {
        Canvas c(1, 1, bpp);
        smooth(c, 0, 0, 0, 0, solid(8, 8), 0x00102030, 0);
        const uint32_t all = 0x00102030u;
        const uint32_t expected = bpp == 1 ? 0x30 : bpp == 2 ? 0x2030 : all;
        EXPECT_EQ(c.at(0, 0), expected) << bpp;
    }
    // The outlined blend of a partly covered pixel stores alpha 0xFF in 4-byte pixels.
    Canvas c(1, 1, 4);
    outlined(c, 0, 0, 0, 0, solid(8, 4), 0x0400, 0xFFFFFF, 0, 0);
    EXPECT_EQ(c.at(0, 0), 0xFFB4B4B4u);
}

TEST_F(RasterizerTest, OutlinedKernelDrawsTheFillAndAOnePixelOutline) {
    // One full cell at (2, 2) with print's kernel: the fill is written unchanged, the
    // eight neighbours get the outline colour, nothing else changes.
    Canvas c(5, 5, 4, 0xFFABCDEF);
    outlined(c, 2, 2, 0, 0, solid(8, 8), 0xEAE00400u, 0x00FFFF00, 0x000000FF, 0);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            uint32_t expected = 0xFFABCDEF;
            if (x == 2 && y == 2)
                expected = 0x00FFFF00; // plain value: alpha byte 0 as given
            else if (x >= 1 && x <= 3 && y >= 1 && y <= 3)
                expected = 0xFF0000FF;
            EXPECT_EQ(c.at(x, y), expected) << x << "," << y;
        }
}

TEST_F(RasterizerTest, OutlinedKernelReachesTwoCellsRightAndBelow) {
    // Kernel bit 0 (offset -2, -2) as the outline: the cell's outline lands two pixels
    // right of and below it; bit 15 (offset 1, 1) one pixel left of and above it.
    Canvas c(6, 6, 4);
    outlined(c, 2, 2, 0, 0, solid(8, 8), 0x00010000u | 0x80000000u, 0xFFFFFF, 0x0000FF, 0);
    EXPECT_EQ(c.at(4, 4), 0xFF0000FFu);
    EXPECT_EQ(c.at(1, 1), 0xFF0000FFu);
    EXPECT_EQ(c.at(2, 2), 0u); // no fill bits in this kernel
    EXPECT_EQ(c.at(3, 3), 0u);
}

TEST_F(RasterizerTest, OutlinedAlphaCompositingIntoFramesWithAlpha) {
    struct Case {
        const char* what;
        uint32_t pixel;
        GlyphBitmap glyph;
        uint32_t colour;
        uint32_t expected;
    };
    const Case cases[] = {
        // Half a cell of opaque white over a transparent pixel: pure white at alpha
        // u / 255 = 255 * 127 / 255.
        {"half over transparent", 0x00000000, solid(8, 4), 0xFFFFFF, 0x7FFFFFFF},
        // Over opaque black: the channels blend like the smooth rendering (180).
        {"half over black", 0xFF000000, solid(8, 4), 0xFFFFFF, 0xFFB4B4B4},
        // A full cell of a colour with alpha 254: 63 samples; the products reach
        // 65025 * 63 * 1016 (more than 32 bits): root of 64008 = 252.
        {"64-bit products", 0xFF000000, solid(8, 8), 0xFEFFFFFF, 0xFFFCFCFC},
        // Full and opaque: the colour as it is.
        {"full opaque", 0x80102030, solid(8, 8), 0x00FFFFFF, 0x00FFFFFF},
    };
    for (const Case& k : cases) {
        Canvas c(1, 1, 4, k.pixel, true);
        outlined(c, 0, 0, 0, 0, k.glyph, 0x0400, k.colour, 0xFF0000, -1);
        EXPECT_EQ(c.at(0, 0), k.expected) << k.what;
    }
    // The same frame against a fixed background blends instead.
    Canvas c(1, 1, 4, 0x00000000, true);
    outlined(c, 0, 0, 0, 0, solid(8, 4), 0x0400, 0xFFFFFF, 0xFF0000, 0);
    EXPECT_EQ(c.at(0, 0), 0xFFB4B4B4u);
}

} // namespace
} // namespace zelk::text
