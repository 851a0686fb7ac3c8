#pragma once
#include <cstdint>

namespace zelk::platform {

// What happens to the main window, as the runtime's window procedure sees it.  A
// windowed platform turns its window-system events into these calls while the user
// interface pumps messages (so they run on the main thread, possibly in the middle of a
// waiting command).  Coordinates are client coordinates in game-screen pixels: the
// platform has already taken its scale factor out of them.
class WindowEvents {
  public:
    enum class Button { Left, Right, Middle };

    virtual ~WindowEvents() = default;

    // The close button (or the window manager's close request).
    virtual void closeRequested() = 0;
    // The system ends the program (log-off): no questions asked.
    virtual void sessionEnding() = 0;
    // The window became the active window (true) or lost that (false).
    virtual void activated(bool active) = 0;
    virtual void minimised() = 0;
    virtual void maximised() = 0;
    // Back from minimised or maximised.
    virtual void restored() = 0;
    // The full-screen key (Alt+Enter).
    virtual void fullScreenKey() = 0;
    virtual void mouseMoved(int x, int y) = 0;
    virtual void mouseButton(Button button, bool down) = 0;
    // Wheel movement: 120 per notch, positive away from the user.
    virtual void wheel(int delta) = 0;
    // One typed character in cp932: a single byte, or a double-byte character with the
    // lead byte in the high byte.
    virtual void character(uint16_t code) = 0;
    // The window's contents must be drawn again.
    virtual void paint() = 0;
    // The desktop's displays changed (resolution, arrangement).
    virtual void displayChanged() = 0;
};

} // namespace zelk::platform
