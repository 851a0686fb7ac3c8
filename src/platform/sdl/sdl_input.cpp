/*
 * Keeps keyboard, mouse-button, lock-key and pointer state as the event routing reports it, and
 * answers the scripts' queries from that state. keyPressed, keyReleased, mouseButtonChanged,
 * pointerMoved and syncLockKeys write the arrays and flags that keyDown, keyToggled and
 * mouseButtonDown read. The pointer is mapped through the window's placement at the moment of each
 * read. Joysticks are opened on first read by device index, cached, and read through SDL.
 */
#include "platform/sdl/sdl_input.h"

#include "platform/sdl/sdl_window.h"
#include "platform/sdl/virtual_keys.h"

#include <algorithm>

namespace zelk::platform::sdl {

SdlInput::~SdlInput() {
    for (auto& [id, joystick] : joysticks_)
        SDL_JoystickClose(joystick);
}

void SdlInput::cursorPosition(int& x, int& y) {
    // The pointer stays where it is on the desktop while the window enters or leaves
    // full screen, is moved or resized: it is mapped with the placement of this moment.
    int desktopX = pointerX_, desktopY = pointerY_;
    // While following the system and with a window present, the live global pointer replaces the
    // position of the last event.
    if (followSystem_ && window_ && window_->handle())
        SDL_GetGlobalMouseState(&desktopX, &desktopY);
    if (window_) {
        window_->desktopToClient(desktopX, desktopY, x, y);
    } else {
        x = desktopX;
        y = desktopY;
    }
}

bool SdlInput::mouseButtonDown(int button) {
    return button >= 0 && button < static_cast<int>(buttons_.size()) &&
           buttons_[static_cast<size_t>(button)];
}

bool SdlInput::keyDown(int virtualKey) {
    // Only the low byte selects the slot, so a code carrying bits above it reads the same key;
    // e.g. 0x141 reads slot 0x41.
    auto held = [&](int code) { return held_[static_cast<size_t>(code & 0xFF)]; };
    switch (virtualKey & 0xFF) {
    // The generic modifier codes are held while either side is.
    case vk::Shift:
        return held(vk::LShift) || held(vk::RShift);
    case vk::Control:
        return held(vk::LControl) || held(vk::RControl);
    case vk::Menu:
        return held(vk::LMenu) || held(vk::RMenu);
    // The keyboard state also holds the mouse buttons.
    case vk::LButton:
        return buttons_[0];
    case vk::RButton:
        return buttons_[1];
    case vk::MButton:
        return buttons_[2];
    case vk::XButton1:
        return buttons_[3];
    case vk::XButton2:
        return buttons_[4];
    default:
        return held(virtualKey);
    }
}

bool SdlInput::keyToggled(int virtualKey) {
    switch (virtualKey & 0xFF) {
    case vk::Capital:
        return capsLock_;
    case vk::NumLock:
        return numLock_;
    case vk::Scroll:
        return scrollLock_;
    default:
        return false;
    }
}

void SdlInput::releaseHeldKeys() {
    held_.fill(false);
    // SDL's own key state forgets them too, and reports their release.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ResetKeyboard();
}

void SdlInput::keyPressed(int virtualKey, bool repeat) {
    // Codes outside 1 to 255 are ignored, so the 256-entry table is never indexed out of range and
    // code 0 is never held.
    if (virtualKey <= 0 || virtualKey > 0xFF) return;
    held_[static_cast<size_t>(virtualKey)] = true;
    // An auto-repeat keeps the key held but must not flip a lock state a second time.
    if (repeat) return;
    switch (virtualKey) {
    case vk::Capital:
        capsLock_ = !capsLock_;
        break;
    case vk::NumLock:
        numLock_ = !numLock_;
        break;
    case vk::Scroll:
        scrollLock_ = !scrollLock_;
        break;
    default:
        break;
    }
}

void SdlInput::keyReleased(int virtualKey) {
    if (virtualKey > 0 && virtualKey <= 0xFF) held_[static_cast<size_t>(virtualKey)] = false;
}

void SdlInput::mouseButtonChanged(int button, bool down) {
    if (button >= 0 && button < static_cast<int>(buttons_.size()))
        buttons_[static_cast<size_t>(button)] = down;
}

void SdlInput::pointerMoved(int windowX, int windowY) {
    int originX = 0, originY = 0;
    if (window_) window_->clientOrigin(originX, originY);
    // The position is stored in desktop coordinates (window origin plus window pixels), so a later
    // read can map it with the window's placement at that moment.
    pointerX_ = originX + windowX;
    pointerY_ = originY + windowY;
}

void SdlInput::syncLockKeys(Uint16 modifiers) {
    capsLock_ = (modifiers & KMOD_CAPS) != 0;
    numLock_ = (modifiers & KMOD_NUM) != 0;
    scrollLock_ = (modifiers & KMOD_SCROLL) != 0;
}

int SdlInput::joystickCount() {
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return 0;
    return std::max(0, SDL_NumJoysticks());
}

SDL_Joystick* SdlInput::openJoystick(int id) {
    auto it = joysticks_.find(id);
    if (it != joysticks_.end()) {
        // A cached handle whose device is still attached is reused. A detached one is closed and
        // dropped, and the index is then opened afresh.
        if (SDL_JoystickGetAttached(it->second)) return it->second;
        SDL_JoystickClose(it->second);
        joysticks_.erase(it);
    }
    // Negative indexes, and indexes at or past the current device count, open nothing.
    if (id < 0 || id >= joystickCount()) return nullptr;
    SDL_Joystick* joystick = SDL_JoystickOpen(id);
    if (joystick) joysticks_[id] = joystick;
    return joystick;
}

void SdlInput::joystickRemoved(SDL_JoystickID instance) {
    for (auto it = joysticks_.begin(); it != joysticks_.end(); ++it) {
        // Removal events name instance IDs, not the device indexes used as map keys, so the map is
        // searched by each handle's instance ID.
        if (SDL_JoystickInstanceID(it->second) != instance) continue;
        SDL_JoystickClose(it->second);
        joysticks_.erase(it);
        return;
    }
}

uint32_t SdlInput::hatToPointOfView(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP:
        return 0;
    case SDL_HAT_RIGHTUP:
        return 4500;
    case SDL_HAT_RIGHT:
        return 9000;
    case SDL_HAT_RIGHTDOWN:
        return 13500;
    case SDL_HAT_DOWN:
        return 18000;
    case SDL_HAT_LEFTDOWN:
        return 22500;
    case SDL_HAT_LEFT:
        return 27000;
    case SDL_HAT_LEFTUP:
        return 31500;
    default:
        return 65535;
    }
}

bool SdlInput::readJoystick(int id, Joystick& out) {
    SDL_Joystick* joystick = openJoystick(id);
    if (!joystick) return false;
    // Brings SDL's joystick state up to date now, rather than leaving it as the last event pump
    // left it.
    SDL_JoystickUpdate();
    // Resetting first means axes, buttons and a hat the device lacks read as the Joystick
    // defaults.
    out = Joystick{};
    // SDL's axes run from -32768 to 32767; the scripts expect 0 to 65535.
    uint32_t* axes[] = {&out.x, &out.y, &out.z, &out.r, &out.u, &out.v};
    const int axisCount = std::min(SDL_JoystickNumAxes(joystick), 6);
    for (int i = 0; i < axisCount; ++i)
        *axes[i] = static_cast<uint32_t>(SDL_JoystickGetAxis(joystick, i) + 32768);
    // At most 32 buttons are read, one bit each in the mask: button i sets bit i.
    const int buttonCount = std::min(SDL_JoystickNumButtons(joystick), 32);
    for (int i = 0; i < buttonCount; ++i)
        if (SDL_JoystickGetButton(joystick, i)) out.buttons |= 1u << i;
    // Only the first hat is reported.
    if (SDL_JoystickNumHats(joystick) > 0)
        out.pov = hatToPointOfView(SDL_JoystickGetHat(joystick, 0));
    return true;
}

} // namespace zelk::platform::sdl
