#pragma once
#include <cstdint>

namespace zelk::platform {

// Raw input as the platform sees it; the runtime's input state is built from it.
class InputDevices {
public:
    virtual ~InputDevices() = default;
    // Cursor position in client coordinates of the main window.
    virtual void cursorPosition(int& x, int& y) = 0;
    // Is the mouse button held now?  0 left, 1 right, 2 middle.
    virtual bool mouseButtonDown(int button) = 0;
    // Is the key with this Windows virtual-key code held down now?
    virtual bool keyDown(int virtualKey) = 0;
    // Toggle state (Caps Lock, Num Lock, Scroll Lock) of the key.
    virtual bool keyToggled(int virtualKey) = 0;
    // Forgets keys held when the game started, so that scripts do not see them held.
    virtual void releaseHeldKeys() = 0;

    // Joysticks: axes 0-65535, buttons bit 0 = button 1, point of view in hundredths of
    // a degree, 65535 when centred.
    struct Joystick {
        uint32_t x = 32768, y = 32768, z = 32768, r = 32768, u = 32768, v = 32768;
        uint32_t buttons = 0;
        uint32_t pov = 65535;
    };
    virtual int joystickCount() = 0;
    // False when joystick `id` cannot be read.
    virtual bool readJoystick(int id, Joystick& out) = 0;
};

} // namespace zelk::platform
