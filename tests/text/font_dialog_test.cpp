// fontdialog: what the dialog is asked to show, what its answers do to the font name,
// and the answers of runs without window.
#include "text/face_list.h"
#include "text/font_dialog.h"
#include "text_fixture.h"

#include <algorithm>
#include <functional>

namespace zelk::test {
namespace {

// A user interface whose font dialog answers through a function; everything else is
// the headless one.
class ScriptedDialogUi final : public platform::UserInterface {
  public:
    // Every call the tests don't script goes to this headless UI, whose cursor state is read back
    // in the tests.
    platform::HeadlessUi headless{nullptr};
    // Each test sets this before running the command; it decides the answer and can check the
    // request.
    std::function<platform::FontDialogAnswer(const platform::FontDialogRequest&)> answer;
    // Counts the fontDialog calls, so a test can check that the command opened the dialog exactly
    // once.
    int dialogs = 0;

    platform::MessageAnswer messageBox(const platform::MessageBoxRequest& r) override {
        return headless.messageBox(r);
    }
    void setWindowTitle(std::string_view s) override { headless.setWindowTitle(s); }
    void pumpMessages() override {}
    // The stubs report a main window that exists and is active, and they do nothing for the mouse
    // and IME.
    bool mainWindowActive() override { return true; }
    bool mainWindowExists() override { return true; }
    void destroyMainWindow() override {}
    void setCursorVisible(bool v) override { headless.setCursorVisible(v); }
    void setCursorShape(int s) override { headless.setCursorShape(s); }
    void setMousePosition(int, int) override {}
    void imeSetPosition(int, int) override {}
    void imeOpen() override {}
    void imeClose() override {}
    bool imeComposing() override { return false; }
    platform::FontDialogAnswer fontDialog(const platform::FontDialogRequest& r) override {
        ++dialogs;
        return answer(r);
    }
};

// The scripted UI is installed on the runtime, and every test starts with fontName set to a face
// that is in the list.
class FontDialogTest : public TextTest {
  protected:
    ScriptedDialogUi ui;
    // This is the list the command is expected to offer, built from the same fixture fonts.
    std::vector<std::string> faces = text::listFaces(text().fonts);

    FontDialogTest() {
        t.rt.platform.ui = &ui;
        t.rt.env.fontName = cp932("ゼルク等幅");
    }
    // Returns the position of a UTF-8 name within the cp932 list, or -1, the same value a request
    // uses for "nothing selected".
    int indexOf(const std::string& utf8Name) const {
        for (size_t i = 0; i < faces.size(); ++i)
            if (faces[i] == cp932(utf8Name)) return static_cast<int>(i);
        return -1;
    }
    void fontdialog() { dispatchCommand(t.rt, t.task(), static_cast<int32_t>(Cmd::c_fontdialog)); }
};

TEST_F(FontDialogTest, AsksWithTheFaceListTheFontNameSelectedAndTheTexts) {
    // The cursor is hidden first, so the check inside the answer proves that the command shows it.
    ui.setCursorVisible(false);
    ui.answer = [&](const platform::FontDialogRequest& r) {
        EXPECT_EQ(utf8(r.caption), "フォント選択");
        EXPECT_EQ(utf8(r.preview), "下のフォントから選んでください");
        EXPECT_EQ(utf8(r.decideLabel), "これで決定");
        EXPECT_EQ(utf8(r.backLabel), "元に戻そう");
        EXPECT_EQ(r.faces, faces);
        EXPECT_EQ(r.selected, indexOf("ゼルク等幅"));
        EXPECT_EQ(utf8(r.currentFace), "ゼルク等幅");
        EXPECT_TRUE(ui.headless.cursorVisible()) << "the cursor is shown for the dialog";
        // The painter draws in a face (here a test glyph): pixels appear in the picture.
        std::vector<uint32_t> pixels(200 * 20, 0xFFFFFF);
        platform::ArgbPicture picture{pixels.data(), 200, 20, 200};
        EXPECT_NE(r.painter, nullptr);
        if (r.painter) r.painter->drawText(picture, 2, 2, glyphs::kBlock, r.currentFace, 16, 16, 0);
        // A block glyph drawn at 16 by 16 turns exactly 256 pixels black; any other count means
        // the painter ignored the face or the size.
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0u), 16 * 16);
        return platform::FontDialogAnswer{};
    };
    fontdialog();
    EXPECT_EQ(ui.dialogs, 1);
}

// Button 1 is decided true and button 2 is false. A selected value of -2 in the table stands for
// the index of "ゼルクゴシック", looked up when the answer is built.
TEST_F(FontDialogTest, AnswersAndTheFontName) {
    struct Case {
        const char* what;
        bool decided;
        int selected;
        const char* expected;
    };
    const Case cases[] = {
        {"button 1 takes the selected entry", true, -2, "ゼルクゴシック"},
        {"button 2 keeps the face after other entries were previewed", false, -2, "ゼルク等幅"},
        {"button 1 without a selection keeps the face", true, -1, "ゼルク等幅"},
        {"a selection beyond the list keeps the face", true, 99, "ゼルク等幅"},
    };
    for (const Case& k : cases) {
        // The name is reset before each case, because the previous case may have changed it.
        t.rt.env.fontName = cp932("ゼルク等幅");
        ui.answer = [&](const platform::FontDialogRequest&) {
            return platform::FontDialogAnswer{
                k.decided, k.selected == -2 ? indexOf("ゼルクゴシック") : k.selected};
        };
        fontdialog();
        EXPECT_EQ(utf8(t.rt.env.fontName), k.expected) << k.what;
    }
}

// The flag is read while the dialog is open, which needs screen mode 1 and Direct3D on; it must be
// clear again once the command returns.
TEST_F(FontDialogTest, TheQuitDialogFlagIsSetOnlyInFullScreenWithDirect3D) {
    bool during = false;
    ui.answer = [&](const platform::FontDialogRequest&) {
        during = t.rt.quitDialog;
        return platform::FontDialogAnswer{};
    };
    t.rt.env.currentScreenMode = 1;
    t.rt.env.useDirect3D = 1;
    fontdialog();
    EXPECT_TRUE(during);
    EXPECT_FALSE(t.rt.quitDialog);
    t.rt.env.useDirect3D = 0;
    fontdialog();
    // With Direct3D off, the same screen mode leaves the flag false while the dialog shows.
    EXPECT_FALSE(during);
}

// A current name missing from the list gives selected -1, and deciding with -1 must leave that
// name as it is.
TEST_F(FontDialogTest, ANameNotInTheListIsNotSelected) {
    t.rt.env.fontName = cp932("ＭＳ 明朝");
    ui.answer = [&](const platform::FontDialogRequest& r) {
        EXPECT_EQ(r.selected, -1);
        return platform::FontDialogAnswer{true, r.selected};
    };
    fontdialog();
    EXPECT_EQ(utf8(t.rt.env.fontName), "ＭＳ 明朝");
}

// Without the scripted UI, the fixture's headless UI records the dialog as a message box: the
// caption, the preview, the current face, and then the label of the button the preset picks.
// Default picks the back label and Ok picks the decide label, and fontName is unchanged either
// way.
TEST_F(TextTest, WithoutWindowTheDialogIsWrittenLikeABoxAndChangesNothing) {
    t.rt.env.fontName = cp932("ゼルク等幅");
    for (auto preset : {platform::PresetAnswer::Default, platform::PresetAnswer::Ok}) {
        t.ui.setAnswer(preset);
        dispatchCommand(t.rt, t.task(), static_cast<int32_t>(Cmd::c_fontdialog));
        EXPECT_EQ(utf8(t.rt.env.fontName), "ゼルク等幅");
    }
    const std::vector<std::string> expected{
        "フォント選択|下のフォントから選んでください\nゼルク等幅\n元に戻そう",
        "フォント選択|下のフォントから選んでください\nゼルク等幅\nこれで決定",
    };
    EXPECT_EQ(t.boxes(), expected);
}

} // namespace
} // namespace zelk::test
