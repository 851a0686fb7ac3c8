#pragma once
#include "platform/input.h"

#include <SDL.h>

#include <array>
#include <map>

namespace zelk::platform::sdl {

// Keyboard, mouse and joysticks over SDL.  Keys and buttons are held as the window's
// events said (the event routing reports them here), so that what the scripts read is
// exactly what the window received; joysticks are read through SDL's joystick API.
class SdlWindow;

class SdlInput final : public InputDevices {
  public:
    // `window`: the main window, whose placement at the moment of each read maps the
    // pointer to client coordinates (none: window pixels at scale 1).
    explicit SdlInput(const SdlWindow* window = nullptr) : window_(window) {}
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    void cursorPosition(int& x, int& y) override;
    bool mouseButtonDown(int button) override;
    bool keyDown(int virtualKey) override;
    bool keyToggled(int virtualKey) override;
    void releaseHeldKeys() override;
    int joystickCount() override;
    bool readJoystick(int id, Joystick& out) override;

    // What the window's events tell (virtual-key codes, buttons 0 left, 1 right,
    // 2 middle, 3 and 4 the extra ones, the pointer in window pixels).
    void keyPressed(int virtualKey, bool repeat);
    void keyReleased(int virtualKey);
    void mouseButtonChanged(int button, bool down);
    void pointerMoved(int windowX, int windowY);
    // True (the default): reads take the pointer from the window system, so that a
    // pointer at rest keeps its place on the desktop whatever the window does.  False
    // while an event script stands in for the user: its moves are the pointer.
    void followSystemPointer(bool follow) { followSystem_ = follow; }
    // The lock keys' states as the system knows them (on gaining the focus).
    void syncLockKeys(Uint16 modifiers);
    // A joystick went away: it is opened again when it is read next.
    void joystickRemoved(SDL_JoystickID instance);

    // The point of view of a hat: hundredths of a degree clockwise from forward,
    // 65535 when centred.
    static uint32_t hatToPointOfView(Uint8 hat);

  private:
    SDL_Joystick* openJoystick(int id);

    std::array<bool, 256> held_{};
    std::array<bool, 5> buttons_{};
    bool capsLock_ = false, numLock_ = false, scrollLock_ = false;
    const SdlWindow* window_;
    // The pointer on the desktop, where the last event put it.
    int pointerX_ = 0, pointerY_ = 0;
    bool followSystem_ = true;
    std::map<int, SDL_Joystick*> joysticks_; // by device index
};

} // namespace zelk::platform::sdl
