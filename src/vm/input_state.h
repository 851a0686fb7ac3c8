#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace zelk {

struct Runtime;

// What scripts read of the mouse, keyboard, joystick and typed text.  The main loop and
// the window's event handling keep it current; the commands read it.
struct InputState {
    int32_t mouseX = 0, mouseY = 0;
    int32_t leftButton = 0, middleButton = 0, rightButton = 0;
    int32_t wheelTotal = 0;
    std::array<uint16_t, 256> characters{};
    int32_t characterCount = 0;
    int32_t joystickId = 0;

    // Appends a typed character (a double-byte character as one entry, lead byte high);
    // dropped when 256 are unread.
    void pushCharacter(uint16_t code) {
        if (characterCount < 256) characters[static_cast<size_t>(characterCount++)] = code;
    }
};

// Windows virtual-key codes that the queries use.
namespace vk {
constexpr int Shift = 0x10, Control = 0x11, Pause = 0x13, Escape = 0x1B, Space = 0x20,
              Home = 0x24, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28, Return = 0x0D,
              Numpad0 = 0x60, Scroll = 0x91, LButton = 0x01, RButton = 0x02, MButton = 0x04;
}

// Samples the mouse buttons into the input state.
void sampleMouseButtons(Runtime& rt);
// Keyboard keys merged with the joystick: axes 0 and 1, buttons 2-8, wheel total 9.
int32_t readGamepad(Runtime& rt, int32_t type);
// Raw joystick: axes 0-5, point of view 6, buttons 8-39; -1 when it cannot be read.
int32_t readJoystick(Runtime& rt, int32_t type);
// 1 while the key (low 8 bits of the code) is held.
int32_t readKey(Runtime& rt, int32_t virtualKey);
// Start-up: keys held now are not seen as held by the scripts.
void releaseHeldKeys(Runtime& rt);
// Start-up joystick test: asks to turn the joystick off when it reports input although
// nobody touches it.
void testJoystickAtStartup(Runtime& rt);

} // namespace zelk
