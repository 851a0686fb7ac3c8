#include "sprite/screen_state.h"

#include "gfx/gfx_state.h"
#include "sprite/frame_changes.h"
#include "vm/errors.h"
#include "vm/messages.h"

#include <new>

namespace zelk::sprite {
namespace {

// The depth argument counts only for the GDI back end and when it is not 0; otherwise
// the depth asked so far stays.
void takeDepth(Runtime& rt, int32_t depth) {
    if (depth != 0 && rt.env.useDirectX <= 0) spriteState(rt).depth = depth;
}

bool makeImage(Runtime& rt, gfx::Frame& image, int32_t width, int32_t height) {
    if (!gfx::allocateFrameStorage(image, width, height, 32)) return false;
    image.depth = 32;
    image.hasAlpha = 0;
    image.accelerationMode = rt.env.useDirectX > 0 ? 1 : 0;
    return true;
}

// The window shows the new game screen size (cleared to black).
void placeWindow(Runtime& rt) {
    auto& st = spriteState(rt);
    if (rt.platform.display) rt.platform.display->setScreenSize(st.screenWidth, st.screenHeight);
}

void updateCentring(Runtime& rt) {
    int x = 0, y = 0;
    if (rt.platform.display) rt.platform.display->centringOffset(x, y);
    rt.centringX = x;
    rt.centringY = y;
}

int32_t requestScreenModeOverDisplay(Runtime& rt, int32_t mode) {
    if (!screenState(rt)) return 0;
    platform::Display* display = rt.platform.display;
    if (mode == 0 && display && display->desktopDepth() <= 8) {
        reportMessage(rt, sj("モード切替失敗"),
                      sj("デスクトップが２５６色なのでウィンドウモード切替は出来ません"));
        return 1;
    }
    if (mode != rt.env.currentScreenMode) {
        rt.env.currentScreenMode = mode;
        if ((mode == 0 || mode == 1) && display && !display->setFullScreen(mode == 1) &&
            mode == 1) {
            // No full screen here: the run stays in window mode.
            rt.env.currentScreenMode = 0;
            updateCentring(rt);
            return 1;
        }
    }
    updateCentring(rt);
    return 0;
}

void refreshPlacementOverDisplay(Runtime& rt) {
    if (!inFullScreen(rt)) return;
    updateCentring(rt);
    rt.platform.ui->pumpMessages();
    rt.platform.clock->sleepMs(100);
    updateCentring(rt);
}

} // namespace

BackEnd chooseBackEnd(const config::EnvSettings& env) {
    return env.useDirectX > 0 ? BackEnd::DirectDraw : BackEnd::Gdi;
}

bool createScreen(Runtime& rt, int32_t width, int32_t height, int32_t depth, int32_t count) {
    auto& st = spriteState(rt);
    if (count < 0 || count > kMaxSprites) return false;
    auto screen = std::unique_ptr<ScreenState>(new (std::nothrow) ScreenState);
    if (!screen || !makeImage(rt, screen->image, width, height)) return false;
    try {
        screen->sprites.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    takeDepth(rt, depth);
    screen->backEnd = chooseBackEnd(rt.env);
    st.screenWidth = width;
    st.screenHeight = height;
    st.screen = std::move(screen);
    if (rt.gfx) gfx::gfxState(rt).frameChanged = frameChanged;
    placeWindow(rt);
    return true;
}

bool recreateScreen(Runtime& rt, int32_t width, int32_t height, int32_t depth) {
    auto& st = spriteState(rt);
    gfx::Frame image;
    if (!makeImage(rt, image, width, height)) return false;
    takeDepth(rt, depth);
    st.screen->image = std::move(image);
    st.screen->backEnd = chooseBackEnd(rt.env);
    st.screenWidth = width;
    st.screenHeight = height;
    placeWindow(rt);
    return true;
}

void destroyScreen(Runtime& rt) {
    if (!rt.sprite) return;
    if (rt.gfx) gfx::gfxState(rt).frameChanged = nullptr;
    spriteState(rt).screen.reset();
}

ScreenModeHooks defaultScreenModeHooks() {
    ScreenModeHooks h;
    h.requestScreenMode = requestScreenModeOverDisplay;
    h.maximiseWindow = [](Runtime& rt) {
        auto& hooks = spriteState(rt).hooks;
        if (hooks.requestScreenMode) hooks.requestScreenMode(rt, 1);
    };
    h.refreshFullScreenPlacement = refreshPlacementOverDisplay;
    return h;
}

} // namespace zelk::sprite
