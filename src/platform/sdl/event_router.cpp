/*
 * Dispatches each window-system event. Events tagged with another window's id are dropped. The
 * rest update the held-key, button and pointer state of the input object and then call the main
 * window's event receiver. When that receiver is absent, only the input state changes. Focus
 * changes also go to the window and cursor objects, and text goes through the text-input object,
 * whose composing state decides whether key presses produce characters.
 */
#include "platform/sdl/event_router.h"

#include "platform/sdl/sdl_cursor.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_text_input.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/typed_characters.h"
#include "platform/sdl/virtual_keys.h"
#include "platform/window_events.h"

namespace zelk::platform::sdl {

bool EventRouter::forMainWindow(Uint32 windowId) const {
    // Events built by the event script leave the window id at 0, so they count as the main
    // window's.
    return windowId == 0 || windowId == window_.windowId();
}

void EventRouter::route(const SDL_Event& event) {
    WindowEvents* events = window_.events();
    // Read once for each event; only the mouse-motion case uses it, to convert pointer coordinates
    // for the receiver.
    const int scale = window_.scale();
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (forMainWindow(event.window.windowID)) windowEvent(event.window);
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // Passed to the window object without a window check.
        window_.renderDeviceLost();
        break;
    case SDL_QUIT:
        if (events) events->sessionEnding();
        break;
    case SDL_DISPLAYEVENT:
        if (events) events->displayChanged();
        break;
    case SDL_KEYDOWN:
        if (forMainWindow(event.key.windowID)) keyDown(event.key);
        break;
    case SDL_KEYUP:
        if (forMainWindow(event.key.windowID))
            input_.keyReleased(virtualKeyFor(event.key.keysym.scancode, event.key.keysym.sym));
        break;
    case SDL_TEXTEDITING:
        if (forMainWindow(event.edit.windowID)) text_.editing(event.edit.text);
        break;
    case SDL_TEXTINPUT:
        if (forMainWindow(event.text.windowID)) textInput(event.text);
        break;
    case SDL_MOUSEMOTION: {
        if (!forMainWindow(event.motion.windowID)) break;
        // The input object gets the raw window coordinates, while the event receiver gets the ones
        // converted through toClient.
        input_.pointerMoved(event.motion.x, event.motion.y);
        if (events)
            events->mouseMoved(toClient(event.motion.x, scale), toClient(event.motion.y, scale));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (forMainWindow(event.button.windowID)) mouseButton(event.button);
        break;
    case SDL_MOUSEWHEEL: {
        if (!forMainWindow(event.wheel.windowID)) break;
        int notches = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        // Each notch goes out as 120 units: with a flipped direction, a reported y of 2 becomes
        // -240. A zero vertical amount sends nothing.
        if (notches && events) events->wheel(notches * 120);
        break;
    }
    case SDL_JOYDEVICEREMOVED:
        // Joystick removal is not tied to a window, so it skips the window check.
        input_.joystickRemoved(event.jdevice.which);
        break;
    default:
        break;
    }
}

void EventRouter::windowEvent(const SDL_WindowEvent& event) {
    WindowEvents* events = window_.events();
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        if (events) events->closeRequested();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        window_.setActive(true);
        cursor_.windowActive(true);
        // The lock keys may have changed while another window had the focus, so their state is
        // taken from the current modifier state.
        input_.syncLockKeys(static_cast<Uint16>(SDL_GetModState()));
        if (events) events->activated(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        window_.setActive(false);
        cursor_.windowActive(false);
        if (events) events->activated(false);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (events) events->minimised();
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (events) events->maximised();
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (events) events->restored();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The window system resizes windows when it gets to it; the renderer has only
        // now taken the new size.
        window_.redraw();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        window_.redraw();
        if (events) events->paint();
        break;
    default:
        break;
    }
}

void EventRouter::keyDown(const SDL_KeyboardEvent& event) {
    const SDL_Keysym& key = event.keysym;
    // The held-key state is updated first, so it follows every press, including Alt+Enter and keys
    // that a composition swallows.
    input_.keyPressed(virtualKeyFor(key.scancode, key.sym), event.repeat != 0);
    WindowEvents* events = window_.events();
    if ((key.mod & KMOD_ALT) && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER)) {
        // Held down, the key repeats; the mode changes once per press.
        if (!event.repeat && events) events->fullScreenKey();
        return;
    }
    // Keys typed into a composition belong to the input method.
    if (text_.composing()) return;
    // The second argument is true when text input is inactive; a result of zero means the key
    // types no character.
    const int c = keyCharacter(key, !text_.active());
    if (c && events) events->character(static_cast<uint16_t>(c));
}

void EventRouter::mouseButton(const SDL_MouseButtonEvent& event) {
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    // The position is also taken from the button event, so a press records where it happened even
    // with no motion event before it.
    input_.pointerMoved(event.x, event.y);
    int index;
    WindowEvents::Button button;
    switch (event.button) {
    case SDL_BUTTON_LEFT:
        index = 0, button = WindowEvents::Button::Left;
        break;
    case SDL_BUTTON_RIGHT:
        index = 1, button = WindowEvents::Button::Right;
        break;
    case SDL_BUTTON_MIDDLE:
        index = 2, button = WindowEvents::Button::Middle;
        break;
    case SDL_BUTTON_X1:
        // The side buttons only change the held-button state at indices 3 and 4; the event
        // receiver never hears of them.
        input_.mouseButtonChanged(3, down);
        return;
    case SDL_BUTTON_X2:
        input_.mouseButtonChanged(4, down);
        return;
    default:
        // Buttons other than these five are ignored completely.
        return;
    }
    input_.mouseButtonChanged(index, down);
    if (WindowEvents* events = window_.events()) events->mouseButton(button, down);
}

void EventRouter::textInput(const SDL_TextInputEvent& event) {
    // The composition ends even when there is no event receiver, so later key presses are not held
    // back as part of it.
    text_.committed();
    WindowEvents* events = window_.events();
    if (!events) return;
    // Each code the text converts to goes to the receiver as a separate character, in order.
    for (uint16_t code : cp932Characters(event.text))
        events->character(code);
}

} // namespace zelk::platform::sdl
