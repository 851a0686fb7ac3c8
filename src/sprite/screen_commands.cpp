// screen (creates or re-creates the screen) and screenmode (window and full screen,
// display metrics).

#include "sprite/screen_state.h"
#include "sprite/sprite_commands.h"
#include "vm/interpreter.h"

namespace zelk::sprite {
namespace {

// When the hook is unset the request does nothing and yields 0.
int32_t requestMode(Runtime& rt, int32_t mode) {
    auto& hooks = spriteState(rt).hooks;
    return hooks.requestScreenMode ? hooks.requestScreenMode(rt, mode) : 0;
}

void refreshPlacement(Runtime& rt) {
    auto& hooks = spriteState(rt).hooks;
    if (hooks.refreshFullScreenPlacement) hooks.refreshFullScreenPlacement(rt);
}

void cmdScreen(Runtime& rt, ScriptTask& task) {
    const int32_t count = ngetint(rt, task);
    const int32_t depth = ngetint(rt, task);
    const int32_t height = ngetint(rt, task);
    const int32_t width = ngetint(rt, task);
    if (rt.fatalRaised) return;
    // Full screen is left before the screen is made or remade.
    if (inFullScreen(rt)) requestMode(rt, 0);
    int32_t result;
    if (!screenState(rt)) {
        // Only a first creation uses count, and only it then requests the wanted screen mode.
        if (createScreen(rt, width, height, depth, count)) {
            requestMode(rt, rt.env.wantedScreenMode);
            result = static_cast<int32_t>(screenState(rt)->backEnd);
        } else {
            result = -1;
        }
    } else {
        // The result is the back end, or -1 when creation fails and -2 when re-creation fails.
        result = recreateScreen(rt, width, height, depth)
                     ? static_cast<int32_t>(screenState(rt)->backEnd)
                     : -2;
    }
    pushInt(rt, task, result);
    // Placement is refreshed after every screen command, even one that failed.
    refreshPlacement(rt);
}

void cmdScreenmode(Runtime& rt, ScriptTask& task) {
    const int32_t selector = ngetint(rt, task);
    if (rt.fatalRaised) return;
    auto& st = spriteState(rt);
    platform::Display* display = rt.platform.display;
    int w = 0, h = 0;
    // Negative selectors only report a value and return: the primary display size, the virtual
    // screen size, or the screen width, height and depth. Without a display the size is 0.
    switch (selector) {
    case -2:
    case -3:
        if (display) display->primaryDisplaySize(w, h);
        pushInt(rt, task, selector == -2 ? w : h);
        return;
    case -4:
    case -5:
        if (display) display->virtualScreenSize(w, h);
        pushInt(rt, task, selector == -4 ? w : h);
        return;
    case -6:
        pushInt(rt, task, st.screenWidth);
        return;
    case -7:
        pushInt(rt, task, st.screenHeight);
        return;
    case -8:
        pushInt(rt, task, st.depth);
        return;
    case 0:
        if (inFullScreen(rt)) requestMode(rt, 0);
        break;
    // Selector 1 only maximises the window through its hook; this command does not switch the mode
    // itself.
    case 1:
        if (!inFullScreen(rt)) {
            if (st.hooks.maximiseWindow) st.hooks.maximiseWindow(rt);
            refreshPlacement(rt);
        }
        break;
    default:
        break;
    }
    // Mode selectors and unknown ones report whether full screen is now in use.
    pushInt(rt, task, inFullScreen(rt) ? 1 : 0);
}

} // namespace

void registerScreenCommands(CommandTable& table) {
    table.set(static_cast<int32_t>(Cmd::c_screen), cmdScreen);
    table.set(static_cast<int32_t>(Cmd::c_screenmode), cmdScreenmode);
}

} // namespace zelk::sprite
