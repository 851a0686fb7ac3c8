#pragma once
#include "gfx/frame/frame_table.h"
#include "gfx/gfx_state.h"
#include "support/test_runtime.h"
#include "text/draw_text.h"
#include "text/text_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zelk::test {

// The fonts of tests/fonts/make_test_fonts.py only (no system fonts), with the fixed
// face of the middle dot ("ＭＳ ゴシック") aliased to the test gothic face.
text::FontOptions testFontOptions();

// Test font glyphs as cp932 text (see make_test_fonts.py for their shapes).
namespace glyphs {
inline const std::string kBlock = "\x81\xA1";     // ■ the whole cell
inline const std::string kHalfBlock = "\x88\x9F"; // 亜 left half of the cell
inline const std::string kHStroke = "\x88\xEA";   // 一 one-pixel row (at 16 px)
inline const std::string kVStroke = "\x81\x62";   // ｜ one-pixel column (at 16 px)
inline const std::string kMiddleDot = "\x81\x45"; // ・
inline const std::string kLongVowel = "\x81\x5B"; // ー (vertical alternate)
inline const std::string kComma = "\x81\x41";     // 、 (vertical alternate)
inline const std::string kOverhang = "\x81\xA6";  // ※ above the ascent, left of the origin
inline const std::string kRing = "\x82\xA0";      // あ a ring
inline const std::string kSpace = "\x81\x40";     // ideographic space
} // namespace glyphs

// A runtime with gfx and text attached over the test fonts; font name "ZelkTestMono".
class TextTest : public ::testing::Test {
  protected:
    TestRuntime t;
    std::vector<std::pair<int32_t, int32_t>> changes;

    TextTest();
    ~TextTest() override;

    text::TextState& text() { return text::textState(t.rt); }
    // A frame of the given depth filled with `fill` (raw).
    gfx::Frame& makeFrame(int32_t width, int32_t height, int32_t depth = 32, uint32_t fill = 0);
    // drawText into the frame with the runtime's font name.
    void draw(gfx::Frame& f, int32_t mode, int32_t x, int32_t y, const std::string& text,
              uint32_t colour, int32_t cellWidth, int32_t cellHeight, int32_t background = 0,
              uint32_t outline = 0);

    // The 32-bit pixel at (x, y).
    static uint32_t px(const gfx::Frame& f, int32_t x, int32_t y) { return f.row32(y)[x]; }
    // Rows of '#' (pixel equal to `on`), '.' (equal to `off`) and '?' (anything else).
    static std::vector<std::string> picture(const gfx::Frame& f, uint32_t on, uint32_t off);
};

} // namespace zelk::test
