// drawText with the test fonts: layout, the three renderings pixel for pixel, vertical
// text, the middle dot's fixed face, frames of each depth, and the caches.
#include "text_fixture.h"

#include <cmath>

namespace zelk::test {
namespace {

using namespace glyphs;
using Rows = std::vector<std::string>;

// The smooth channel of white over black at coverage v of 64.
uint32_t whiteOverBlack(int64_t v) {
    return static_cast<uint32_t>(std::floor(std::sqrt(double((v * 65025) >> 6))));
}

// Rows [y0, y1) of a picture.
Rows rows(const Rows& all, size_t y0, size_t y1) {
    return Rows(all.begin() + y0, all.begin() + y1);
}

TEST_F(TextTest, NegativePositionDrawsNothing) {
    auto& f = makeFrame(32, 16);
    draw(f, text::kPlain, -1, 0, kBlock, 0xFFFFFF, 16, 16);
    draw(f, text::kSmooth, 0, -1, kBlock, 0xFFFFFF, 16, 16);
    EXPECT_EQ(picture(f, 0xFFFFFF, 0), Rows(16, std::string(32, '.')));
    EXPECT_TRUE(changes.empty());
}

TEST_F(TextTest, CharactersAdvanceByTheirCellsAndReportTheirAreas) {
    auto& f = makeFrame(40, 18);
    draw(f, text::kPlain, 0, 0, "AA" + kBlock, 0xFFFFFF, 16, 16);
    Rows expected(16, std::string(32, '#') + std::string(8, '.'));
    expected.push_back(std::string(40, '.'));
    expected.push_back(std::string(40, '.'));
    EXPECT_EQ(picture(f, 0xFFFFFF, 0), expected);

    // With 20-pixel cells: one-byte characters 10 apart, two-byte ones 20 apart; each
    // reports (x, y) and (x + 24, y + 24).
    changes.clear();
    draw(f, text::kPlain, 0, 0, "AA", 0xFFFFFF, 20, 20);
    using P = std::pair<int32_t, int32_t>;
    EXPECT_EQ(changes, (std::vector<P>{{0, 0}, {24, 24}, {10, 0}, {34, 24}}));
    changes.clear();
    draw(f, text::kPlain, 0, 0, kBlock + kBlock, 0xFFFFFF, 20, 20);
    EXPECT_EQ(changes, (std::vector<P>{{0, 0}, {24, 24}, {20, 0}, {44, 24}}));
    changes.clear();
    // A space has no black box: nothing drawn, but its place and its report.
    draw(f, text::kPlain, 0, 0, kSpace + "A", 0xFFFFFF, 20, 20);
    EXPECT_EQ(changes, (std::vector<P>{{0, 0}, {24, 24}, {20, 0}, {44, 24}}));
}

TEST_F(TextTest, TextEndsAtItsNulAndAtALeadByteWithoutTrailByte) {
    using P = std::pair<int32_t, int32_t>;
    auto& f = makeFrame(64, 16);
    draw(f, text::kPlain, 0, 0, std::string("A\0A", 3), 0xFFFFFF, 16, 16);
    EXPECT_EQ(changes, (std::vector<P>{{0, 0}, {20, 20}}));
    changes.clear();
    draw(f, text::kPlain, 0, 0, "A\x88", 0xFFFFFF, 16, 16);
    EXPECT_EQ(changes, (std::vector<P>{{0, 0}, {20, 20}}));
}

TEST_F(TextTest, PlainGlyphsPixelForPixel) {
    auto& f = makeFrame(48, 16);
    draw(f, text::kPlain, 0, 0, kHStroke + kVStroke + kRing, 0xFFFFFF, 16, 16);
    const Rows all = picture(f, 0xFFFFFF, 0);
    const std::string ringFull = "..############..", ringSides = "..##........##..", none(16, '.');
    for (int y = 0; y < 16; ++y) {
        const std::string row = all[static_cast<size_t>(y)];
        EXPECT_EQ(row.substr(0, 16), y == 7 ? std::string(16, '#') : none) << "一 row " << y;
        EXPECT_EQ(row.substr(16, 16), ".......#........") << "｜ row " << y;
        const std::string ring = y < 2 || y > 13 ? none : (y < 4 || y > 11) ? ringFull : ringSides;
        EXPECT_EQ(row.substr(32, 16), ring) << "あ row " << y;
    }
}

TEST_F(TextTest, SmoothCoverageOfAGlyphAboveTheAscentAndLeftOfTheOrigin) {
    // ※ spans x from -1.5 to 3.5 pixels and from 1.8 pixels above the cell's top to 4
    // pixels below it: supersample columns [-12, 28) and rows [-13, 32) of the cell.
    // Each pixel's coverage is its overlap with that box.
    auto& f = makeFrame(16, 16);
    draw(f, text::kSmooth, 8, 8, kOverhang, 0xFFFFFF, 16, 16);
    auto overlap = [](int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
        return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
    };
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const int64_t sx = 8 * (x - 8), sy = 8 * (y - 8);
            const int64_t v = overlap(sx, sx + 8, -12, 28) * overlap(sy, sy + 8, -13, 32);
            const uint32_t expected = v == 0 ? 0 : whiteOverBlack(v) * 0x010101u;
            EXPECT_EQ(px(f, x, y), expected) << x << "," << y << " coverage " << v;
        }
}

TEST_F(TextTest, OutlinedStyleDrawsAOnePixelOutlineAroundEveryStroke) {
    auto& f = makeFrame(22, 16, 32, 0x11111111);
    draw(f, static_cast<int32_t>(text::kOutlineKernel), 2, 0, kHStroke, 0xFFFFFF, 16, 16, 0,
         0xFF0000);
    const uint32_t white = 0x00FFFFFF, red = 0xFFFF0000, old = 0x11111111;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 22; ++x) {
            uint32_t expected = old;
            if (y >= 6 && y <= 8 && x >= 1 && x <= 18) expected = red;
            if (y == 7 && x >= 2 && x <= 17) expected = white;
            EXPECT_EQ(px(f, x, y), expected) << x << "," << y;
        }
}

TEST_F(TextTest, VerticalTextStandsUprightOneCellBelowTheOther) {
    // Two-byte characters are the vertical face's turned glyphs turned back by the glyph
    // matrix: they stand upright, like one-byte characters, which are not turned.
    auto& f = makeFrame(16, 48);
    draw(f, text::kPlain, 0, 0, kHalfBlock + "A" + kBlock, 0xFFFFFF, 16, -16);
    const Rows all = picture(f, 0xFFFFFF, 0);
    EXPECT_EQ(rows(all, 0, 16), Rows(16, "########........"));
    EXPECT_EQ(rows(all, 16, 32), Rows(16, "########........"));
    EXPECT_EQ(rows(all, 32, 48), Rows(16, std::string(16, '#')));
    using P = std::pair<int32_t, int32_t>;
    EXPECT_EQ(changes, (std::vector<P>{{0, 0}, {20, 20}, {0, 16}, {20, 36}, {0, 32}, {20, 52}}));
}

TEST_F(TextTest, VerticalTextUsesTheVerticalAlternates) {
    auto& h = makeFrame(32, 16);
    draw(h, text::kPlain, 0, 0, kLongVowel + kComma, 0xFFFFFF, 16, 16);
    auto& v = makeFrame(16, 32);
    draw(v, text::kPlain, 0, 0, kLongVowel + kComma, 0xFFFFFF, 16, -16);
    const Rows across = picture(h, 0xFFFFFF, 0), down = picture(v, 0xFFFFFF, 0);
    for (int y = 0; y < 16; ++y) {
        const size_t r = static_cast<size_t>(y);
        // ー: a bar across, in vertical text a bar down.
        EXPECT_EQ(across[r].substr(0, 16),
                  y == 7 || y == 8 ? ".##############." : std::string(16, '.'))
            << y;
        EXPECT_EQ(down[r], y >= 1 && y <= 14 ? ".......##......." : std::string(16, '.')) << y;
        // 、: bottom left, in vertical text top right.
        EXPECT_EQ(across[r].substr(16), y >= 12 ? ".####..........." : std::string(16, '.')) << y;
        EXPECT_EQ(down[16 + r], y >= 1 && y <= 4 ? "..........####.." : std::string(16, '.')) << y;
    }
}

TEST_F(TextTest, NonSquareVerticalCellsExchangeTheFontsHeightAndWidth) {
    // Cells 16 wide and 32 high: the font is 16 high and 16 wide per half cell, so an
    // upright two-byte glyph is 16 pixels wide and 32 high.  The smooth renderings place
    // it by the font height (in the cell); the plain rendering by the cell height, 16
    // pixels further right.
    auto& smooth = makeFrame(40, 32);
    draw(smooth, text::kSmooth, 0, 0, kHalfBlock, 0xFFFFFF, 16, -32);
    EXPECT_EQ(picture(smooth, 0xFFFFFF, 0), Rows(32, "########" + std::string(32, '.')));
    auto& plain = makeFrame(40, 32);
    draw(plain, text::kPlain, 0, 0, kHalfBlock, 0xFFFFFF, 16, -32);
    EXPECT_EQ(picture(plain, 0xFFFFFF, 0),
              Rows(32, std::string(16, '.') + "########" + std::string(16, '.')));
}

TEST_F(TextTest, TheMiddleDotAlwaysComesFromTheFixedGothicFace) {
    // The selected face's middle dot is a small square; the fixed face's a full block.
    for (const char* face : {"ZelkTestMono", "ZelkTestCff", "ゼルク等幅"}) {
        t.rt.env.fontName = cp932(face);
        auto& h = makeFrame(16, 16);
        draw(h, text::kPlain, 0, 0, kMiddleDot, 0xFFFFFF, 16, 16);
        EXPECT_EQ(picture(h, 0xFFFFFF, 0), Rows(16, std::string(16, '#'))) << face;
        auto& v = makeFrame(16, 16);
        draw(v, text::kSmooth, 0, 0, kMiddleDot, 0xFFFFFF, 16, -16);
        EXPECT_EQ(picture(v, 0xFFFFFF, 0), Rows(16, std::string(16, '#'))) << face;
    }
    // Not a middle dot: the selected face's own glyphs.
    t.rt.env.fontName = "ZelkTestMono";
    auto& f = makeFrame(16, 16);
    draw(f, text::kPlain, 0, 0, kRing, 0xFFFFFF, 16, 16);
    EXPECT_EQ(picture(f, 0xFFFFFF, 0)[0], std::string(16, '.'));
}

TEST_F(TextTest, TheClockwiseGlyphMatrixTurnsTheTopToTheRight) {
    // 、 at 16 pixels: x 1 to 5, y -2 to 2 (above the baseline).  Turned by
    // (x, y) -> (y, -x): x -2 to 2, y -5 to -1.
    text::FontDescription font{"ZelkTestMono", 16, 8};
    const text::Glyph& upright = text().fonts.glyph(font, 0x8141, text::GlyphMatrix::identity());
    EXPECT_EQ(upright.bitmap.originX, 1);
    EXPECT_EQ(upright.bitmap.originY, 2);
    const text::Glyph& turned = text().fonts.glyph(font, 0x8141, text::GlyphMatrix::clockwise());
    EXPECT_EQ(turned.bitmap.originX, -2);
    EXPECT_EQ(turned.bitmap.originY, -1);
    EXPECT_EQ(turned.bitmap.width, 4);
    EXPECT_EQ(turned.bitmap.height, 4);
    EXPECT_EQ(turned.ascent, 14);
}

TEST_F(TextTest, PrintStylesChooseTheRendering) {
    struct Case {
        int32_t style;
        int32_t mode;
        uint32_t outline;
        int32_t background;
    };
    const Case cases[] = {
        {0x00FF00, text::kPlain, 0xFFFFFFFF, 0},
        {0xFF0000, text::kSmooth, 0xFFFFFFFF, 0},
        {0x0000FF, text::kSmooth, 0xFFFFFFFF, -1},
        {0x123456, static_cast<int32_t>(text::kOutlineKernel), 0x123456, 0},
    };
    // ※ has partly covered pixels, which tell the renderings and backgrounds apart.
    for (const Case& k : cases) {
        auto& printed = makeFrame(20, 20, 32, 0xFF00FF00);
        int32_t slot = -1;
        for (int32_t s = 0; s < gfx::kFrameSlots; ++s)
            if (gfx::frameAt(t.rt, s) == &printed) slot = s;
        // print: frame, x, y, width, height, colour, style, value (script order).
        for (int32_t arg : {slot, 3, 3, 16, 16, 0x0000FF, k.style})
            t.pushInt(arg);
        t.pushString(kOverhang);
        dispatchCommand(t.rt, t.task(), static_cast<int32_t>(Cmd::c_print));
        auto& drawn = makeFrame(20, 20, 32, 0xFF00FF00);
        draw(drawn, k.mode, 3, 3, kOverhang, 0x0000FF, 16, 16, k.background, k.outline);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x)
                ASSERT_EQ(px(printed, x, y), px(drawn, x, y))
                    << std::hex << k.style << " at " << x << "," << y;
    }
    // The styles do differ on these pixels.
    auto& plain = makeFrame(20, 20, 32, 0xFF00FF00);
    draw(plain, text::kPlain, 3, 3, kOverhang, 0x0000FF, 16, 16);
    auto& smooth = makeFrame(20, 20, 32, 0xFF00FF00);
    draw(smooth, text::kSmooth, 3, 3, kOverhang, 0x0000FF, 16, 16, -1);
    EXPECT_NE(picture(plain, 0x0000FF, 0xFF00FF00), picture(smooth, 0x0000FF, 0xFF00FF00));
}

TEST_F(TextTest, FramesOfEveryDepth) {
    struct Case {
        int32_t depth;
        std::vector<uint8_t> bytes; // pixel (0, 0) after a plain 0x11223344
    };
    const Case cases[] = {
        {8, {0x44}}, {16, {0x44, 0x33}}, {24, {0x44, 0x33, 0x22}}, {32, {0x44, 0x33, 0x22, 0x11}}};
    for (const Case& k : cases) {
        auto& f = makeFrame(16, 16, k.depth);
        draw(f, text::kPlain, 0, 0, kBlock, 0x11223344, 16, 16);
        const uint8_t* top = f.row(0);
        EXPECT_EQ(std::vector<uint8_t>(top, top + k.bytes.size()), k.bytes) << k.depth;
        const uint8_t* bottom = f.row(15);
        EXPECT_EQ(bottom[0], 0x44) << k.depth; // the whole cell, in the frame's row order
    }
    // A depth that is not a whole number of bytes draws nothing but still reports.
    auto& odd = makeFrame(16, 16, 4);
    changes.clear();
    draw(odd, text::kSmooth, 0, 0, kBlock, 0xFFFFFF, 16, 16);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(TextTest, HugeAndNegativeCellsDrawNothingOrStayInTheFrame) {
    using P = std::pair<int32_t, int32_t>;
    auto& f = makeFrame(32, 32);
    draw(f, text::kSmooth, 0, 0, kBlock + kBlock, 0xFFFFFF, 100000, 100000);
    EXPECT_EQ(picture(f, 0xFFFFFF, 0), Rows(32, std::string(32, '.')));
    EXPECT_EQ(changes, (std::vector<P>{{0, 0}, {100004, 100004}, {100000, 0}, {200004, 100004}}));
    // A negative cell width: the text runs to the left, plain glyphs that would start
    // left of the frame start at its left edge.
    changes.clear();
    draw(f, text::kPlain, 4, 0, kBlock + kBlock, 0xFFFFFF, -16, 16);
    EXPECT_EQ(changes, (std::vector<P>{{4, 0}, {-8, 20}, {-12, 0}, {-24, 20}}));
    draw(f, text::kPlain, 0, 0, "", 0xFFFFFF, INT32_MIN, INT32_MIN);
    draw(f, static_cast<int32_t>(text::kOutlineKernel), 0, 0, kBlock, 0xFFFFFF, INT32_MAX,
         INT32_MIN);
}

TEST_F(TextTest, CachedGlyphsDrawTheSameAndTheCacheStaysBounded) {
    auto& a = makeFrame(64, 24);
    auto& b = makeFrame(64, 24);
    const std::string line = kRing + kOverhang + "Al" + kComma;
    draw(a, text::kSmooth, 2, 2, line, 0xFFFFFF, 16, 16);
    draw(b, text::kSmooth, 2, 2, line, 0xFFFFFF, 16, 16);
    EXPECT_EQ(picture(a, 0xFFFFFF, 0), picture(b, 0xFFFFFF, 0));
    text().fonts.clearCaches();
    auto& c = makeFrame(64, 24);
    draw(c, text::kSmooth, 2, 2, line, 0xFFFFFF, 16, 16);
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 64; ++x)
            ASSERT_EQ(px(a, x, y), px(c, x, y)) << x << "," << y;

    // Large smooth glyphs (about 330 KB each at 8 times 200 pixels) overflow the cache.
    auto& big = makeFrame(8, 8);
    for (int32_t cell = 200; cell < 240; ++cell) {
        draw(big, text::kSmooth, 0, 0, kBlock, 0xFFFFFF, cell, cell);
        ASSERT_LE(text().fonts.cachedGlyphBytes(), text::FontSystem::kGlyphCacheBytes);
    }
    EXPECT_GT(text().fonts.cachedGlyphBytes(), text::FontSystem::kGlyphCacheBytes / 2);
}

} // namespace
} // namespace zelk::test
