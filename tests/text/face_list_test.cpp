// The face list (which faces a Japanese enumeration offers, under which names) and the
// automatic face selection.
#include "text/face_list.h"
#include "text_fixture.h"

#include <set>

namespace zelk::test {
namespace {

// Every check of listedName passes for this face: TrueType outlines, an OS/2 table, code page bit
// 17 (the bit the "no Shift-JIS code page" case clears), PANOSE proportion 9, and an English and a
// Japanese family name, each paired by index with its tag in familyLangs.
text::FaceFacts japaneseFixedFace() {
    text::FaceFacts f;
    f.families = {"IPAGothic", "IPAゴシック"};
    f.familyLangs = {"en", "ja"};
    f.format = "TrueType";
    f.outline = true;
    f.hasOs2 = true;
    f.codePageRange1 = 1u << 17 | 1u;
    f.panoseProportion = 9;
    return f;
}

// Each case changes one fact of the passing face and gives the name listedName should return, or
// nullptr when the face must not be listed at all.
TEST(FaceFilter, ListsFixedPitchJapaneseOutlineFacesUnderTheirJapaneseNames) {
    struct Case {
        const char* what;
        void (*change)(text::FaceFacts&);
        const char* expected; // nullptr: not listed
    };
    const Case cases[] = {
        {"PANOSE monospaced, Japanese name", [](text::FaceFacts&) {}, "IPAゴシック"},
        {"'post' fixed pitch only",
         [](text::FaceFacts& f) { f.panoseProportion = 0, f.postFixedPitch = true; },
         "IPAゴシック"},
        {"proportional", [](text::FaceFacts& f) { f.panoseProportion = 3; }, nullptr},
        {"no Shift-JIS code page", [](text::FaceFacts& f) { f.codePageRange1 = 1; }, nullptr},
        {"no OS/2 table", [](text::FaceFacts& f) { f.hasOs2 = false; }, nullptr},
        {"PostScript outlines", [](text::FaceFacts& f) { f.format = "CFF"; }, "IPAゴシック"},
        {"Type 1", [](text::FaceFacts& f) { f.format = "Type 1"; }, nullptr},
        {"bitmaps only", [](text::FaceFacts& f) { f.outline = false; }, nullptr},
        {"no Japanese name",
         [](text::FaceFacts& f) {
             // No tag is "ja" here, so the English family name is the one expected.
             f.familyLangs = {"en", "en"};
         },
         "IPAGothic"},
        {"Japanese name first in the list",
         [](text::FaceFacts& f) {
             // Both vectors are swapped together so each name keeps its tag; the Japanese name is
             // still chosen, so the choice goes by tag and not by position.
             f.families = {"IPAゴシック", "IPAGothic"}, f.familyLangs = {"ja", "en"};
         },
         "IPAゴシック"},
        {"Japanese name beyond cp932", [](text::FaceFacts& f) { f.families[1] = "IPA고딕"; },
         "IPAGothic"},
        {"Japanese name over 31 bytes",
         [](text::FaceFacts& f) { f.families[1] = "とても長い名前のゴシック体フォントです"; },
         "IPAGothic"},
        {"vertical variant",
         [](text::FaceFacts& f) { f.families = {"@IPAGothic"}, f.familyLangs = {"en"}; }, nullptr},
        {"no names", [](text::FaceFacts& f) { f.families.clear(), f.familyLangs.clear(); },
         nullptr},
    };
    // Each case starts from a fresh face, so one case's change never carries into the next.
    for (const Case& k : cases) {
        text::FaceFacts f = japaneseFixedFace();
        k.change(f);
        // Listed names come back in cp932, so the expected UTF-8 text is converted before
        // comparing.
        auto name = text::listedName(f);
        if (k.expected)
            EXPECT_EQ(name.value_or("(none)"), cp932(k.expected)) << k.what;
        else
            EXPECT_FALSE(name.has_value()) << k.what << ": " << name.value_or("");
    }
}

// There are 450 families and every tenth appears twice, making 495 entries. The list must drop the
// repeats, keep first-seen order and stop at kMaxListedFaces, so entry i is "Face" followed by i.
TEST(FaceFilter, EachNameOnceAndAtMost400InTheGivenOrder) {
    std::vector<text::FaceFacts> installed;
    for (int i = 0; i < 450; ++i) {
        text::FaceFacts f = japaneseFixedFace();
        f.families = {"Face" + std::to_string(i)};
        f.familyLangs = {"en"};
        installed.push_back(f);
        // Without dropping this identical copy, Face0 would appear twice and every later index
        // would be off by one.
        if (i % 10 == 0) installed.push_back(f); // the bold style of the same family
    }
    const std::vector<std::string> list = text::listFaces(installed);
    ASSERT_EQ(list.size(), text::kMaxListedFaces);
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i], "Face" + std::to_string(i));
}

// The filter runs on the fixture's installed test fonts rather than on hand-built facts.
TEST_F(TextTest, ListsTheInstalledTestFacesThatPassTheFilter) {
    const std::vector<std::string> list = text::listFaces(text().fonts);
    // Listed: the PANOSE-fixed face and the 'post'-fixed face under their Japanese
    // names, the CFF face under its only name.  Not listed: the proportional face, the
    // face without the Japanese code page, the "@" face.
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()),
              (std::set<std::string>{cp932("ゼルク等幅"), cp932("ゼルクゴシック"), "ZelkTestCff"}));
    // The set comparison ignores order and repeats, so the size check is what catches a name
    // listed twice.
    EXPECT_EQ(list.size(), 3u);
}

// The helper pushes a cp932 string, runs autofontsel and pops its result. The result is 1 when a
// listed face's name contains the text, and fontName becomes that face; otherwise it is 0 and
// fontName stays as it was.
TEST_F(TextTest, AutofontselTakesTheFirstListedFaceContainingTheText) {
    auto autofontsel = [this](const std::string& text) {
        t.pushString(text);
        dispatchCommand(t.rt, t.task(), static_cast<int32_t>(Cmd::c_autofontsel));
        return t.popInt();
    };
    EXPECT_EQ(autofontsel(cp932("等幅")), 1);
    EXPECT_EQ(utf8(t.rt.env.fontName), "ゼルク等幅");
    // Only a listed face counts: the proportional face has "Ｐ等幅" in its name.
    EXPECT_EQ(autofontsel(cp932("Ｐ等幅")), 0);
    // No listed test face has this name, so the result is 0 and the previous choice survives.
    EXPECT_EQ(autofontsel(cp932("ＭＳ 明朝")), 0);
    EXPECT_EQ(utf8(t.rt.env.fontName), "ゼルク等幅");
    // ASCII text also matches, here inside the CFF face's only name.
    EXPECT_EQ(autofontsel("Cff"), 1);
    // c_fontname leaves the current font name on the stack as a string, which is read without
    // popping it.
    dispatchCommand(t.rt, t.task(), static_cast<int32_t>(Cmd::c_fontname));
    ASSERT_NE(t.top(), nullptr);
    ASSERT_EQ(t.top()->kind, kString);
    EXPECT_EQ(t.top()->s->text(), "ZelkTestCff");
}

} // namespace
} // namespace zelk::test
