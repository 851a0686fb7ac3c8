#pragma once
#include <SDL.h>

namespace zelk::platform::sdl {

class SdlCursor;
class SdlInput;
class SdlTextInput;
class SdlWindow;

// Turns the window system's events into what the runtime sees: the held keys, buttons
// and cursor position of the input devices, and the calls on the main window's event
// receiver (the window procedure).  Events of other windows are left alone; a window
// id of 0 counts as the main window's (events made up by the event script).
class EventRouter {
  public:
    EventRouter(SdlWindow& window, SdlInput& input, SdlCursor& cursor, SdlTextInput& text)
        : window_(window), input_(input), cursor_(cursor), text_(text) {}

    void route(const SDL_Event& event);

  private:
    bool forMainWindow(Uint32 windowId) const;
    void windowEvent(const SDL_WindowEvent& event);
    void keyDown(const SDL_KeyboardEvent& event);
    void mouseButton(const SDL_MouseButtonEvent& event);
    void textInput(const SDL_TextInputEvent& event);

    SdlWindow& window_;
    SdlInput& input_;
    SdlCursor& cursor_;
    SdlTextInput& text_;
};

} // namespace zelk::platform::sdl
