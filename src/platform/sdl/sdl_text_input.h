#pragma once
#include <SDL.h>

namespace zelk::platform::sdl {

// Text input for the input method: started and stopped by `imeon` and `imeoff`; while
// a composition is being typed, key queries read nothing.
class SdlTextInput {
  public:
    void open();
    void close();
    bool active() const;
    // The composition window's place: a point of the client area, at the window's scale.
    void setPosition(int x, int y, int scale);
    bool composing() const { return composing_; }
    // The composition in progress (empty: none), and the end of one (text committed).
    void editing(const char* text) { composing_ = text && *text; }
    void committed() { composing_ = false; }

  private:
    bool composing_ = false;
};

} // namespace zelk::platform::sdl
