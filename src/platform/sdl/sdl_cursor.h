#pragma once
#include <SDL.h>

#include <array>

namespace zelk::platform::sdl {

// The mouse cursor over the main window: the `cursor` command's visibility and shape.
// The cursor is hidden only over the client area of the active window; over an
// inactive window it shows, as everywhere else on the desktop.
class SdlCursor {
  public:
    SdlCursor() = default;
    ~SdlCursor();
    SdlCursor(const SdlCursor&) = delete;
    SdlCursor& operator=(const SdlCursor&) = delete;

    void setVisible(bool visible);
    // 0 the system arrow, 1 the system wait cursor, 2 to 12 the runtime's own shapes;
    // other numbers change nothing.
    void setShape(int shape);
    void windowActive(bool active);

    bool visible() const { return visible_; }
    int shape() const { return shape_; }

  private:
    void apply();
    SDL_Cursor* cursorFor(int shape);

    bool visible_ = true;
    bool active_ = true;
    int shape_ = 0;
    std::array<SDL_Cursor*, 13> cursors_{};
};

} // namespace zelk::platform::sdl
