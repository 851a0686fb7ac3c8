// The font dialog of the windowed platform: its list, preview and buttons answering the
// keyboard and the mouse, and the real modal window under Xvfb drawn with the
// runtime's own text renderer.
#include "platform/sdl/font_dialog_view.h"
#include "platform/sdl/font_dialog_window.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/text_codec.h"
#include "text/text_state.h"
#include "xvfb_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zelk::test {
namespace {

using platform::sdl::FontDialogView;
using Outcome = FontDialogView::Outcome;
using Key = FontDialogView::Key;

// Records what the dialog asks to be drawn.
class RecordingPainter final : public platform::TextPainter {
  public:
    // One drawText call: its text, face and position. The size and colour arguments are dropped.
    struct Call {
        std::string text, face;
        int x, y;
    };
    std::vector<Call> calls;
    void drawText(platform::ArgbPicture&, int x, int y, std::string_view text,
                  std::string_view face, int, int, uint32_t) override {
        calls.push_back({std::string(text), std::string(face), x, y});
    }
    // The face the preview line was drawn in last.
    std::string previewFace(const std::string& preview) const {
        // Searches from the newest call backwards, so after several draws it reports the latest
        // face used for the preview.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->text == preview) return it->face;
        return "(not drawn)";
    }
};

// Builds a request with cp932 labels and faces Face0, Face1, and so on. With selected -1, the
// current face is one outside the list, "Elsewhere".
platform::FontDialogRequest request(int faces, int selected, platform::TextPainter* painter) {
    platform::FontDialogRequest r;
    r.caption = platform::utf8ToCp932("フォント選択");
    r.preview = platform::utf8ToCp932("下のフォントから選んでください");
    r.decideLabel = platform::utf8ToCp932("これで決定");
    r.backLabel = platform::utf8ToCp932("元に戻そう");
    for (int i = 0; i < faces; ++i)
        r.faces.push_back("Face" + std::to_string(i));
    r.selected = selected;
    r.currentFace = selected >= 0 ? r.faces[static_cast<size_t>(selected)] : "Elsewhere";
    r.painter = painter;
    return r;
}

TEST(FontDialogView, KeysMoveTheSelectionAndPreviewIt) {
    RecordingPainter painter;
    const auto r = request(30, 2, &painter);
    FontDialogView view(r);
    // A buffer of the dialog's fixed size; draw() needs a picture even though only the painter's
    // calls are checked.
    std::vector<uint32_t> pixels(FontDialogView::kWidth * FontDialogView::kHeight);
    platform::ArgbPicture picture{pixels.data(), FontDialogView::kWidth, FontDialogView::kHeight,
                                  FontDialogView::kWidth};
    view.draw(picture);
    EXPECT_EQ(painter.previewFace(r.preview), "Face2");
    struct Step {
        Key key;
        int selected;
        int firstVisible;
    };
    // Twelve rows are visible: End puts 29 in the last row with 18 first (18 + 11 = 29). PageDown
    // moves 11 and scrolls only when the selection leaves the view (22 - 11 = 11). PageUp keeps
    // the view when the target is already shown, and Up at 0 and Down at 29 stop.
    const Step steps[] = {
        {Key::Down, 3, 0},      {Key::Up, 2, 0},         {Key::End, 29, 18},
        {Key::Down, 29, 18},    {Key::Home, 0, 0},       {Key::Up, 0, 0},
        {Key::PageDown, 11, 0}, {Key::PageDown, 22, 11}, {Key::PageUp, 11, 11},
        {Key::Other, 11, 11},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(view.key(s.key), Outcome::Open);
        EXPECT_EQ(view.selected(), s.selected);
        EXPECT_EQ(view.firstVisible(), s.firstVisible);
        view.draw(picture);
        EXPECT_EQ(painter.previewFace(r.preview), "Face" + std::to_string(s.selected));
    }
    // Enter decides and Escape goes back, whatever the selection.
    EXPECT_EQ(view.key(Key::Enter), Outcome::Decide);
    EXPECT_EQ(view.key(Key::Escape), Outcome::Back);
}

TEST(FontDialogView, TheMouseSelectsEntriesScrollsAndPressesButtons) {
    RecordingPainter painter;
    const auto r = request(30, -1, &painter);
    FontDialogView view(r);
    // With no selection, the preview uses the current face.
    EXPECT_EQ(view.previewFace(), "Elsewhere");
    const auto row = view.rowRect(4);
    EXPECT_EQ(view.press(row.x + 5, row.y + 5), Outcome::Open);
    EXPECT_EQ(view.selected(), 4);
    EXPECT_EQ(view.previewFace(), "Face4");
    // Each notch scrolls 3 rows: two notches from 0 give 6.
    view.wheel(-2); // towards the user: further down the list
    EXPECT_EQ(view.firstVisible(), 6);
    const auto row10 = view.rowRect(10);
    view.press(row10.x + 1, row10.y + 1);
    EXPECT_EQ(view.selected(), 10);
    // Scrolling up past the top stops at 0.
    view.wheel(5);
    EXPECT_EQ(view.firstVisible(), 0);
    // Outside the list and the buttons nothing happens.
    EXPECT_EQ(view.press(1, 1), Outcome::Open);
    EXPECT_EQ(view.selected(), 10);
    const auto decide = view.decideRect(), back = view.backRect();
    EXPECT_EQ(view.press(decide.x + 2, decide.y + 2), Outcome::Decide);
    // The button's last pixel, at x + w - 1 and y + h - 1, still counts as inside.
    EXPECT_EQ(view.press(back.x + back.w - 1, back.y + back.h - 1), Outcome::Back);
}

TEST(FontDialogView, AnEmptyListHasNoSelection) {
    const auto r = request(0, -1, nullptr);
    FontDialogView view(r);
    // Navigation on an empty list leaves the selection at -1, and Enter still decides.
    for (Key k : {Key::Down, Key::Up, Key::End, Key::PageDown})
        view.key(k);
    EXPECT_EQ(view.selected(), -1);
    std::vector<uint32_t> pixels(FontDialogView::kWidth * FontDialogView::kHeight);
    platform::ArgbPicture picture{pixels.data(), FontDialogView::kWidth, FontDialogView::kHeight,
                                  FontDialogView::kWidth};
    view.draw(picture); // without painter: boxes only
    EXPECT_EQ(view.key(Key::Enter), Outcome::Decide);
}

class FontDialogWindowTest : public ::testing::Test {
  protected:
    std::unique_ptr<platform::sdl::SdlPlatform> sdl;
    std::unique_ptr<text::TextState> text;

    // Skipped without Xvfb. Only the test font folder is searched, so the three test faces are
    // found and drawn the same everywhere. Events left over from opening the main window are
    // flushed so they cannot reach the dialog.
    void SetUp() override {
        std::string why;
        if (!useXvfb(why)) GTEST_SKIP() << why;
        sdl = platform::sdl::SdlPlatform::open(1, why);
        ASSERT_TRUE(sdl) << why;
        ASSERT_TRUE(sdl->display().openMainWindow("test", 320, 240));
        text::FontOptions fonts;
        fonts.systemFonts = false;
        fonts.fontFolders = {ZELK_TEST_FONTS_DIR};
        text = std::make_unique<text::TextState>(fonts);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // Three faces from the test fonts, drawn with the text state's own painter.
    platform::FontDialogRequest testFaces(int selected) {
        platform::FontDialogRequest r = request(0, -1, text->painter.get());
        r.faces = {"ZelkTestMono", "ZelkTestGothic", "ZelkTestCff"};
        r.selected = selected;
        r.currentFace = r.faces[static_cast<size_t>(selected)];
        return r;
    }
    // pushKey and pushClick queue events before the modal dialog starts; the dialog reads them
    // from SDL's queue while it runs.
    static void pushKey(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = 0;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    static void pushClick(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
};

TEST_F(FontDialogWindowTest, TheModalDialogAnswersTheKeyboardAndTheMouse) {
    // From row 0, two Downs and a Return decide on row 2.
    const auto r = testFaces(0);
    pushKey(SDLK_DOWN);
    pushKey(SDLK_DOWN);
    pushKey(SDLK_RETURN);
    auto answer = sdl->ui().fontDialog(r);
    EXPECT_TRUE(answer.decided);
    EXPECT_EQ(answer.selected, 2);

    pushKey(SDLK_DOWN);
    pushKey(SDLK_ESCAPE);
    answer = sdl->ui().fontDialog(r);
    EXPECT_FALSE(answer.decided);

    // A separate view built from the same request has the same layout, so its rectangles locate
    // the dialog's row and button.
    FontDialogView layout(r);
    const auto row = layout.rowRect(1), decide = layout.decideRect();
    pushClick(row.x + 3, row.y + 3);
    pushClick(decide.x + 3, decide.y + 3);
    answer = sdl->ui().fontDialog(r);
    EXPECT_TRUE(answer.decided);
    EXPECT_EQ(answer.selected, 1);
}

TEST_F(FontDialogWindowTest, TheWindowShowsTheHighlightAndThePreviewInTheSelectedFace) {
    // 亜 is a left half block in ZelkTestMono and a full block in ZelkTestGothic.
    auto r = testFaces(0);
    r.preview = "\x88\x9F";
    platform::sdl::FontDialogWindow dialog(sdl->window().handle(), r);
    ASSERT_TRUE(dialog.open());
    // Reads back the dialog window's pixels, which must have the view's fixed size.
    auto shot = [&] {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(dialog.readPixels(pixels, w, h));
        EXPECT_EQ(w, FontDialogView::kWidth);
        EXPECT_EQ(h, FontDialogView::kHeight);
        return pixels;
    };
    auto at = [](const std::vector<uint32_t>& p, int x, int y) {
        return p[static_cast<size_t>(y) * FontDialogView::kWidth + x];
    };
    // The preview cell: 16 x 16 at (12 + 4, 12 + 6).
    auto inkedPreview = [&](const std::vector<uint32_t>& p) {
        int n = 0;
        for (int y = 18; y < 34; ++y)
            for (int x = 16; x < 32; ++x)
                n += at(p, x, y) != 0xF0F0F0;
        return n;
    };
    // Row 0 starts highlighted (0x0078D7) and row 1 white, sampled near each row's right end. The
    // mono face inks half of the 16 × 16 cell: 8 × 16 = 128 pixels.
    const auto before = shot();
    const auto row0 = dialog.view().rowRect(0), row1 = dialog.view().rowRect(1);
    EXPECT_EQ(at(before, row0.x + row0.w - 10, row0.y + 1), 0x0078D7u);
    EXPECT_EQ(at(before, row1.x + row1.w - 10, row1.y + 1), 0xFFFFFFu);
    EXPECT_EQ(inkedPreview(before), 8 * 16);

    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.windowID = dialog.windowId();
    down.key.keysym.sym = SDLK_DOWN;
    // One Down moves the highlight to row 1 and redraws the preview in the gothic face, which
    // fills the whole cell, 256 pixels.
    EXPECT_EQ(dialog.handle(down), Outcome::Open);
    const auto after = shot();
    EXPECT_EQ(at(after, row0.x + row0.w - 10, row0.y + 1), 0xFFFFFFu);
    EXPECT_EQ(at(after, row1.x + row1.w - 10, row1.y + 1), 0x0078D7u);
    EXPECT_EQ(inkedPreview(after), 16 * 16);

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = dialog.windowId();
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // Closing the dialog's window counts as going back.
    EXPECT_EQ(dialog.handle(close), Outcome::Back);
}

TEST_F(FontDialogWindowTest, ARequestToEndTheProgramWaitsUntilTheDialogEnds) {
    // The quit is queued ahead of the Escape that ends the dialog. Afterwards it must still be in
    // the queue, left for the caller.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    pushKey(SDLK_ESCAPE);
    sdl->ui().fontDialog(testFaces(1));
    SDL_Event e;
    EXPECT_EQ(SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), 1);
}

} // namespace
} // namespace zelk::test
