// Keys as the scripts see them: virtual-key codes, held and toggled keys, and the
// characters that key presses and text input put into the character queue.
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/typed_characters.h"
#include "platform/sdl/virtual_keys.h"

#include <gtest/gtest.h>

namespace zelk::platform::sdl {
namespace {

// Each case gives a scancode, the layout's keycode and the expected code. A keycode of 'a' to 'z'
// picks the letter; any other keycode, such as Cyrillic 0x444, falls back to the position, so '&'
// on the 1 key still gives '1'. Unknown keys, MODE and scancodes past SDL_NUM_SCANCODES give 0.
TEST(VirtualKeys, KeysMapToTheirWindowsCodes) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        int vk;
    } cases[] = {
        // Letters follow the layout's character, everything else the key's position.
        {SDL_SCANCODE_A, 'a', 'A'},
        {SDL_SCANCODE_Z, 'z', 'Z'},
        {SDL_SCANCODE_Q, 'a', 'A'}, // AZERTY
        {SDL_SCANCODE_A, 'q', 'Q'},
        {SDL_SCANCODE_A, 0x444, 'A'}, // Cyrillic: by position
        {SDL_SCANCODE_1, '&', '1'},
        {SDL_SCANCODE_9, '9', '9'},
        {SDL_SCANCODE_0, '0', '0'},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 0x0D},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0x0D},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0x1B},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0x08},
        {SDL_SCANCODE_TAB, SDLK_TAB, 0x09},
        {SDL_SCANCODE_SPACE, ' ', 0x20},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 0x25},
        {SDL_SCANCODE_UP, SDLK_UP, 0x26},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0x27},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, 0x28},
        {SDL_SCANCODE_HOME, SDLK_HOME, 0x24},
        {SDL_SCANCODE_END, SDLK_END, 0x23},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0x21},
        {SDL_SCANCODE_INSERT, SDLK_INSERT, 0x2D},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, 0x2E},
        {SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0x13},
        {SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, 0x91},
        {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0x14},
        {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 0x90},
        {SDL_SCANCODE_F1, SDLK_F1, 0x70},
        {SDL_SCANCODE_F10, SDLK_F10, 0x79},
        {SDL_SCANCODE_F12, SDLK_F12, 0x7B},
        {SDL_SCANCODE_F13, SDLK_F13, 0x7C},
        {SDL_SCANCODE_F24, SDLK_F24, 0x87},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, 0x60},
        {SDL_SCANCODE_KP_1, SDLK_KP_1, 0x61},
        {SDL_SCANCODE_KP_9, SDLK_KP_9, 0x69},
        {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 0x6A},
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 0x6B},
        {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 0x6D},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0x6E},
        {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 0x6F},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0xA0},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0xA1},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0xA2},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0xA3},
        {SDL_SCANCODE_LALT, SDLK_LALT, 0xA4},
        {SDL_SCANCODE_RALT, SDLK_RALT, 0xA5},
        {SDL_SCANCODE_SEMICOLON, ';', 0xBA},
        {SDL_SCANCODE_EQUALS, '=', 0xBB},
        {SDL_SCANCODE_COMMA, ',', 0xBC},
        {SDL_SCANCODE_MINUS, '-', 0xBD},
        {SDL_SCANCODE_PERIOD, '.', 0xBE},
        {SDL_SCANCODE_SLASH, '/', 0xBF},
        {SDL_SCANCODE_GRAVE, '`', 0xC0},
        {SDL_SCANCODE_LEFTBRACKET, '[', 0xDB},
        {SDL_SCANCODE_BACKSLASH, '\\', 0xDC},
        {SDL_SCANCODE_RIGHTBRACKET, ']', 0xDD},
        {SDL_SCANCODE_APOSTROPHE, '\'', 0xDE},
        {SDL_SCANCODE_INTERNATIONAL3, SDLK_UNKNOWN, 0xDC}, // yen
        {SDL_SCANCODE_INTERNATIONAL4, SDLK_UNKNOWN, 0x1C}, // henkan
        {SDL_SCANCODE_INTERNATIONAL5, SDLK_UNKNOWN, 0x1D}, // muhenkan
        {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0},
        {SDL_SCANCODE_MODE, SDLK_MODE, 0},
        {static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 5), SDLK_UNKNOWN, 0},
    };
    // Failures name the scancode and print its number.
    for (const auto& c : cases)
        EXPECT_EQ(virtualKeyFor(c.scancode, c.keycode), c.vk)
            << SDL_GetScancodeName(c.scancode) << " (" << c.scancode << ")";
}

TEST(HeldKeys, GenericModifierCodesFollowEitherSide) {
    struct Case {
        int left, right, generic;
    } cases[] = {{vk::LShift, vk::RShift, vk::Shift},
                 {vk::LControl, vk::RControl, vk::Control},
                 {vk::LMenu, vk::RMenu, vk::Menu}};
    for (const auto& c : cases) {
        // A fresh SdlInput for each modifier keeps held state from leaking between cases.
        SdlInput input;
        EXPECT_FALSE(input.keyDown(c.generic));
        // Each side is pressed and released alone: the generic code reads held while that side is
        // down, and released again afterwards.
        for (int side : {c.left, c.right}) {
            input.keyPressed(side, false);
            EXPECT_TRUE(input.keyDown(c.generic)) << side;
            EXPECT_TRUE(input.keyDown(side));
            input.keyReleased(side);
            EXPECT_FALSE(input.keyDown(c.generic)) << side;
        }
    }
}

TEST(HeldKeys, MouseButtonsAreKeysToo) {
    SdlInput input;
    const int codes[] = {vk::LButton, vk::RButton, vk::MButton, vk::XButton1, vk::XButton2};
    // Buttons 0 to 4 map in order to the five codes, but mouseButtonDown is checked only for the
    // first three; an out-of-range button such as 7 reads as up.
    for (int button = 0; button < 5; ++button) {
        input.mouseButtonChanged(button, true);
        EXPECT_TRUE(input.keyDown(codes[button])) << button;
        if (button < 3) {
            EXPECT_TRUE(input.mouseButtonDown(button)) << button;
        }
        input.mouseButtonChanged(button, false);
        EXPECT_FALSE(input.keyDown(codes[button])) << button;
    }
    EXPECT_FALSE(input.mouseButtonDown(7));
}

TEST(HeldKeys, CodesUseTheirLowByteAndReleaseForgetsEverything) {
    SdlInput input;
    input.keyPressed('Z', false);
    input.keyPressed(vk::Return, true);
    EXPECT_TRUE(input.keyDown('Z'));
    // Only the low byte of a code counts: 0x100 + 'Z' is 0x15A and reads as 'Z'.
    EXPECT_TRUE(input.keyDown(0x100 + 'Z'));
    EXPECT_TRUE(input.keyDown(vk::Return));
    // A single release forgets every held key, including one that was pressed as a repeat.
    input.releaseHeldKeys();
    EXPECT_FALSE(input.keyDown('Z'));
    EXPECT_FALSE(input.keyDown(vk::Return));
}

TEST(HeldKeys, LockKeysToggleOnEachPressButNotOnRepeats) {
    for (int lock : {vk::Scroll, vk::Capital, vk::NumLock}) {
        SdlInput input;
        EXPECT_FALSE(input.keyToggled(lock));
        // The second argument marks a repeat. Press, repeat and release toggle the lock once, and
        // a later fresh press toggles it back off.
        input.keyPressed(lock, false);
        input.keyPressed(lock, true);
        input.keyReleased(lock);
        EXPECT_TRUE(input.keyToggled(lock)) << lock;
        EXPECT_FALSE(input.keyDown(lock));
        input.keyPressed(lock, false);
        EXPECT_FALSE(input.keyToggled(lock)) << lock;
    }
    SdlInput input;
    // syncLockKeys sets the toggles from an SDL modifier mask: Scroll Lock and Num Lock on, Caps
    // Lock off, and a non-lock key such as 'A' never reads as toggled.
    input.syncLockKeys(KMOD_SCROLL | KMOD_NUM);
    EXPECT_TRUE(input.keyToggled(vk::Scroll));
    EXPECT_TRUE(input.keyToggled(vk::NumLock));
    EXPECT_FALSE(input.keyToggled(vk::Capital));
    EXPECT_FALSE(input.keyToggled('A'));
}

TEST(TypedCharacters, TextBecomesCp932EntriesOnePerCharacter) {
    // Each character gives one entry: ASCII stays as it is, a two-byte cp932 code is lead << 8 |
    // trail (あ is 0x82A0), and half-width ｱ is the single byte 0xB1.
    EXPECT_EQ(cp932Characters("aあｱ漢～Z"),
              (std::vector<uint16_t>{'a', 0x82A0, 0xB1, 0x8ABF, 0x8160, 'Z'}));
    // A character cp932 lacks, and a broken sequence: one '?' each.
    EXPECT_EQ(cp932Characters("\xF0\x9F\x98\x80"
                              "b\x80"),
              (std::vector<uint16_t>{'?', 'b', '?'}));
    EXPECT_TRUE(cp932Characters("").empty());
}

// The second argument of keyCharacter says text input is off. Ctrl with a letter gives its
// alphabet position (c gives 3), Ctrl with a digit gives 0, and Alt gives 0. Caps Lock and Shift
// cancel each other out, and keypad digits type only with Num Lock.
TEST(TypedCharacters, KeyPressesTypeWhatTextInputDoesNotDeliver) {
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        bool printable;
        int character;
    } cases[] = {
        // Control characters, whether text input runs or not.
        {SDLK_RETURN, 0, false, 13},
        {SDLK_KP_ENTER, 0, false, 13},
        {SDLK_BACKSPACE, 0, false, 8},
        {SDLK_TAB, KMOD_SHIFT, false, 9},
        {SDLK_ESCAPE, 0, true, 27},
        {'c', KMOD_LCTRL, false, 3},
        {'a', KMOD_RCTRL, true, 1},
        {'1', KMOD_LCTRL, true, 0},
        // Alt combinations are commands.
        {SDLK_RETURN, KMOD_LALT, true, 0},
        {'a', KMOD_RALT, true, 0},
        // Printable characters only when text input is off.
        {'a', 0, false, 0},
        {'a', 0, true, 'a'},
        {'a', KMOD_LSHIFT, true, 'A'},
        {'a', KMOD_CAPS, true, 'A'},
        {'a', KMOD_CAPS | KMOD_RSHIFT, true, 'a'},
        {'1', KMOD_LSHIFT, true, '!'},
        {'/', KMOD_LSHIFT, true, '?'},
        {'\'', KMOD_LSHIFT, true, '"'},
        {'`', KMOD_LSHIFT, true, '~'},
        {' ', KMOD_LSHIFT, true, ' '},
        {SDLK_KP_5, KMOD_NUM, true, '5'},
        {SDLK_KP_0, KMOD_NUM, true, '0'},
        {SDLK_KP_PERIOD, KMOD_NUM, true, '.'},
        {SDLK_KP_5, 0, true, 0},
        {SDLK_KP_PLUS, 0, true, '+'},
        {SDLK_F1, 0, true, 0},
        {SDLK_LSHIFT, KMOD_LSHIFT, true, 0},
    };
    for (const auto& c : cases) {
        SDL_Keysym key{};
        key.sym = c.sym;
        key.mod = c.mod;
        EXPECT_EQ(keyCharacter(key, c.printable), c.character)
            << "key " << c.sym << " mod " << c.mod << " printable " << c.printable;
    }
}

// Centered gives 65535; every other direction gives hundredths of a degree clockwise from up, in
// steps of 4500.
TEST(Joystick, HatPositionsAreHundredthsOfADegree) {
    struct Case {
        Uint8 hat;
        uint32_t pov;
    } cases[] = {{SDL_HAT_CENTERED, 65535},  {SDL_HAT_UP, 0},
                 {SDL_HAT_RIGHTUP, 4500},    {SDL_HAT_RIGHT, 9000},
                 {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},
                 {SDL_HAT_LEFTDOWN, 22500},  {SDL_HAT_LEFT, 27000},
                 {SDL_HAT_LEFTUP, 31500}};
    for (const auto& c : cases)
        EXPECT_EQ(SdlInput::hatToPointOfView(c.hat), c.pov) << int(c.hat);
}

// Without the joystick subsystem there are no joysticks, and reading joystick 0 fails.
TEST(Joystick, NoneWithoutTheJoystickSubsystem) {
    SdlInput input;
    InputDevices::Joystick joy;
    EXPECT_EQ(input.joystickCount(), 0);
    EXPECT_FALSE(input.readJoystick(0, joy));
}

} // namespace
} // namespace zelk::platform::sdl
