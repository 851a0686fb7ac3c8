/*
 * Answers the main window's events from the platform: closing and session end, activation,
 * minimise, maximise and restore, the full-screen key, the mouse, characters, painting and display
 * changes. Most handlers write the runtime's input or quit state or call the screen-mode
 * functions. Minimise, maximise, restore and the full-screen key do nothing while a movie is
 * shown.
 */
#include "display/window_procedure.h"

#include "display/display_state.h"
#include "display/screen_mode.h"
#include "sprite/direct3d_device.h"
#include "sprite/sprite_state.h"
#include "vm/errors.h"
#include "vm/input_state.h"
#include "vm/runtime.h"

namespace zelk::display {

void WindowProcedure::destroyWindow() {
    // The quit flag is set before Direct3D is released and the window destroyed, so paint events
    // arriving meanwhile keep the old picture.
    rt_.quitFlag = 2;
    sprite::releaseDirect3D(rt_);
    rt_.platform.ui->destroyMainWindow();
}

void WindowProcedure::showGameTitle() {
    rt_.platform.ui->setWindowTitle(rt_.windowTitle);
    rt_.platform.display->setWindowIcon(platform::Display::Icon::Game);
}

void WindowProcedure::closeRequested() {
    // Close mode 1: the scripts decide, through closemode, what a close request means.
    if (rt_.closeMode == 1) {
        rt_.closeRequested = 1;
        return;
    }
    // If the player declines, nothing changes. If confirmed, the environment hook runs before the
    // window goes.
    if (!confirmQuit(rt_)) return;
    DisplayState& st = displayState(rt_);
    if (st.writeEnvironment) st.writeEnvironment(rt_);
    destroyWindow();
}

void WindowProcedure::sessionEnding() {
    destroyWindow();
}

void WindowProcedure::activated(bool active) {
    if (!active) {
        // Buttons released while another window had the mouse would stay held.
        rt_.input.leftButton = 0;
        rt_.input.rightButton = 0;
        return;
    }
    rt_.platform.ui->pumpMessages();
    // In full screen, activation enters the mode again, which may remake the Direct3D device, and
    // then places the window.
    if (rt_.env.currentScreenMode == 1) {
        setScreenMode(rt_, 1);
        placeWindow(rt_);
    }
}

void WindowProcedure::minimised() {
    if (movieShown(rt_)) return;
    rt_.platform.ui->setWindowTitle("pause");
    rt_.platform.display->setWindowIcon(platform::Display::Icon::Paused);
}

void WindowProcedure::maximised() {
    if (movieShown(rt_)) return;
    showGameTitle();
    requestScreenMode(rt_, 1);
}

void WindowProcedure::restored() {
    if (movieShown(rt_)) return;
    showGameTitle();
}

void WindowProcedure::fullScreenKey() {
    if (movieShown(rt_)) return;
    if (rt_.env.currentScreenMode == 1) {
        requestScreenMode(rt_, 0);
        return;
    }
    // From window mode the key acts as a maximise, then recomputes the centring once the window
    // has settled.
    maximised();
    refreshFullScreenPlacement(rt_);
}

void WindowProcedure::mouseMoved(int x, int y) {
    // Coordinates become relative to the game screen: with a centring of 80,60, the window point
    // 100,100 becomes 20,40.
    rt_.input.mouseX = x - rt_.centringX;
    rt_.input.mouseY = y - rt_.centringY;
    sampleMouseButtons(rt_);
}

void WindowProcedure::mouseButton(Button button, bool down) {
    // Only the middle button is taken from the event; the left and right buttons are sampled anew.
    if (button == Button::Middle)
        rt_.input.middleButton = down ? 1 : 0;
    else
        sampleMouseButtons(rt_);
}

void WindowProcedure::wheel(int delta) {
    // Deltas add up until the runtime's input consumes the total.
    rt_.input.wheelTotal += delta;
}

void WindowProcedure::character(uint16_t code) {
    rt_.input.pushCharacter(code);
}

void WindowProcedure::paint() {
    // Before the first screen, and while the run ends or a quit box covers a full
    // screen, the window keeps the picture it has; otherwise it is drawn anew.
    if (!sprite::screenState(rt_) || rt_.quitFlag || rt_.quitDialog) return;
    // The screen is marked dirty before the render tick so that all of it is drawn. It is marked
    // again afterwards so that the next render also draws it all.
    sprite::markWholeScreenDirty(rt_);
    rt_.renderRequested = true;
    if (rt_.renderTick) rt_.renderTick(rt_);
    DisplayState& st = displayState(rt_);
    if (movieShown(rt_) && st.placeMovie) st.placeMovie(rt_);
    sprite::markWholeScreenDirty(rt_);
}

void WindowProcedure::displayChanged() {
    // Changes caused by a requested mode switch are ignored; any other change places the window
    // again.
    if (!displayState(rt_).switching) placeWindow(rt_);
}

} // namespace zelk::display
