#pragma once
#include "sprite/sprite_state.h"

#include <cstdint>

namespace zelk::display {

// Window and full-screen switching.  Full screen covers the display without changing
// its mode; the game screen is centred in it.

// Switches to window (0) or full screen (1) on request (screen commands, the window's
// maximise and full-screen key): 0 when done, non-zero when refused or failed.
// Nothing happens (0) while no screen exists.
int32_t requestScreenMode(Runtime& rt, int32_t mode);
// Enters the mode: 0 done (a mode other than 0 and 1 is only recorded), 1 failed (the
// run is then in window mode).
int32_t setScreenMode(Runtime& rt, int32_t mode);

// Offset of the game screen inside a display of the given size: half the difference,
// rounded down; 0 where the display is smaller than the game screen.
struct Centring {
    int32_t x = 0, y = 0;
};
Centring centringOffset(int32_t displayWidth, int32_t displayHeight, int32_t gameWidth,
                        int32_t gameHeight);

// Recomputes the centring offset for the current mode (full screen: from the display
// size the screen records; window mode: none).
void updateCentring(Runtime& rt);
// Puts the window where the current mode wants it and repaints it.
void placeWindow(Runtime& rt);
// In full screen: the centring offset again, once more after the window settled.
void refreshFullScreenPlacement(Runtime& rt);

// The screen-mode requests in the form the sprite subsystem calls them.
sprite::ScreenModeHooks screenModeHooks();

} // namespace zelk::display
