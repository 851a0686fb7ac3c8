/*
 * Creates the display state, routes the platform's window events to its window procedure for as
 * long as the state lives, and opens the main window.
 */
#include "display/display_state.h"
#include "display/screen_mode.h"
#include "sprite/sprite_state.h"
#include "vm/messages.h"

namespace zelk::display {

// Without a platform display, the desktop depth keeps its default of 32 and no window events are
// routed.
DisplayState::DisplayState(Runtime& rt) : procedure(rt), rt_(rt) {
    if (rt_.platform.display) {
        desktopDepth = rt_.platform.display->desktopDepth();
        rt_.platform.display->setWindowEvents(&procedure);
    }
}

DisplayState::~DisplayState() {
    if (rt_.platform.display) rt_.platform.display->setWindowEvents(nullptr);
}

void attachDisplay(Runtime& rt) {
    rt.display = std::make_unique<DisplayState>(rt);
    // The sprite state must already exist: its screen-mode requests are replaced by this
    // subsystem's.
    sprite::spriteState(rt).hooks = screenModeHooks();
}

bool createMainWindow(Runtime& rt) {
    rt.windowTitle = sj("ホザメル");
    const auto& sprites = sprite::spriteState(rt);
    return rt.platform.display->openMainWindow(rt.windowTitle, sprites.screenWidth,
                                               sprites.screenHeight);
}

bool movieShown(Runtime& rt) {
    DisplayState& st = displayState(rt);
    // False when no movie hook is set.
    return st.movieShown && st.movieShown(rt);
}

} // namespace zelk::display
