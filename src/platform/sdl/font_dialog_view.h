#pragma once
#include "platform/font_dialog.h"

#include <string>

namespace zelk::platform::sdl {

// What the font dialog shows and how it answers the keyboard and the mouse, without a
// window: the preview line at the top in the face being previewed, the list of faces
// below it (the selected entry highlighted, scrolled so that it is visible), and the
// buttons "decide" (the default button) and "back" at the bottom.  Every text is drawn
// by the request's painter.
class FontDialogView {
  public:
    static constexpr int kWidth = 360, kHeight = 356;
    static constexpr int kVisibleRows = 12, kRowHeight = 20;

    enum class Outcome { Open, Decide, Back };
    enum class Key { Up, Down, PageUp, PageDown, Home, End, Enter, Escape, Other };
    struct Rect {
        int x, y, w, h;
        bool contains(int px, int py) const {
            return px >= x && py >= y && px < x + w && py < y + h;
        }
    };

    explicit FontDialogView(const FontDialogRequest& request);

    // Keys: the arrows, page keys, Home and End move the list selection; Enter is
    // button 1, Escape button 2.
    Outcome key(Key key);
    // A press of the left button: on an entry it selects it, on a button it ends.
    Outcome press(int x, int y);
    // The wheel scrolls the list (positive: up).
    void wheel(int notches);

    // Draws the whole dialog into a picture of kWidth x kHeight pixels.
    void draw(ArgbPicture& picture) const;

    int selected() const { return selected_; }
    int firstVisible() const { return top_; }
    // The face of the preview line: the font name at first, then the selected entry.
    const std::string& previewFace() const { return previewFace_; }

    Rect listRect() const;
    Rect rowRect(int entry) const; // of a visible entry
    Rect decideRect() const;
    Rect backRect() const;

  private:
    void select(int entry);
    void scrollTo(int top);

    const FontDialogRequest& request_;
    int selected_;
    int top_ = 0;
    std::string previewFace_;
};

} // namespace zelk::platform::sdl
