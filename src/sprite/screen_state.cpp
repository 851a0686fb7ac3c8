/*
 * Builds, rebuilds and tears down the sprite screen: the screen image, the sprite table and the
 * back end chosen from the environment settings, kept in the sprite state with the game screen
 * size. createScreen and recreateScreen both go through makeImage and takeDepth, then resize the
 * window through the platform display; recreateScreen also resets an existing Direct3D device for
 * the new size. The helpers requestScreenModeOverDisplay and refreshPlacementOverDisplay back the
 * default screen-mode hooks, which switch between window mode 0 and full screen 1 and keep the
 * runtime's centring offsets in step with the display. destroyScreen releases Direct3D and
 * disconnects the gfx frame-change hook before dropping the screen.
 */
#include "sprite/screen_state.h"

#include "gfx/gfx_state.h"
#include "sprite/direct3d_device.h"
#include "sprite/frame_changes.h"
#include "vm/errors.h"
#include "vm/messages.h"

#include <new>

namespace zelk::sprite {
namespace {

// The depth argument counts only for the GDI back end and when it is not 0; otherwise
// the depth asked so far stays.
void takeDepth(Runtime& rt, int32_t depth) {
    // The test matches chooseBackEnd's GDI case, so under DirectDraw or Direct3D a requested depth
    // such as 16 is ignored.
    if (depth != 0 && rt.env.useDirectX <= 0) spriteState(rt).depth = depth;
}

// The screen image; with Direct3D only its size (the device draws the picture), though
// a size no image could have fails all the same.
bool makeImage(Runtime& rt, gfx::Frame& image, int32_t width, int32_t height) {
    if (chooseBackEnd(rt.env) == BackEnd::Direct3D) {
        // The product is taken in 64 bits so 65536 x 65536 gives 2^32 and is compared, instead of
        // overflowing 32-bit arithmetic.
        if (width <= 0 || height <= 0 || int64_t(width) * height > gfx::kMaxFramePixels)
            return false;
        // Starting from an empty Frame leaves no pixel storage behind, so the Direct3D image
        // carries only its size.
        image = gfx::Frame{};
        image.width = width;
        image.height = height;
    } else if (!gfx::allocateFrameStorage(image, width, height, 32)) {
        return false;
    }
    // The image is 32 bits deep whatever depth was asked; the asked depth only reaches the sprite
    // state through takeDepth.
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

// With no display both offsets become 0.
void updateCentring(Runtime& rt) {
    int x = 0, y = 0;
    if (rt.platform.display) rt.platform.display->centringOffset(x, y);
    rt.centringX = x;
    rt.centringY = y;
}

int32_t requestScreenModeOverDisplay(Runtime& rt, int32_t mode) {
    // Before the first screen a request changes nothing and reports success.
    if (!screenState(rt)) return 0;
    platform::Display* display = rt.platform.display;
    // Only the switch to window mode is refused on a desktop of 8 bits or fewer; the mode stays as
    // it was and 1 is returned.
    if (mode == 0 && display && display->desktopDepth() <= 8) {
        reportMessage(rt, sj("モード切替失敗"),
                      sj("デスクトップが２５６色なのでウィンドウモード切替は出来ません"));
        return 1;
    }
    int32_t result = 0;
    // Asking for the current mode only refreshes the centring.
    if (mode != rt.env.currentScreenMode) {
        rt.env.currentScreenMode = mode;
        // setFullScreen runs for modes 0 and 1 when a display exists; a failure only counts when
        // full screen was asked, since a failed return to window mode is not checked.
        if ((mode == 0 || mode == 1) && display && !display->setFullScreen(mode == 1) &&
            mode == 1) {
            // No full screen here: the run stays in window mode.
            rt.env.currentScreenMode = 0;
            result = 1;
        }
        // The device is rebuilt after the mode has settled, so a refused full screen rebuilds it
        // windowed.
        if (screenState(rt)->backEnd == BackEnd::Direct3D && rt.env.currentScreenMode >= 0 &&
            rt.env.currentScreenMode <= 1)
            makeDeviceOrQuit(rt);
    }
    updateCentring(rt);
    return result;
}

void refreshPlacementOverDisplay(Runtime& rt) {
    // In window mode the stored offsets are left alone.
    if (!inFullScreen(rt)) return;
    updateCentring(rt);
    // The second read takes the offsets after pending UI messages have run and 100 ms have passed.
    rt.platform.ui->pumpMessages();
    rt.platform.clock->sleepMs(100);
    updateCentring(rt);
}

} // namespace

BackEnd chooseBackEnd(const config::EnvSettings& env) {
    if (env.useDirectX <= 0) return BackEnd::Gdi;
    return env.useDirect3D > 0 ? BackEnd::Direct3D : BackEnd::DirectDraw;
}

bool makeDeviceOrQuit(Runtime& rt) {
    // The reset follows the current mode: full-screen reset in mode 1, windowed otherwise.
    const bool made = inFullScreen(rt) ? resetDeviceFullScreen(rt) : resetDeviceWindowed(rt);
    if (made) return true;
    reportMessage(rt, sj("エラー終了"),
                  sj("Direct3Dのエラーで終了します\nお手数ですが次回起動時に\n"
                     "表示にDirect3Dを使う設定を変更してください"));
    rt.quitFlag = 1;
    return false;
}

bool createScreen(Runtime& rt, int32_t width, int32_t height, int32_t depth, int32_t count) {
    auto& st = spriteState(rt);
    // The count is checked before anything is allocated, so a negative or oversized table fails
    // with the sprite state untouched.
    if (count < 0 || count > kMaxSprites) return false;
    // unique_ptr frees the partly built screen on every early return below; the old state is only
    // replaced once all allocation succeeded.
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
    // The frame-change hook is connected only here, once a screen exists, and cleared again by
    // destroyScreen.
    if (rt.gfx) gfx::gfxState(rt).frameChanged = frameChanged;
    placeWindow(rt);
    return true;
}

bool recreateScreen(Runtime& rt, int32_t width, int32_t height, int32_t depth) {
    auto& st = spriteState(rt);
    gfx::Frame image;
    // The new image is built separately so that a failure keeps the old image and size.
    if (!makeImage(rt, image, width, height)) return false;
    takeDepth(rt, depth);
    st.screen->image = std::move(image);
    st.screen->backEnd = chooseBackEnd(rt.env);
    st.screenWidth = width;
    st.screenHeight = height;
    placeWindow(rt);
    if (st.screen->backEnd == BackEnd::Direct3D && direct3DDevice(rt)) {
        // fullScreenFits reads the screen size already updated above, so the new size is the one
        // checked.
        if (inFullScreen(rt) && !fullScreenFits(rt)) {
            reportMessage(rt, sj("画面切り替え時のエラー(6)"),
                          format(sj("Direct3D9の画面切り替えに失敗しました(%dx%d,%dbpp)").c_str(),
                                 width, height, 32));
            // Falling back: window mode, windowed display and device, and the window sized again.
            rt.env.currentScreenMode = 0;
            if (rt.platform.display) rt.platform.display->setFullScreen(false);
            resetDeviceWindowed(rt);
            placeWindow(rt);
            return false;
        }
        // A device that cannot take the new size leaves the picture out; the result
        // stays that of a re-creation that worked.
        if (inFullScreen(rt))
            resetDeviceFullScreen(rt);
        else
            resetDeviceWindowed(rt);
    }
    return true;
}

bool fullScreenFits(Runtime& rt) {
    int w = 0, h = 0;
    // Without a display nothing fits, so a Direct3D re-creation in full screen fails.
    if (!rt.platform.display) return false;
    rt.platform.display->fullScreenDisplaySize(w, h);
    const auto& st = spriteState(rt);
    // Example: a 1280x720 display and a 1280x800 game screen give false.
    return w >= st.screenWidth && h >= st.screenHeight;
}

void destroyScreen(Runtime& rt) {
    if (!rt.sprite) return;
    releaseDirect3D(rt);
    // The hook is cleared before the screen goes so the gfx side no longer points at it.
    if (rt.gfx) gfx::gfxState(rt).frameChanged = nullptr;
    spriteState(rt).screen.reset();
}

ScreenModeHooks defaultScreenModeHooks() {
    ScreenModeHooks h;
    h.requestScreenMode = requestScreenModeOverDisplay;
    // The hook is looked up at call time, so a replaced requestScreenMode is the one used, always
    // asking for mode 1.
    h.maximiseWindow = [](Runtime& rt) {
        auto& hooks = spriteState(rt).hooks;
        if (hooks.requestScreenMode) hooks.requestScreenMode(rt, 1);
    };
    h.refreshFullScreenPlacement = refreshPlacementOverDisplay;
    return h;
}

} // namespace zelk::sprite
