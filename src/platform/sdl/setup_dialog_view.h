#pragma once
#include "platform/setup_dialog.h"

namespace zelk::platform::sdl {

// What the set-up dialog shows and how it answers the keyboard and the mouse, without a
// window.  The dialog measures 199 x 186 dialog units of its 9-point face (12-pixel
// cells): 299 x 279 pixels.  From the top: the group box of the three display choices,
// the group box of the DirectX version, and the buttons "start" (the default button)
// and "quit".  The background is a plain colour.
//
// Keyboard, as a dialog box takes it: Tab and Shift+Tab move the focus through the start
// button, the quit button and the display choices (one stop: the checked choice); the
// arrows move to the previous or next enabled choice and check it, or between the two
// buttons; Space presses the focused button; Enter presses the focused button, or the
// start button while a choice has the focus; Escape is the quit button.  Disabled
// choices are skipped and cannot be checked.  A mouse click (press and release over the
// same control) checks a choice or presses a button.
class SetupDialogView {
  public:
    static constexpr int kWidth = 299, kHeight = 279;

    enum class Outcome { Open, Start, Quit };
    enum class Key { Tab, BackTab, Up, Down, Left, Right, Space, Enter, Escape, Other };
    enum class Control { None, Start, Quit, Choice0, Choice1, Choice2 };
    struct Rect {
        int x, y, w, h;
        bool contains(int px, int py) const {
            return px >= x && py >= y && px < x + w && py < y + h;
        }
    };

    explicit SetupDialogView(const SetupDialogRequest& request);

    Outcome key(Key key);
    void buttonDown(int x, int y);
    Outcome buttonUp(int x, int y);

    // Draws the whole dialog into a picture of kWidth x kHeight pixels.
    void draw(ArgbPicture& picture) const;

    int checked() const { return checked_; }
    Control focus() const { return focus_; }
    // The area that takes the clicks of a control (a choice: its circle and label).
    Rect controlRect(Control control) const;
    static Control choiceControl(int choice) {
        return static_cast<Control>(static_cast<int>(Control::Choice0) + choice);
    }

  private:
    bool enabled(int choice) const;
    bool anyChoiceEnabled() const;
    // The choice the Tab key lands on: the checked one, else the first enabled one.
    int tabChoice() const;
    void moveFocus(int step);
    void moveChoice(int step);
    Control hit(int x, int y) const;

    const SetupDialogRequest& request_;
    int checked_;
    Control focus_ = Control::Start;
    Control pressed_ = Control::None;
};

} // namespace zelk::platform::sdl
