#pragma once
#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace zelk::platform::sdl {

// Typed text as the character queue holds it: cp932 characters, each one entry, a
// double-byte character with its lead byte in the high byte.  Characters that cp932
// lacks arrive as '?'.
std::vector<uint16_t> cp932Characters(std::string_view utf8);

// The character a key press types where text input does not deliver one: Return (13),
// Backspace (8), Tab (9), Escape (27) and Ctrl+letter (1 to 26) always, since text input
// never carries control characters; with `printable` (text input is off) also the
// printable character of the key, as a US keyboard types it.  With Alt held a key types
// nothing (Alt combinations are commands).  0 when the key types nothing.
int keyCharacter(const SDL_Keysym& key, bool printable);

} // namespace zelk::platform::sdl
