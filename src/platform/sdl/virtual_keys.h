#pragma once
#include <SDL.h>

namespace zelk::platform::sdl {

// Windows virtual-key codes, the key numbers that scripts use.
namespace vk {
constexpr int LButton = 0x01, RButton = 0x02, MButton = 0x04, XButton1 = 0x05, XButton2 = 0x06,
              Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12,
              Pause = 0x13, Capital = 0x14, Escape = 0x1B, Space = 0x20, Home = 0x24,
              Numpad0 = 0x60, F10 = 0x79, NumLock = 0x90, Scroll = 0x91, LShift = 0xA0,
              RShift = 0xA1, LControl = 0xA2, RControl = 0xA3, LMenu = 0xA4, RMenu = 0xA5;
}

// The virtual-key code of a key: letters by the character the keyboard layout gives
// them (as Windows names letter keys), every other key by its position.  0 for keys
// that have no code.  Shift, Ctrl and Alt give their left or right codes; the generic
// codes are held while either side is.
int virtualKeyFor(SDL_Scancode scancode, SDL_Keycode keycode);

} // namespace zelk::platform::sdl
