/*
 * Builds the text fixture over the test fonts only, with a fontconfig alias that maps ＭＳ ゴシック to
 * ZelkTestGothic. The constructor registers builtins, attaches gfx and text, and sets the font to
 * ZelkTestMono. It also routes every frameChanged report into the fixture's changes vector through
 * a static map keyed by runtime, which the destructor clears. Frames are taken from the first
 * empty slot of the gfx frame table and filled byte by byte. picture() turns a frame into rows of
 * characters for comparison.
 */
#include "text_fixture.h"

#include "vm/builtins.h"
#include "vm/messages.h"

namespace zelk::test {

text::FontOptions testFontOptions() {
    text::FontOptions o;
    o.systemFonts = false;
    o.fontFolders = {ZELK_TEST_FONTS_DIR};
    // The alias makes requests for ＭＳ ゴシック prefer ZelkTestGothic.
    o.extraConfig = R"(<fontconfig>
  <alias binding="same"><family>ＭＳ ゴシック</family><prefer><family>ZelkTestGothic</family></prefer></alias>
</fontconfig>)";
    return o;
}

namespace {
std::map<Runtime*, std::vector<std::pair<int32_t, int32_t>>*>& recorders() {
    // A function-local static, so the map exists before any fixture registers in it.
    static std::map<Runtime*, std::vector<std::pair<int32_t, int32_t>>*> r;
    return r;
}
} // namespace

TextTest::TextTest() {
    registerBuiltinFunctions(t.rt.commands);
    gfx::attachGfx(t.rt);
    text::attachText(t.rt, testFontOptions());
    t.rt.env.fontName = "ZelkTestMono";
    recorders()[&t.rt] = &changes;
    gfx::gfxState(t.rt).frameChanged = [](Runtime& rt, const gfx::Frame&, int32_t x, int32_t y) {
        // The callback captures nothing and finds this fixture's vector through the runtime it is
        // given.
        recorders()[&rt]->push_back({x, y});
    };
}

TextTest::~TextTest() {
    // Removing the entry keeps a later runtime at the same address from writing into a destroyed
    // vector.
    recorders().erase(&t.rt);
}

gfx::Frame& TextTest::makeFrame(int32_t width, int32_t height, int32_t depth, uint32_t fill) {
    auto& frames = gfx::gfxState(t.rt).frames;
    for (auto& slot : frames) {
        if (slot) continue;
        slot = std::make_unique<gfx::Frame>();
        EXPECT_TRUE(gfx::allocateFrameStorage(*slot, width, height, depth));
        slot->depth = depth;
        const int32_t bpp = depth / 8;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                for (int32_t b = 0; b < bpp; ++b)
                    slot->row(y)[x * bpp + b] = static_cast<uint8_t>(fill >> (8 * b));
        return *slot;
    }
    // Reached only when every slot is occupied.
    throw std::runtime_error("no free frame slot");
}

void TextTest::draw(gfx::Frame& f, int32_t mode, int32_t x, int32_t y, const std::string& text,
                    uint32_t colour, int32_t cellWidth, int32_t cellHeight, int32_t background,
                    uint32_t outline) {
    gfx::DrawTextRequest r{mode, 0, x, y, text, colour, outline, background, cellWidth, cellHeight};
    text::drawText(t.rt, f, r);
}

std::vector<std::string> TextTest::picture(const gfx::Frame& f, uint32_t on, uint32_t off) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < f.height; ++y) {
        std::string row;
        for (int32_t x = 0; x < f.width; ++x) {
            const uint32_t p = px(f, x, y);
            // For example, pixels equal to on, off and something else make the row "#.?".
            row += p == on ? '#' : p == off ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace zelk::test
