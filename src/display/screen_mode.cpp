#include "display/screen_mode.h"

#include "display/display_state.h"
#include "sprite/screen_state.h"
#include "sprite/direct3d_device.h"
#include "vm/errors.h"
#include "vm/messages.h"

namespace zelk::display {
namespace {

// Marks a requested switch for its whole duration, whichever way it ends.
class SwitchingScope {
  public:
    explicit SwitchingScope(DisplayState& st) : st_(st) { st_.switching = true; }
    ~SwitchingScope() { st_.switching = false; }
    SwitchingScope(const SwitchingScope&) = delete;
    SwitchingScope& operator=(const SwitchingScope&) = delete;

  private:
    DisplayState& st_;
};

// A failed entry leaves the run in a normal window at its usual place.
int32_t fullScreenFailed(Runtime& rt, std::string_view caption, std::string_view text) {
    rt.env.currentScreenMode = 0;
    rt.platform.display->setFullScreen(false);
    reportMessage(rt, caption, text);
    placeWindow(rt);
    return 1;
}

bool usesDirect3D(Runtime& rt) {
    const sprite::ScreenState* screen = sprite::screenState(rt);
    return screen && screen->backEnd == sprite::BackEnd::Direct3D;
}

// Full screen covers the display as it is: no display mode is changed, so the game
// screen only has to fit into it.  The Direct3D device keeps a back buffer of the game
// screen, which the window shows centred.
int32_t enterFullScreen(Runtime& rt) {
    platform::Display& display = *rt.platform.display;
    const auto& sprites = sprite::spriteState(rt);
    int width = 0, height = 0;
    display.fullScreenDisplaySize(width, height);
    const bool direct3D = usesDirect3D(rt);
    if (width < sprites.screenWidth || height < sprites.screenHeight) {
        if (direct3D)
            return fullScreenFailed(
                rt, sj("画面切り替え時のエラー(Direct3D)"),
                format(sj("Direct3Dの画面切り替えに失敗しました(%dx%d,%dbpp)").c_str(),
                       sprites.screenWidth, sprites.screenHeight, 32));
        return fullScreenFailed(rt, sj("画面切り替え時のエラー(3)"),
                                sj("ビデオカードに一致する画面モードがありませんので\n"
                                   "画面切り替えは行いません"));
    }
    if (!display.setFullScreen(true))
        return fullScreenFailed(rt, sj("画面切り替え時のエラー(2)"),
                                sj("解像度変更に失敗しました"));
    if (sprite::ScreenState* screen = sprite::screenState(rt)) {
        screen->displayWidth = width;
        screen->displayHeight = height;
    }
    if (direct3D) sprite::makeDeviceOrQuit(rt);
    return 0;
}

} // namespace

Centring centringOffset(int32_t displayWidth, int32_t displayHeight, int32_t gameWidth,
                        int32_t gameHeight) {
    auto half = [](int32_t display, int32_t game) {
        return display > game ? static_cast<int32_t>(static_cast<uint32_t>(display - game) >> 1)
                              : 0;
    };
    return {half(displayWidth, gameWidth), half(displayHeight, gameHeight)};
}

int32_t requestScreenMode(Runtime& rt, int32_t mode) {
    if (!sprite::screenState(rt)) return 0;
    DisplayState& st = displayState(rt);
    SwitchingScope switching(st);
    if (mode == 0 && st.desktopDepth <= 8) {
        reportMessage(rt, sj("モード切替失敗"),
                      sj("デスクトップが２５６色なのでウィンドウモード切替は出来ません"));
        return 1;
    }
    if (mode != rt.env.currentScreenMode) {
        if (int32_t failed = setScreenMode(rt, mode)) return failed;
    }
    placeWindow(rt);
    return 0;
}

int32_t setScreenMode(Runtime& rt, int32_t mode) {
    rt.env.currentScreenMode = mode;
    if (mode == 0) {
        rt.platform.display->setFullScreen(false);
        // A device that cannot be made for window mode ends the run.
        if (usesDirect3D(rt)) sprite::makeDeviceOrQuit(rt);
        return 0;
    }
    if (mode != 1) return 0;
    // Let the window settle before it covers the display.
    rt.platform.ui->pumpMessages();
    rt.platform.clock->sleepMs(100);
    rt.platform.ui->pumpMessages();
    return enterFullScreen(rt);
}

void updateCentring(Runtime& rt) {
    Centring c;
    if (rt.env.currentScreenMode == 1) {
        const sprite::ScreenState* screen = sprite::screenState(rt);
        if (!screen) return;
        const auto& sprites = sprite::spriteState(rt);
        c = centringOffset(screen->displayWidth, screen->displayHeight, sprites.screenWidth,
                           sprites.screenHeight);
    }
    rt.centringX = c.x;
    rt.centringY = c.y;
}

void placeWindow(Runtime& rt) {
    updateCentring(rt);
    rt.platform.display->placeWindow(rt.centringX, rt.centringY);
    DisplayState& st = displayState(rt);
    if (st.placeMovie) st.placeMovie(rt);
}

void refreshFullScreenPlacement(Runtime& rt) {
    if (rt.env.currentScreenMode != 1) return;
    updateCentring(rt);
    rt.platform.ui->pumpMessages();
    rt.platform.clock->sleepMs(100);
    updateCentring(rt);
    // The picture follows the offset the mouse coordinates now use.
    int x = 0, y = 0;
    rt.platform.display->centringOffset(x, y);
    if (x != rt.centringX || y != rt.centringY)
        rt.platform.display->placeWindow(rt.centringX, rt.centringY);
}

sprite::ScreenModeHooks screenModeHooks() {
    sprite::ScreenModeHooks hooks;
    hooks.requestScreenMode = requestScreenMode;
    hooks.maximiseWindow = [](Runtime& rt) { displayState(rt).procedure.maximised(); };
    hooks.refreshFullScreenPlacement = refreshFullScreenPlacement;
    return hooks;
}

} // namespace zelk::display
