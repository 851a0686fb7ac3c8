// The main window's reactions to its events, without a window system.
#include "display_fixture.h"

#include "display/screen_mode.h"
#include "vm/input_state.h"

namespace zelk::test {
namespace {

using Button = platform::WindowEvents::Button;

// Every test here starts wanting window mode, so makeScreen leaves the game windowed with centring
// 0.
class WindowProcedureTest : public DisplayTest {
  protected:
    WindowProcedureTest() { rt.env.wantedScreenMode = 0; }
};

// With closeMode 0 the window asks with a box: OK sets quitFlag to 2, destroys the main window and
// writes the environment once, while Cancel changes nothing. With closeMode 1 no box is shown, and
// only closeRequested is set to 1 for the scripts to read.
TEST_F(WindowProcedureTest, CloseAsksForConfirmationUnlessTheScriptsDecide) {
    struct Case {
        const char* what;
        int32_t closeMode;
        platform::PresetAnswer answer;
        bool asked, ends, flagged;
    } cases[] = {
        {"confirmed", 0, platform::PresetAnswer::Ok, true, true, false},
        {"declined", 0, platform::PresetAnswer::Cancel, true, false, false},
        {"close mode 1", 1, platform::PresetAnswer::Ok, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayRig fresh;
        int environmentWrites = 0;
        // The environment writer is replaced with a counter, so the test sees how often closing
        // would save the settings.
        display::displayState(fresh.rt).writeEnvironment = [&](Runtime&) { ++environmentWrites; };
        fresh.rt.closeMode = c.closeMode;
        fresh.t.ui.setAnswer(c.answer);
        fresh.window().closeRequested();

        EXPECT_EQ(fresh.t.boxes().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(fresh.t.boxes()[0], "ホザメル|ホザメルを終了します");
        }
        EXPECT_EQ(fresh.rt.quitFlag, c.ends ? 2 : 0);
        EXPECT_EQ(fresh.t.ui.mainWindowExists(), !c.ends);
        EXPECT_EQ(environmentWrites, c.ends ? 1 : 0);
        EXPECT_EQ(fresh.rt.closeRequested, c.flagged ? 1 : 0);
    }
}

// Unlike a close, the end of the session sets quitFlag to 2 and removes the main window with no
// box.
TEST_F(WindowProcedureTest, SessionEndEndsTheRunWithoutAsking) {
    window().sessionEnding();
    EXPECT_TRUE(t.boxes().empty());
    EXPECT_EQ(rt.quitFlag, 2);
    EXPECT_FALSE(t.ui.mainWindowExists());
}

// Deactivation clears only the left and right buttons, so the middle one keeps its 1.
TEST_F(WindowProcedureTest, LosingTheActivationReleasesLeftAndRightButtons) {
    rt.input.leftButton = rt.input.rightButton = rt.input.middleButton = 1;
    window().activated(false);
    EXPECT_EQ(rt.input.leftButton, 0);
    EXPECT_EQ(rt.input.rightButton, 0);
    EXPECT_EQ(rt.input.middleButton, 1);
}

// Minimising shows the literal title "pause" and the paused icon. Restoring puts back
// rt.windowTitle, which is stored in cp932 and read back here as UTF-8.
TEST_F(WindowProcedureTest, MinimisedShowsPauseAndRestoringBringsBackTheTitle) {
    rt.windowTitle = cp932("ゲームの題");
    window().minimised();
    EXPECT_EQ(t.ui.title(), "pause");
    EXPECT_EQ(display.icon, platform::Display::Icon::Paused);
    window().restored();
    EXPECT_EQ(utf8(t.ui.title()), "ゲームの題");
    EXPECT_EQ(display.icon, platform::Display::Icon::Game);
}

// Deltas are summed without scaling: 120 + 240 - 120 + 360 = 600, and gamepad index 9 reads the
// same total.
TEST_F(WindowProcedureTest, WheelNotchesAddUp) {
    for (int delta : {120, 240, -120, 360})
        window().wheel(delta);
    EXPECT_EQ(rt.input.wheelTotal, 600);
    EXPECT_EQ(readGamepad(rt, 9), 600);
}

TEST_F(WindowProcedureTest, CharactersQueueUpToTheirLimit) {
    // Two typed characters and a double-byte one from the input method: three entries.
    for (uint16_t c : {uint16_t('a'), uint16_t('B'), uint16_t(0x82A0)})
        window().character(c);
    ASSERT_EQ(rt.input.characterCount, 3);
    EXPECT_EQ(rt.input.characters[0], 'a');
    EXPECT_EQ(rt.input.characters[1], 'B');
    EXPECT_EQ(rt.input.characters[2], 0x82A0);
    // The 3 queued characters plus 300 more would make 303, but the queue stops at 256 and drops
    // the rest.
    for (int i = 0; i < 300; ++i)
        window().character('x');
    EXPECT_EQ(rt.input.characterCount, 256);
}

// Coordinates are the window's minus the centring offset and are not clamped. In full screen at
// (80, 60), (100, 70) becomes (20, 10) and (10, 5) becomes (-70, -55).
TEST_F(WindowProcedureTest, MouseCoordinatesAreRelativeToTheGameScreen) {
    makeScreen(640, 480);
    window().mouseMoved(100, 70);
    EXPECT_EQ(rt.input.mouseX, 100);
    EXPECT_EQ(rt.input.mouseY, 70);
    // Full screen on an 800 x 600 display centres the game screen at (80, 60).
    window().fullScreenKey();
    ASSERT_EQ(rt.env.currentScreenMode, 1);
    window().mouseMoved(100, 70);
    EXPECT_EQ(rt.input.mouseX, 20);
    EXPECT_EQ(rt.input.mouseY, 10);
    window().mouseMoved(10, 5);
    EXPECT_EQ(rt.input.mouseX, -70);
    EXPECT_EQ(rt.input.mouseY, -55);
}

TEST_F(WindowProcedureTest, MiddleButtonFollowsItsMessages) {
    window().mouseButton(Button::Middle, true);
    EXPECT_EQ(rt.input.middleButton, 1);
    window().mouseButton(Button::Middle, false);
    EXPECT_EQ(rt.input.middleButton, 0);
}

// The key toggles between the modes, placing the window at the centring on entry and at 0 on exit.
// Maximise only enters full screen.
TEST_F(WindowProcedureTest, FullScreenKeyTogglesAndMaximiseEntersFullScreen) {
    makeScreen(640, 480);
    window().fullScreenKey();
    EXPECT_EQ(rt.env.currentScreenMode, 1);
    EXPECT_TRUE(display.full);
    EXPECT_EQ(display.placedX, 80);
    EXPECT_EQ(display.placedY, 60);
    window().fullScreenKey();
    EXPECT_EQ(rt.env.currentScreenMode, 0);
    EXPECT_FALSE(display.full);
    EXPECT_EQ(display.placedX, 0);
    EXPECT_EQ(rt.centringX, 0);
    window().maximised();
    EXPECT_EQ(rt.env.currentScreenMode, 1);
    EXPECT_EQ(rt.centringX, 80);
}

TEST_F(WindowProcedureTest, NothingChangesSizeOrModeWhileAMovieIsShown) {
    makeScreen(640, 480);
    rt.windowTitle = cp932("題");
    // A movieShown hook that answers true blocks the full-screen key, maximise and minimise alike,
    // so the title stays empty rather than becoming "pause".
    display::displayState(rt).movieShown = [](Runtime&) { return true; };
    window().fullScreenKey();
    window().maximised();
    window().minimised();
    EXPECT_EQ(rt.env.currentScreenMode, 0);
    // Only the window mode that the first screen asked for.
    EXPECT_EQ(display.fullScreenRequests, std::vector<bool>{false});
    EXPECT_EQ(t.ui.title(), "");
}

// Regaining the focus in full screen asks the display for full screen again and places the window
// anew. In window mode it asks for nothing.
TEST_F(WindowProcedureTest, RegainedFocusInFullScreenEntersItAgain) {
    makeScreen(640, 480);
    window().fullScreenKey();
    const size_t requests = display.fullScreenRequests.size();
    const int placements = display.placements;
    window().activated(true);
    ASSERT_EQ(display.fullScreenRequests.size(), requests + 1);
    EXPECT_TRUE(display.fullScreenRequests.back());
    EXPECT_GT(display.placements, placements);
    // In window mode regaining the focus changes nothing.
    window().fullScreenKey();
    const size_t windowRequests = display.fullScreenRequests.size();
    window().activated(true);
    EXPECT_EQ(display.fullScreenRequests.size(), windowRequests);
}

// Before any screen exists, paint presents nothing. With a 64 x 48 screen it presents the whole
// screen as the inclusive box (0, 0)-(63, 47) without requesting a render, and it widens the
// sprite dirty box to the whole screen.
TEST_F(WindowProcedureTest, PaintRedrawsTheWholeScreenOnceThereIsOne) {
    window().paint();
    EXPECT_TRUE(display.presentedBoxes.empty());
    EXPECT_FALSE(rt.renderRequested);

    makeScreen(64, 48);
    display.presentedBoxes.clear();
    window().paint();
    ASSERT_EQ(display.presentedBoxes.size(), 1u);
    EXPECT_EQ(display.presentedBoxes[0], (RecordingDisplay::Box{0, 0, 63, 47}));
    EXPECT_FALSE(rt.renderRequested);
    // The next tick draws everything again.
    const auto& dirty = sprite::spriteState(rt).dirty;
    EXPECT_EQ(dirty.minX, 0);
    EXPECT_EQ(dirty.maxX, 63);
    EXPECT_EQ(dirty.maxY, 47);

    // Neither while the run ends nor while a quit box covers the screen.
    display.presentedBoxes.clear();
    // Either a quit box or a quitFlag of 1 suppresses the present.
    rt.quitDialog = true;
    window().paint();
    rt.quitDialog = false;
    rt.quitFlag = 1;
    window().paint();
    EXPECT_TRUE(display.presentedBoxes.empty());
}

// displayChanged places the window again, except while the switching flag marks a mode switch in
// progress.
TEST_F(WindowProcedureTest, DisplayChangesReplaceTheWindowUnlessASwitchRuns) {
    makeScreen(64, 48);
    const int placements = display.placements;
    display::displayState(rt).switching = true;
    window().displayChanged();
    EXPECT_EQ(display.placements, placements);
    display::displayState(rt).switching = false;
    window().displayChanged();
    EXPECT_EQ(display.placements, placements + 1);
}

} // namespace
} // namespace zelk::test
