#pragma once
#include <cstdint>

namespace zelk::platform {

// Raw input as the platform sees it; the runtime's input state is built from it.
class InputDevices {
public:
    virtual ~InputDevices() = default;
    // Mouse position in client coordinates of the main window.
    virtual void mousePosition(int& x, int& y) = 0;
    // Button bits: 1 left, 2 right, 4 middle.
    virtual uint32_t mouseButtons() = 0;
    // Is the key with this Windows virtual-key code held down now?
    virtual bool keyDown(int virtualKey) = 0;
    // Toggle state (Caps Lock, Num Lock, Scroll Lock) of the key.
    virtual bool keyToggled(int virtualKey) = 0;
    // Joystick: false when there is none.  Axes 0-65535, buttons bit 0 = button 1,
    // point of view in hundredths of a degree, 65535 when centred.
    struct Joystick {
        uint32_t x = 32767, y = 32767, z = 32767, r = 32767, u = 32767, v = 32767;
        uint32_t buttons = 0;
        uint32_t pov = 65535;
    };
    virtual bool readJoystick(Joystick& out) = 0;
};

} // namespace zelk::platform
