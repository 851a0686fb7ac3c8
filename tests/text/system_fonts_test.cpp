// The installed free Japanese fonts (fonts-ipafont, fonts-ipaexfont): the faces listed,
// the automatic choice, the Windows face names, and Japanese text appearing in every
// rendering and orientation.  Their exact pixels are the fonts' business.
#include "gfx/frame/frame_table.h"
#include "support/test_runtime.h"
#include "text/draw_text.h"
#include "text/face_list.h"
#include "text/text_state.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelk::test {
namespace {

// Fixture over the installed system fonts: text is attached with no font options. Its helpers make
// 32-bit frames, draw cp932-converted text at (2, 2) in white with a 0x0000FF outline and no
// background, and count or copy the resulting pixels.
class SystemFontsTest : public ::testing::Test {
  protected:
    TestRuntime t;
    SystemFontsTest() {
        gfx::attachGfx(t.rt);
        text::attachText(t.rt); // the system's fonts
    }

    gfx::Frame frame(int32_t w, int32_t h) {
        gfx::Frame f;
        // An ASSERT_* macro cannot be used in a function that returns a value, so a failed
        // allocation is only recorded and the frame is still returned.
        EXPECT_TRUE(gfx::allocateFrameStorage(f, w, h, 32));
        return f;
    }
    void draw(gfx::Frame& f, int32_t mode, const std::string& textUtf8, int32_t cellW,
              int32_t cellH) {
        const std::string text = cp932(textUtf8);
        // A negative cell height selects vertical text, as the orientation checks below use it.
        gfx::DrawTextRequest r{mode, 0, 2, 2, text, 0xFFFFFF, 0x0000FF, 0, cellW, cellH};
        text::drawText(t.rt, f, r);
    }
    // Pixels that are not black in the rectangle.
    static int inked(const gfx::Frame& f, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        int n = 0;
        // The loops are clamped to the frame, so a rectangle reaching past the edge is cut off.
        // The alpha byte is masked off, so only colour counts as ink.
        for (int32_t y = std::max(0, y0); y < std::min(f.height, y1); ++y)
            for (int32_t x = std::max(0, x0); x < std::min(f.width, x1); ++x)
                n += (f.row32(y)[x] & 0xFFFFFF) != 0;
        return n;
    }
    std::vector<uint32_t> pixels(const gfx::Frame& f) {
        // The copy starts at the last row's pointer and reads width*height pixels. This covers the
        // frame only if rows lie bottom row first in one unpadded block.
        const uint32_t* p = f.row32(f.height - 1);
        return std::vector<uint32_t>(p, p + static_cast<size_t>(f.width) * f.height);
    }
};

TEST_F(SystemFontsTest, ListsTheFixedPitchIpaFacesUnderTheirJapaneseNames) {
    const std::vector<std::string> list = text::listFaces(text::textState(t.rt).fonts);
    auto has = [&](const char* name) {
        // Requiring exactly one match also fails a face that is listed twice.
        return std::count(list.begin(), list.end(), cp932(name)) == 1;
    };
    EXPECT_TRUE(has("IPAゴシック"));
    EXPECT_TRUE(has("IPA明朝"));
    // Proportional faces are not offered.
    EXPECT_FALSE(has("IPA Pゴシック"));
    EXPECT_FALSE(has("IPAexゴシック"));
    EXPECT_FALSE(has("IPAex明朝"));
}

TEST_F(SystemFontsTest, TheStartUpChoiceFallsBackFromTheWindowsFacesToAMinchoFace) {
    // What the start-up sequence tries, in order.
    EXPECT_EQ(text::selectFaceContaining(t.rt, cp932("ＭＳ 明朝")), 0);
    EXPECT_EQ(text::selectFaceContaining(t.rt, cp932("ＭＳ ゴシック")), 0);
    // Only the third probe matches. The partial name is stored in env.fontName as the full face
    // name, which is converted back to UTF-8 for the comparison.
    EXPECT_EQ(text::selectFaceContaining(t.rt, cp932("明朝")), 1);
    EXPECT_EQ(utf8(t.rt.env.fontName), "IPA明朝");
}

TEST_F(SystemFontsTest, WindowsFaceNamesDrawWithTheirFreeCounterparts) {
    // Each call draws "永あ" smoothed in 24-px cells into a fresh 60×30 frame. Identical pixel
    // vectors then mean the same face drew the text.
    auto drawnWith = [&](const char* face) {
        t.rt.env.fontName = cp932(face);
        gfx::Frame f = frame(60, 30);
        draw(f, text::kSmooth, "永あ", 24, 24);
        return pixels(f);
    };
    const auto mincho = drawnWith("IPA明朝"), gothic = drawnWith("IPAゴシック");
    // Without this check, the equalities below could not tell the two faces apart.
    EXPECT_NE(mincho, gothic);
    EXPECT_EQ(drawnWith("ＭＳ 明朝"), mincho);
    EXPECT_EQ(drawnWith("MS Mincho"), mincho);
    EXPECT_EQ(drawnWith("ＭＳ ゴシック"), gothic);
    EXPECT_EQ(drawnWith("ＭＳ Ｐゴシック"), gothic);
    // A name no face has still draws, with the closest face.
    const auto unknown = drawnWith("どこにもない書体");
    // At least one pixel is non-zero, so something was drawn.
    EXPECT_NE(std::count(unknown.begin(), unknown.end(), 0u), static_cast<long>(unknown.size()));
}

TEST_F(SystemFontsTest, JapaneseTextAppearsInEveryRenderingAndOrientation) {
    const std::string line = "日本語の文章、テキスト。";
    // With 12 characters in 24-px cells, the horizontal frame is 2 + 288 + 8 = 298 px wide.
    const int32_t n = 12, cell = 24;
    t.rt.env.fontName = cp932("IPAゴシック");
    // The cast gives all three elements one type for the braced list.
    for (int32_t mode : {text::kPlain, text::kSmooth, static_cast<int32_t>(text::kOutlineKernel)}) {
        gfx::Frame across = frame(2 + n * cell + 8, 40);
        draw(across, mode, line, cell, cell);
        // Each character must ink more than 4 pixels inside its own cell. For example, i = 11
        // checks x from 266 to 290.
        for (int32_t i = 0; i < n; ++i)
            EXPECT_GT(inked(across, 2 + i * cell, 0, 2 + (i + 1) * cell, 40), 4)
                << "mode " << mode << " char " << i;
        // Nothing may be inked from x = 293, three pixels past the last cell, to the edge.
        EXPECT_EQ(inked(across, 2 + n * cell + 3, 0, across.width, 40), 0) << "mode " << mode;

        gfx::Frame down = frame(40, 2 + n * cell + 8);
        // With a negative cell height the characters stack downward, one 24-px cell each from y =
        // 2.
        draw(down, mode, line, cell, -cell);
        for (int32_t i = 0; i < n; ++i)
            EXPECT_GT(inked(down, 0, 2 + i * cell, 40, 2 + (i + 1) * cell), 4)
                << "mode " << mode << " char " << i;
        EXPECT_EQ(inked(down, 0, 2 + n * cell + 3, 40, down.height), 0) << "mode " << mode;
    }
}

TEST_F(SystemFontsTest, TheLongVowelMarkStandsInVerticalText) {
    // ー across is wider than high; in vertical text its vertical alternate is higher
    // than wide.
    t.rt.env.fontName = cp932("IPAゴシック");
    auto extent = [&](int32_t cellHeight) {
        gfx::Frame f = frame(40, 40);
        draw(f, text::kPlain, "ー", 32, cellHeight);
        // The sentinels start outside the 40×40 frame, so the first non-zero pixel sets all four
        // bounds.
        int32_t x0 = 99, x1 = -1, y0 = 99, y1 = -1;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x)
                if (f.row32(y)[x])
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                    y1 = std::max(y1, y);
        return std::pair<int32_t, int32_t>{x1 - x0 + 1, y1 - y0 + 1};
    };
    const auto [w, h] = extent(32);
    // The horizontal bar must be more than three times wider than it is high.
    EXPECT_GT(w, 3 * h);
    const auto [vw, vh] = extent(-32);
    EXPECT_GT(vh, 3 * vw);
}

} // namespace
} // namespace zelk::test
