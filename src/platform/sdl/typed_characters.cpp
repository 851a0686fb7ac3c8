/*
 * Turns typed input into the codes the character queue holds. cp932Characters converts UTF-8 one
 * sequence at a time through utf8ToCp932. keyCharacter derives a character from a key press, using
 * keypadCharacter and shiftedSymbol for the US layout.
 */
#include "platform/sdl/typed_characters.h"

#include "platform/text_codec.h"

#include <cstring>

namespace zelk::platform::sdl {
namespace {

// What Shift makes of the unshifted symbol keys of a US keyboard.
char shiftedSymbol(char c) {
    // The strings pair up by position: '9' sits at index 8 of kPlain, so Shift+9 gives
    // kShifted[8], '('.
    static constexpr char kPlain[] = "1234567890-=[]\\;',./`";
    static constexpr char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    const char* at = std::strchr(kPlain, c);
    // strchr also finds the terminating NUL, so c == 0 would match the end of kPlain; the c test
    // returns it unchanged.
    return at && c ? kShifted[at - kPlain] : c;
}

int keypadCharacter(SDL_Keycode sym, bool numLock) {
    switch (sym) {
    case SDLK_KP_DIVIDE:
        return '/';
    case SDLK_KP_MULTIPLY:
        return '*';
    case SDLK_KP_MINUS:
        return '-';
    case SDLK_KP_PLUS:
        return '+';
    default:
        break;
    }
    // The four operator keys type whatever the Num Lock state; digits and the period type only
    // with Num Lock on.
    if (!numLock) return 0;
    if (sym == SDLK_KP_0) return '0';
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return static_cast<int>('1' + (sym - SDLK_KP_1));
    if (sym == SDLK_KP_PERIOD) return '.';
    return 0;
}

} // namespace

std::vector<uint16_t> cp932Characters(std::string_view utf8) {
    std::vector<uint16_t> out;
    while (!utf8.empty()) {
        // One UTF-8 sequence at a time, so that a character cp932 lacks gives one '?'.
        size_t n = 1;
        // A byte of 0x80 or above takes every continuation byte (10xxxxxx) after it; an ASCII byte
        // stays alone.
        if (static_cast<unsigned char>(utf8[0]) >= 0x80)
            while (n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
                ++n;
        const std::string bytes = utf8ToCp932(utf8.substr(0, n));
        utf8.remove_prefix(n);
        const auto lead = static_cast<unsigned char>(bytes[0]);
        if (bytes.size() == 1)
            out.push_back(lead);
        else if (bytes.size() == 2 && isCp932Lead(lead))
            out.push_back(static_cast<uint16_t>(lead << 8 | static_cast<unsigned char>(bytes[1])));
        else
            out.push_back('?');
    }
    return out;
}

int keyCharacter(const SDL_Keysym& key, bool printable) {
    const Uint16 mod = key.mod;
    if (mod & KMOD_ALT) return 0;
    switch (key.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_ESCAPE:
        return 27;
    default:
        break;
    }
    const bool letter = key.sym >= 'a' && key.sym <= 'z';
    // Ctrl+letter gives 1 to 26, so Ctrl+C gives 3; Ctrl with any other key types nothing.
    if (mod & KMOD_CTRL) return letter ? static_cast<int>(key.sym - 'a' + 1) : 0;
    if (!printable) return 0;
    // Keypad keycodes lie outside 0x20 to 0x7E, so they are tried before the range test.
    if (int c = keypadCharacter(key.sym, (mod & KMOD_NUM) != 0)) return c;
    if (key.sym < 0x20 || key.sym > 0x7E) return 0;
    const bool shift = (mod & KMOD_SHIFT) != 0;
    if (letter) {
        // Caps Lock inverts Shift for letters: Shift with Caps Lock on gives lower case.
        const bool upper = shift != ((mod & KMOD_CAPS) != 0);
        return static_cast<int>(upper ? key.sym - 'a' + 'A' : key.sym);
    }
    return shift ? shiftedSymbol(static_cast<char>(key.sym)) : static_cast<int>(key.sym);
}

} // namespace zelk::platform::sdl
