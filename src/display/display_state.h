#pragma once
#include "display/window_procedure.h"
#include "vm/runtime.h"

#include <cstdint>
#include <functional>

namespace zelk::display {

// What the display subsystem keeps for a run: the window procedure the platform sends
// the main window's events to, and the state of the screen-mode switching.
struct DisplayState : SubsystemState {
    explicit DisplayState(Runtime& rt);
    // Detaches the window procedure from the platform, which outlives the runtime.
    ~DisplayState() override;
    DisplayState(const DisplayState&) = delete;
    DisplayState& operator=(const DisplayState&) = delete;

    WindowProcedure procedure;
    // Set while a requested mode switch runs; display changes are ignored meanwhile.
    bool switching = false;
    // Bits per pixel of the desktop, measured when the subsystem was attached.
    int32_t desktopDepth = 32;
    // The DirectX version word and revision found by the start-up check (0 until then).
    uint32_t directXVersion = 0, directXRevision = 0;

    // Hooks of other subsystems (unset: nothing to do).
    // Writes the environment file: a confirmed close does it before the window goes.
    std::function<void(Runtime&)> writeEnvironment;
    // True while a movie is shown in the window; it blocks size and full-screen changes.
    std::function<bool(Runtime&)> movieShown;
    // Moves the movie to the window's new place.
    std::function<void(Runtime&)> placeMovie;

  private:
    Runtime& rt_;
};

// The runtime's display state; attachDisplay must have run.
inline DisplayState& displayState(Runtime& rt) {
    return static_cast<DisplayState&>(*rt.display);
}

// Creates the display state, connects the window procedure to the platform's window
// and takes over the screen-mode requests of the sprite subsystem (attachSprites must
// have run).
void attachDisplay(Runtime& rt);

// Opens the main window: the title "ホザメル", a client area of the initial game
// screen size.  False when the platform cannot open it.
bool createMainWindow(Runtime& rt);

// True while a movie is shown (the movie hook says so).
bool movieShown(Runtime& rt);

} // namespace zelk::display
