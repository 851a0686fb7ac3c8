// The set-up dialog of the windowed platform: its keyboard and mouse handling, the real
// window under Xvfb drawn with the runtime's text renderer, and the zelk executable
// showing it before its main window, driven by an event script.
#include "config/env_file.h"
#include "config/setup_dialog.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/setup_dialog_view.h"
#include "platform/sdl/setup_dialog_window.h"
#include "platform/text_codec.h"
#include "support/game_folder.h"
#include "text/text_state.h"
#include "xvfb_display.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace zelk::test {
namespace {

using platform::sdl::SetupDialogView;
using Outcome = SetupDialogView::Outcome;
using Key = SetupDialogView::Key;
using Control = SetupDialogView::Control;

// Tests the set-up dialog at three levels: SetupDialogView's focus, checking and click logic on
// its own; SetupDialogWindow and the platform's modal setupDialog under Xvfb, driven by SDL events
// pushed before each call; and the zelk executable run as a child process with an event script,
// judged by its stderr lines and the environment file it leaves. request builds every dialog
// request from a config::SetupDialog, so the view, the window and the layouts used for click
// coordinates all start from the same enabled choices and checked index. The window and executable
// fixtures skip their tests when useXvfb reports no display.
platform::SetupDialogRequest request(std::array<bool, 3> enabled, int checked) {
    config::SetupDialog d;
    d.choiceEnabled = enabled;
    d.checked = checked;
    d.versionText = "9(   40009:     388)";
    return config::setupDialogRequest(d);
}

TEST(SetupDialogView, TheKeyboardMovesTheFocusAndChecksChoices) {
    struct Step {
        Key key;
        Control focus;
        int checked;
        Outcome outcome;
    };
    struct Case {
        const char* name;
        std::array<bool, 3> enabled;
        int checked;
        std::vector<Step> steps;
    };
    // Each step is a key and the focus, checked choice and outcome expected after it. The cases
    // show the Tab order Start, Quit, then the choice group entered at its checked choice, back to
    // Start. Up/Left and Down/Right move within the group, wrapping and skipping disabled choices.
    // With no enabled choice, the group is no stop and the arrows move between the two buttons.
    // Enter or Space on a choice starts; Escape quits from any focus.
    const Case cases[] = {
        {"all enabled",
         {true, true, true},
         2,
         {{Key::Tab, Control::Quit, 2, Outcome::Open},
          {Key::Tab, Control::Choice2, 2, Outcome::Open},
          {Key::Up, Control::Choice1, 1, Outcome::Open},
          {Key::Left, Control::Choice0, 0, Outcome::Open},
          {Key::Up, Control::Choice2, 2, Outcome::Open}, // wraps round the group
          {Key::Down, Control::Choice0, 0, Outcome::Open},
          {Key::Space, Control::Choice0, 0, Outcome::Open},
          {Key::Tab, Control::Start, 0, Outcome::Open},
          {Key::BackTab, Control::Choice0, 0, Outcome::Open},
          {Key::Enter, Control::Choice0, 0, Outcome::Start}}},
        {"Direct3D disabled",
         {true, true, false},
         1,
         {{Key::BackTab, Control::Choice1, 1, Outcome::Open},
          {Key::Down, Control::Choice0, 0, Outcome::Open}, // skips the third
          {Key::Up, Control::Choice1, 1, Outcome::Open},
          {Key::BackTab, Control::Quit, 1, Outcome::Open},
          {Key::Enter, Control::Quit, 1, Outcome::Quit}}},
        {"nothing to choose",
         {false, false, false},
         -1,
         {{Key::Tab, Control::Quit, -1, Outcome::Open},
          {Key::Tab, Control::Start, -1, Outcome::Open}, // the group is no stop
          {Key::Right, Control::Quit, -1, Outcome::Open},
          {Key::Left, Control::Start, -1, Outcome::Open},
          {Key::Other, Control::Start, -1, Outcome::Open},
          {Key::Space, Control::Start, -1, Outcome::Start}}},
        {"escape", {true, true, true}, 0, {{Key::Escape, Control::Start, 0, Outcome::Quit}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = request(c.enabled, c.checked);
        SetupDialogView view(r);
        // Every case begins with the focus on Start, whatever is checked.
        EXPECT_EQ(view.focus(), Control::Start);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // Names the step index, so a failure points at the key that went wrong.
            SCOPED_TRACE(i);
            const Step& s = c.steps[i];
            EXPECT_EQ(view.key(s.key), s.outcome);
            EXPECT_EQ(view.focus(), s.focus);
            EXPECT_EQ(view.checked(), s.checked);
        }
    }
}

TEST(SetupDialogView, AClickChecksAChoiceOrPressesAButton) {
    const auto r = request({true, false, true}, 2);
    SetupDialogView view(r);
    // Press and release at the same point, (dx, dy) from the control's top-left corner, so the
    // release lands on the control that was pressed.
    auto click = [&](Control c, int dx = 3, int dy = 3) {
        const auto rect = view.controlRect(c);
        view.buttonDown(rect.x + dx, rect.y + dy);
        return view.buttonUp(rect.x + dx, rect.y + dy);
    };
    // (100, 9) lies on the label text to the right of the circle, which still checks the choice.
    EXPECT_EQ(click(Control::Choice0, 100, 9), Outcome::Open); // on the label
    EXPECT_EQ(view.checked(), 0);
    EXPECT_EQ(view.focus(), Control::Choice0);
    // Choice1 is disabled by enabled[1] being false: neither the check nor the focus moves.
    EXPECT_EQ(click(Control::Choice1), Outcome::Open); // disabled
    EXPECT_EQ(view.checked(), 0);
    EXPECT_EQ(view.focus(), Control::Choice0);
    // A press moved off the button before the release does nothing.
    const auto start = view.controlRect(Control::Start);
    // Pressed inside Start, then released two pixels left of its left edge: the outcome stays Open
    // rather than Start.
    view.buttonDown(start.x + 2, start.y + 2);
    EXPECT_EQ(view.buttonUp(start.x - 2, start.y + 2), Outcome::Open);
    EXPECT_EQ(click(Control::Quit), Outcome::Quit);
    EXPECT_EQ(click(Control::Start), Outcome::Start);
    // Pressing the buttons leaves the earlier check untouched.
    EXPECT_EQ(view.checked(), 0);
}

class SetupDialogWindowTest : public ::testing::Test {
  protected:
    std::unique_ptr<platform::sdl::SdlPlatform> sdl;
    std::unique_ptr<text::TextState> text;

    // Fonts come only from the test font folder, with system fonts off, so the drawn text does not
    // depend on the machine.
    void SetUp() override {
        std::string why;
        if (!useXvfb(why)) GTEST_SKIP() << why;
        sdl = platform::sdl::SdlPlatform::open(1, why);
        ASSERT_TRUE(sdl) << why;
        text::FontOptions fonts;
        fonts.systemFonts = false;
        fonts.fontFolders = {ZELK_TEST_FONTS_DIR};
        text = std::make_unique<text::TextState>(fonts);
        // Empties SDL's queue, so only the events each test pushes reach the dialog.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Only a key-down is pushed; the dialog acts on presses.
    static void pushKey(SDL_Keycode key, Uint16 mod = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    // Down then up at the same point, four pixels inside the rectangle, so the release ends on the
    // pressed control.
    static void pushClick(const SetupDialogView::Rect& r) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = r.x + 4;
            e.button.y = r.y + 4;
            SDL_PushEvent(&e);
        }
    }
};

TEST_F(SetupDialogWindowTest, TheModalDialogAnswersTheKeyboardAndTheMouse) {
    auto r = request({true, true, true}, 2);
    r.painter = text->painter.get();
    // A separate view built from the same request, used only for control rectangles; the clicks
    // rely on the window laying out its controls the same way.
    const SetupDialogView layout(r);

    // Each display path, by keys and by clicks.
    pushKey(SDLK_TAB, KMOD_LSHIFT);
    pushKey(SDLK_UP);
    pushKey(SDLK_UP);
    pushKey(SDLK_RETURN);
    // Each call runs until an outcome and consumes the events queued for it.
    auto answer = sdl->ui().setupDialog(r);
    EXPECT_TRUE(answer.started);
    EXPECT_EQ(answer.displayChecked, 0);

    // Clicking Choice1 checks it, then clicking Start ends the dialog with 1.
    pushClick(layout.controlRect(Control::Choice1));
    pushClick(layout.controlRect(Control::Start));
    answer = sdl->ui().setupDialog(r);
    EXPECT_TRUE(answer.started);
    EXPECT_EQ(answer.displayChecked, 1);

    // Space on the initial Start focus gives 2, not the 1 of the previous run: each call starts
    // again from r.checked.
    pushKey(SDLK_SPACE);
    answer = sdl->ui().setupDialog(r);
    EXPECT_TRUE(answer.started);
    EXPECT_EQ(answer.displayChecked, 2);

    // Quitting: Escape, the quit button, the close box, the system's request to end.
    pushKey(SDLK_ESCAPE);
    EXPECT_FALSE(sdl->ui().setupDialog(r).started);
    pushClick(layout.controlRect(Control::Quit));
    EXPECT_FALSE(sdl->ui().setupDialog(r).started);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    EXPECT_FALSE(sdl->ui().setupDialog(r).started);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(sdl->ui().setupDialog(r).started);
}

TEST_F(SetupDialogWindowTest, TheWindowShowsTheCheckedChoiceAndTheTexts) {
    auto r = request({true, true, false}, 1);
    r.painter = text->painter.get();
    // Labels the test face has glyphs for: ■ fills its whole cell.
    r.face = "ZelkTestGothic";
    r.displayLabels.fill(platform::utf8ToCp932("■■■"));
    platform::sdl::SetupDialogWindow dialog(r);
    ASSERT_TRUE(dialog.open());
    auto shot = [&] {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(dialog.readPixels(pixels, w, h));
        EXPECT_EQ(w, SetupDialogView::kWidth);
        EXPECT_EQ(h, SetupDialogView::kHeight);
        return pixels;
    };
    auto at = [](const std::vector<uint32_t>& p, int x, int y) {
        return p[static_cast<size_t>(y) * SetupDialogView::kWidth + x];
    };
    // The centre of a choice's circle, and the ink of its label.
    auto centre = [&](const std::vector<uint32_t>& p, int choice) {
        const auto rect = dialog.view().controlRect(SetupDialogView::choiceControl(choice));
        return at(p, rect.x + 6, rect.y + 9);
    };
    // Counts pixels in the twelve label rows, from 18 pixels right of the circle's edge, that are
    // neither background grey nor white.
    auto ink = [&](const std::vector<uint32_t>& p, int choice) {
        const auto rect = dialog.view().controlRect(SetupDialogView::choiceControl(choice));
        int n = 0;
        for (int y = rect.y + 3; y < rect.y + 15; ++y)
            for (int x = rect.x + 18; x < rect.x + rect.w; ++x)
                n += at(p, x, y) != 0xF0F0F0 && at(p, x, y) != 0xFFFFFF;
        return n;
    };
    const auto before = shot();
    EXPECT_EQ(centre(before, 0), 0xFFFFFFu);
    EXPECT_EQ(centre(before, 1), 0x333333u);
    EXPECT_EQ(centre(before, 2), 0xF0F0F0u); // disabled: no white face
    for (int c = 0; c < 3; ++c)
        EXPECT_GE(ink(before, c), 3 * 12 * 12) << c;

    SDL_Event up{};
    up.type = SDL_KEYDOWN;
    up.key.keysym.sym = SDLK_TAB;
    up.key.keysym.mod = KMOD_LSHIFT;
    // Shift+Tab moves the focus onto the checked Choice1, and Up then checks Choice0; the later
    // shot shows the dot moved.
    EXPECT_EQ(dialog.handle(up), Outcome::Open);
    up.key.keysym.sym = SDLK_UP;
    up.key.keysym.mod = 0;
    EXPECT_EQ(dialog.handle(up), Outcome::Open);
    const auto after = shot();
    EXPECT_EQ(centre(after, 0), 0x333333u);
    EXPECT_EQ(centre(after, 1), 0xFFFFFFu);
}

// The executable: the dialog comes before the main window, its choice decides the
// display path and goes into the environment file at the end; quitting ends the
// program without writing anything.
class SetupDialogRun : public ::testing::Test {
  protected:
    GameFolder game;

    void SetUp() override {
        std::string why;
        if (!useXvfb(why)) GTEST_SKIP() << why;
        // Shows the display path that `screen` reports in the title, then ends.
        game.script("autoexec", R"(
        var 99
        push 64
        push 48
        push 32
        push 1
        screen
        set
        eos
        push "b\v{99}"
        title
        end
)");
    }

    std::filesystem::path saves() const { return game.path() / "saves"; }
    std::filesystem::path environmentFile() const { return config::environmentFile(saves()); }
    // Reads the whole file as bytes; a missing file yields an empty string.
    std::string environment() const {
        std::ifstream in(environmentFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void writeEnvironment(const std::string& bytes) {
        // The saves folder is created first, since the stream does not create directories.
        std::filesystem::create_directories(saves());
        std::ofstream(environmentFile(), std::ios::binary) << bytes;
    }

    GameFolder::Result run(const std::string& events, std::vector<std::string> options = {}) {
        game.write("events.txt", events);
        // XDG_RUNTIME_DIR points into the game folder, the event script comes through
        // ZELK_EVENT_SCRIPT, the virtual clock stops the run after 3000 ms, and every path and
        // option is shell-quoted, with the game folder as the last argument.
        std::string command =
            "env XDG_RUNTIME_DIR=" + shellQuote(game.path().string()) +
            " ZELK_EVENT_SCRIPT=" + shellQuote((game.path() / "events.txt").string()) + " " +
            shellQuote(zelkBinary()) + " --clock=virtual --run-ms=3000" +
            " --save-dir=" + shellQuote(saves().string());
        for (const auto& o : options)
            command += " " + shellQuote(o);
        return runCommand(command + " " + shellQuote(game.path().string()));
    }
    // Index of the first stderr line equal to the whole of line, or -1; comparing indices checks
    // the order of two messages.
    static int lineOf(const GameFolder::Result& r, const std::string& line) {
        const auto lines = r.errLines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == line) return static_cast<int>(i);
        return -1;
    }
};

// Environment file content with the two DirectX flags given and screen mode 0.
std::string settingsWith(int32_t useDirectX, int32_t useDirect3D) {
    config::EnvSettings env;
    env.useDirectX = useDirectX;
    env.useDirect3D = useDirect3D;
    env.currentScreenMode = 0;
    return config::settingsForm(env);
}

TEST_F(SetupDialogRun, EachChoiceLeadsToItsDisplayPathAndIsSaved) {
    // Used only for the position of Choice1 in the click case.
    const platform::SetupDialogRequest r = request({true, true, true}, 2);
    const SetupDialogView layout(r);
    const auto choice1 = layout.controlRect(Control::Choice1);
    struct Case {
        const char* name;
        std::string saved;  // environment file before the run
        std::string events; // setup lines
        std::string label;  // the choice the dialog ends on
        char line3;         // the display line of the environment file afterwards
    };
    // By their key traces, the cases expect flags (1, 1) to open the dialog on the third choice:
    // Up, Up reaches the first. They expect flags (0, 0) to open it on the first: Down, Down
    // reaches the third.
    const Case cases[] = {
        {"keys to GDI", settingsWith(1, 1),
         "setup key Tab down\nsetup key Tab down\nsetup key Up down\nsetup key Up down\n"
         "setup key Return down\n",
         "DirectXを使用しない", '0'},
        {"a click on DirectDraw", settingsWith(0, 0),
         "setup move " + std::to_string(choice1.x + 30) + " " + std::to_string(choice1.y + 8) +
             "\nsetup button left down\nsetup button left up\nsetup key Return down\n",
         "DirectDrawを使用する", '1'},
        {"keys to Direct3D", settingsWith(0, 0),
         "setup key Tab down shift\nsetup key Down down\nsetup key Down down\n"
         "setup key Return down\n",
         "Direct3Dを使用する(推奨)", '2'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeEnvironment(c.saved);
        auto result = run(c.events);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_GE(lineOf(result, "[ゲーム設定] " + c.label + "\\nゲーム開始"), 0) << result.err;
        EXPECT_GE(lineOf(result, "title: b" + std::string(1, c.line3)), 0) << result.err;
        const std::string saved = environment();
        // Start of the third line: for "a\r\nb\r\nc" the first CRLF is at 1, the search from 3
        // finds the second at 4, and 4 + 2 = 6 is the index of 'c'.
        const size_t line3 = saved.find("\r\n", saved.find("\r\n") + 2) + 2;
        ASSERT_LT(line3, saved.size()) << saved;
        EXPECT_EQ(saved[line3], c.line3) << saved;
    }
}

TEST_F(SetupDialogRun, QuittingEndsTheProgramWithoutWritingAnything) {
    const std::string saved = settingsWith(1, 0);
    // The third script leaves the dialog open; it is still reported as quit, with the DirectDraw
    // choice that flags (1, 0) start on.
    for (const char* events : {"setup key Escape down\n", "setup window close\n",
                               "setup key Tab down\n"}) { // left open: closed after the script
        SCOPED_TRACE(events);
        writeEnvironment(saved);
        auto r = run(events);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_GE(lineOf(r, "[ゲーム設定] DirectDrawを使用する\\n終了する"), 0) << r.err;
        EXPECT_EQ(lineOf(r, "log: 情報: ゲームを開始します"), -1) << r.err;
        // Quitting leaves the environment file byte for byte as written.
        EXPECT_EQ(environment(), saved);
    }
}

TEST_F(SetupDialogRun, TheAbnormalEndNoticeComesBeforeTheDialog) {
    // A file in running form, as a run that did not end normally leaves it.
    writeEnvironment(config::runningForm());
    auto r = run("setup key Return down\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const int notice = lineOf(
        r, "[起動時の情報] 前回正常終了しませんでした\\nゲームが安定動作しない場合、DirectXを使"
           "わない設定にするか\\nWindowsのアクセラレーションなどの設定を見直して下さい\\n電子マニ"
           "ュアルに、正常動作しない場合の詳しい対処法があります\\n是非ご参照下さい");
    const int dialog = lineOf(r, "[ゲーム設定] Direct3Dを使用する(推奨)\\nゲーム開始");
    EXPECT_GE(notice, 0) << r.err;
    // The notice must be logged before the dialog's line, and this file opens the dialog on the
    // Direct3D choice.
    EXPECT_GT(dialog, notice) << r.err;
    // The DirectX check found a version and did not warn.
    EXPECT_EQ(r.err.find("[ホザメル]"), std::string::npos) << r.err;
}

TEST_F(SetupDialogRun, OptionsAndScriptsWithoutSetupLinesLeaveTheDialogOut) {
    for (const std::vector<std::string>& options : std::vector<std::vector<std::string>>{
             {}, {"--no-setup"}, {"--backend=gdi"}, {"--headless"}}) {
        SCOPED_TRACE(options.empty() ? "no setup lines" : options[0]);
        writeEnvironment(settingsWith(1, 0));
        // The setup lines of the script are only for a dialog that is shown.
        auto r = run(options.empty() ? "# no setup lines\n" : "setup key Escape down\n", options);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("[ゲーム設定]"), std::string::npos) << r.err;
        const bool gdi = !options.empty() && options[0] == "--backend=gdi";
        // The title shows the display path: 0 with the GDI backend forced, otherwise the 1 stored
        // in the environment file.
        EXPECT_GE(lineOf(r, gdi ? "title: b0" : "title: b1"), 0) << r.err;
    }
}

} // namespace
} // namespace zelk::test
