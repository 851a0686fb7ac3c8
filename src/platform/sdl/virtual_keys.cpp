/*
 * Maps SDL keys to Windows virtual-key codes through one byte table indexed by scancode.
 * buildTable fills the table at compile time, first from counted runs (letters, digits, function
 * keys, keypad digits) and then from kPositionKeys. virtualKeyFor looks letters up by keycode and
 * every other key by scancode in that table; entries no rule sets stay 0, the answer for a key
 * without a code.
 */
#include "platform/sdl/virtual_keys.h"

#include <array>
#include <utility>

namespace zelk::platform::sdl {
namespace {

// Keys named by their position on the keyboard (US names; the Japanese keys last).
constexpr std::pair<SDL_Scancode, int> kPositionKeys[] = {
    {SDL_SCANCODE_RETURN, vk::Return},
    {SDL_SCANCODE_ESCAPE, vk::Escape},
    {SDL_SCANCODE_BACKSPACE, vk::Back},
    {SDL_SCANCODE_TAB, vk::Tab},
    {SDL_SCANCODE_SPACE, vk::Space},
    {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_EQUALS, 0xBB},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_NONUSHASH, 0xDC},
    {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_APOSTROPHE, 0xDE},
    {SDL_SCANCODE_GRAVE, 0xC0},
    {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_PERIOD, 0xBE},
    {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_CAPSLOCK, vk::Capital},
    {SDL_SCANCODE_PRINTSCREEN, 0x2C},
    {SDL_SCANCODE_SCROLLLOCK, vk::Scroll},
    {SDL_SCANCODE_PAUSE, vk::Pause},
    {SDL_SCANCODE_INSERT, 0x2D},
    {SDL_SCANCODE_HOME, vk::Home},
    {SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_DELETE, 0x2E},
    {SDL_SCANCODE_END, 0x23},
    {SDL_SCANCODE_PAGEDOWN, 0x22},
    {SDL_SCANCODE_RIGHT, 0x27},
    {SDL_SCANCODE_LEFT, 0x25},
    {SDL_SCANCODE_DOWN, 0x28},
    {SDL_SCANCODE_UP, 0x26},
    {SDL_SCANCODE_NUMLOCKCLEAR, vk::NumLock},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A},
    {SDL_SCANCODE_KP_MINUS, 0x6D},
    {SDL_SCANCODE_KP_PLUS, 0x6B},
    {SDL_SCANCODE_KP_ENTER, vk::Return},
    {SDL_SCANCODE_KP_PERIOD, 0x6E},
    {SDL_SCANCODE_KP_0, vk::Numpad0},
    {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    {SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_LCTRL, vk::LControl},
    {SDL_SCANCODE_LSHIFT, vk::LShift},
    {SDL_SCANCODE_LALT, vk::LMenu},
    {SDL_SCANCODE_LGUI, 0x5B},
    {SDL_SCANCODE_RCTRL, vk::RControl},
    {SDL_SCANCODE_RSHIFT, vk::RShift},
    {SDL_SCANCODE_RALT, vk::RMenu},
    {SDL_SCANCODE_RGUI, 0x5C},
    {SDL_SCANCODE_SLEEP, 0x5F},
    {SDL_SCANCODE_MUTE, 0xAD},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE},
    {SDL_SCANCODE_VOLUMEUP, 0xAF},
    {SDL_SCANCODE_AUDIONEXT, 0xB0},
    {SDL_SCANCODE_AUDIOPREV, 0xB1},
    {SDL_SCANCODE_AUDIOSTOP, 0xB2},
    {SDL_SCANCODE_AUDIOPLAY, 0xB3},
    {SDL_SCANCODE_INTERNATIONAL1, 0xE2},
    {SDL_SCANCODE_INTERNATIONAL3, 0xDC},
    {SDL_SCANCODE_INTERNATIONAL4, 0x1C},
    {SDL_SCANCODE_INTERNATIONAL5, 0x1D},
    {SDL_SCANCODE_LANG1, 0x15},
    {SDL_SCANCODE_LANG2, 0x19},
};

// The whole table, indexed by scancode, built once at compile time.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> buildTable() {
    // Value-initialised, so every scancode not set below maps to 0.
    std::array<uint8_t, SDL_NUM_SCANCODES> table{};
    for (int i = 0; i < 26; ++i)
        table[SDL_SCANCODE_A + i] = static_cast<uint8_t>('A' + i);
    // The digit row: 1 to 9, then 0.
    for (int i = 0; i < 9; ++i)
        table[SDL_SCANCODE_1 + i] = static_cast<uint8_t>('1' + i);
    table[SDL_SCANCODE_0] = '0';
    for (int i = 0; i < 12; ++i)
        table[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(0x70 + i);
    for (int i = 0; i < 12; ++i)
        table[SDL_SCANCODE_F13 + i] = static_cast<uint8_t>(0x7C + i);
    for (int i = 0; i < 9; ++i)
        table[SDL_SCANCODE_KP_1 + i] = static_cast<uint8_t>(0x61 + i);
    // Applied last, so a pair here overrides any run entry for the same scancode; several
    // scancodes share one code, as backslash, non-US hash and INTERNATIONAL3 all give 0xDC.
    for (const auto& [scancode, code] : kPositionKeys)
        table[scancode] = static_cast<uint8_t>(code);
    return table;
}

// Built by the compiler, so lookups need no set-up at run time.
constexpr auto kTable = buildTable();

} // namespace

int virtualKeyFor(SDL_Scancode scancode, SDL_Keycode keycode) {
    // Letters go by keycode so the layout decides: whichever key the layout makes 'a' yields 'A'
    // (0x41), wherever it sits.
    if (keycode >= 'a' && keycode <= 'z') return static_cast<int>(keycode - 'a' + 'A');
    // Scancodes outside the table give 0, as unmapped keys do.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    return kTable[static_cast<size_t>(scancode)];
}

} // namespace zelk::platform::sdl
