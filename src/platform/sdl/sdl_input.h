#pragma once
#include "platform/input.h"

#include <SDL.h>

#include <array>
#include <map>

namespace zelk::platform::sdl {

// Keyboard, mouse and joysticks over SDL.  Keys and buttons are held as the window's
// events said (the event routing reports them here), so that what the scripts read is
// exactly what the window received; joysticks are read through SDL's joystick API.
class SdlInput final : public InputDevices {
  public:
    SdlInput() = default;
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

    // What the window's events tell (virtual-key codes, client coordinates in
    // game-screen pixels, buttons 0 left, 1 right, 2 middle, 3 and 4 the extra ones).
    void keyPressed(int virtualKey, bool repeat);
    void keyReleased(int virtualKey);
    void mouseButtonChanged(int button, bool down);
    void cursorMoved(int x, int y);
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
    int cursorX_ = 0, cursorY_ = 0;
    std::map<int, SDL_Joystick*> joysticks_; // by device index
};

} // namespace zelk::platform::sdl
