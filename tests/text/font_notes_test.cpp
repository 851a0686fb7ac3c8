// --verbose: the fonts a run draws with, and why, each face name once.
#include "text_fixture.h"

#include <cstdio>

namespace zelk::test {
namespace {

// Rereads the temp file from its start and splits it on '\n'; any text after the last newline is
// not returned.
std::vector<std::string> linesOf(std::FILE* f) {
    std::rewind(f);
    std::vector<std::string> lines;
    std::string line;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c != '\n')
            line += static_cast<char>(c);
        else
            lines.push_back(std::move(line)), line.clear();
    }
    return lines;
}

TEST(FontNotes, SayWhichFaceFileEachNameIsDrawnWith) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    text::FontOptions options = testFontOptions();
    // The notes go to the temp file, so the test can read back exactly what was written.
    options.notes = platform::Diagnostics(out);
    text::FontSystem fonts(options);
    const std::string dir = ZELK_TEST_FONTS_DIR;
    struct Case {
        const char* name;
        std::string note; // the whole line, or its start and end around "|"
    } cases[] = {
        {"ZelkTestMono",
         "ZelkTestMono: ZelkTestMono, " + dir + "/zelk-test-mono.ttf (installed under that name)"},
        {"ゼルク等幅",
         "ゼルク等幅: ZelkTestMono, " + dir + "/zelk-test-mono.ttf (installed under that name)"},
        {"ＭＳ ゴシック",
         "ＭＳ ゴシック: ZelkTestGothic, " + dir +
             "/zelk-test-gothic.ttf (not installed: the stand-in or nearest Japanese face)"},
        {"NoSuchFace", "NoSuchFace: |(not installed: the stand-in or nearest Japanese face)"},
    };
    // Each name is asked for two glyphs. Only the first may write a note, which the line count
    // below enforces.
    for (const Case& c : cases) {
        text::FontDescription font{cp932(c.name), 16, 0};
        fonts.glyph(font, 0x82A0, text::GlyphMatrix::identity());
        fonts.glyph(font, 0x81A1, text::GlyphMatrix::identity()); // known by now: no second note
    }
    const std::vector<std::string> lines = linesOf(out);
    std::fclose(out);
    // Expects one header line plus exactly one note per name, in the order the names were first
    // used.
    ASSERT_EQ(lines.size(), 1 + std::size(cases));
    EXPECT_EQ(lines[0], "zelk: fonts: no system fonts, " + dir +
                            ", with zelk's stand-ins for the Windows faces");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string expected = "zelk: font: " + cases[i].note;
        // A '|' marks a part of the note that isn't fixed, such as the file picked for an unknown
        // name, so only the text before and after it is compared.
        const size_t bar = expected.find('|');
        const std::string& line = lines[i + 1];
        if (bar == std::string::npos) {
            EXPECT_EQ(line, expected);
        } else {
            // rfind at position 0 returns 0 only when the line starts with the prefix.
            EXPECT_EQ(line.rfind(expected.substr(0, bar), 0), 0u) << line;
            // The size check keeps the start of the suffix comparison inside the line and requires
            // some text where the bar stood.
            EXPECT_TRUE(line.size() > expected.size() &&
                        line.compare(line.size() - (expected.size() - bar - 1), std::string::npos,
                                     expected.substr(bar + 1)) == 0)
                << line;
        }
    }
}

} // namespace
} // namespace zelk::test
