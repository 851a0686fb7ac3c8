/*
 * Holds the set-up dialog's state (the checked choice, the focused control and the control under a
 * held mouse button) and draws it into a pixel picture with no window behind it. The key,
 * buttonDown and buttonUp methods change that state and return Start or Quit once the dialog
 * should close, else Open; draw only reads the state, so the caller draws again after each event.
 * A click counts only when buttonDown came before a buttonUp over the same control. Layout,
 * colours and the pixel primitives below are shared by draw and the hit tests.
 */
#include "platform/sdl/setup_dialog_view.h"

#include <algorithm>

namespace zelk::platform::sdl {
namespace {

constexpr uint32_t kBackground = 0xF0F0F0, kWhite = 0xFFFFFF, kText = 0x000000;
constexpr uint32_t kGreyText = 0x8C8C8C, kGroupLine = 0xBFBFBF, kRing = 0x333333;
constexpr uint32_t kGreyRing = 0xBCBCBC, kButton = 0xE1E1E1, kButtonEdge = 0xADADAD;
constexpr uint32_t kPressedButton = 0xCCE4F7, kDefaultEdge = 0x0078D7, kFocusDots = 0x000000;
constexpr int kCell = 12;   // 9 points
constexpr int kCircle = 12; // a radio button's circle
// Choice rows start at y = 34 + 24 × choice, so 34, 58 and 82, all inside the display group box (y
// 10 to 114).
constexpr int kChoiceTop = 34, kChoiceStep = 24;

using Rect = SetupDialogView::Rect;
using Control = SetupDialogView::Control;

constexpr Rect kDisplayGroup{12, 10, 275, 104};
constexpr Rect kVersionGroup{12, 126, 275, 52};
constexpr Rect kStart{36, 226, 104, 30};
constexpr Rect kQuit{159, 226, 104, 30};

// Clips the rectangle to the picture, so negative or overhanging parts are dropped; rows are
// addressed through the stride, not the width.
void fill(ArgbPicture& p, int x, int y, int w, int h, uint32_t colour) {
    for (int row = std::max(0, y); row < std::min(p.height, y + h); ++row)
        for (int col = std::max(0, x); col < std::min(p.width, x + w); ++col)
            p.pixels[static_cast<size_t>(row) * p.stride + col] = colour;
}

// The thickness grows inward, so a frame never leaves `r`; corners are painted twice.
void frame(ArgbPicture& p, const Rect& r, uint32_t colour, int thickness = 1) {
    fill(p, r.x, r.y, r.w, thickness, colour);
    fill(p, r.x, r.y + r.h - thickness, r.w, thickness, colour);
    fill(p, r.x, r.y, thickness, r.h, colour);
    fill(p, r.x + r.w - thickness, r.y, thickness, r.h, colour);
}

// Every other pixel of the rectangle's edge: the focus mark.
void dottedFrame(ArgbPicture& p, const Rect& r) {
    // The dot test uses the parity of absolute coordinates, so every dotted frame shares one
    // checkerboard whatever its origin.
    auto dot = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < p.width && y < p.height && ((x + y) & 1) == 0)
            p.pixels[static_cast<size_t>(y) * p.stride + x] = kFocusDots;
    };
    for (int x = r.x; x < r.x + r.w; ++x) {
        dot(x, r.y);
        dot(x, r.y + r.h - 1);
    }
    for (int y = r.y; y < r.y + r.h; ++y) {
        dot(r.x, y);
        dot(r.x + r.w - 1, y);
    }
}

// Pixels whose centres lie within `radius` of the centre of the square at (x, y).
void disc(ArgbPicture& p, int x, int y, int size, double radius, uint32_t colour) {
    // Pixel centres are tested against the square's centre: with size 12 and radius 3, dx and dy
    // run over ±0.5, ±1.5 and ±2.5, and (2.5, 1.5) gives 8.5 ≤ 9 (drawn) while (2.5, 2.5) gives
    // 12.5 (not drawn), a 6 × 6 block with its corners cut.
    const double c = size / 2.0;
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col) {
            const double dx = col + 0.5 - c, dy = row + 0.5 - c;
            if (dx * dx + dy * dy <= radius * radius) fill(p, x + col, y + row, 1, 1, colour);
        }
}

Control tabNext(Control c, int step) {
    // The tab order: start, quit, the display choices.
    static constexpr Control kOrder[] = {Control::Start, Control::Quit, Control::Choice0};
    // Every control other than the two buttons maps to slot 2, which stands for the whole choice
    // group; the added 3 keeps the operand non-negative for step −1, so Start with −1 gives 2, the
    // group.
    int at = c == Control::Start ? 0 : c == Control::Quit ? 1 : 2;
    at = (at + step + 3) % 3;
    return kOrder[at];
}

} // namespace

SetupDialogView::SetupDialogView(const SetupDialogRequest& request)
    : request_(request), checked_(request.displayChecked) {
    // A checked value out of −1..2 or naming a disabled choice becomes −1 (nothing checked), so
    // the dialog never starts with a disabled choice checked.
    if (checked_ < -1 || checked_ > 2 || (checked_ >= 0 && !enabled(checked_))) checked_ = -1;
}

bool SetupDialogView::enabled(int choice) const {
    return choice >= 0 && choice < 3 && request_.displayEnabled[static_cast<size_t>(choice)];
}

bool SetupDialogView::anyChoiceEnabled() const {
    return enabled(0) || enabled(1) || enabled(2);
}

int SetupDialogView::tabChoice() const {
    if (checked_ >= 0) return checked_;
    for (int c = 0; c < 3; ++c)
        if (enabled(c)) return c;
    return -1;
}

Rect SetupDialogView::controlRect(Control control) const {
    switch (control) {
    case Control::Start:
        return kStart;
    case Control::Quit:
        return kQuit;
    case Control::Choice0:
    case Control::Choice1:
    case Control::Choice2: {
        const int choice = static_cast<int>(control) - static_cast<int>(Control::Choice0);
        // Each choice's hit area covers its circle and label: x 26, 240 wide, 18 high.
        return {kDisplayGroup.x + 14, kChoiceTop + choice * kChoiceStep, 240, 18};
    }
    case Control::None:
        break;
    }
    // None gets an empty rectangle, whose contains is never true.
    return {0, 0, 0, 0};
}

void SetupDialogView::moveFocus(int step) {
    const bool onChoice = focus_ != Control::Start && focus_ != Control::Quit;
    // Any focused choice is first reduced to the group, so Tab leaves the group in one step
    // wherever the focus sat in it.
    Control to = tabNext(onChoice ? Control::Choice0 : focus_, step);
    // If no choice is enabled the group is stepped over: from Quit, Tab reaches the group, then
    // goes on to Start.
    if (to == Control::Choice0) {
        if (anyChoiceEnabled())
            to = choiceControl(tabChoice());
        else
            to = tabNext(to, step); // no stop in the group
    }
    focus_ = to;
}

void SetupDialogView::moveChoice(int step) {
    int at = static_cast<int>(focus_) - static_cast<int>(Control::Choice0);
    // Three tries let the wrap reach each other choice once. From Choice0 with step 1 and choice 1
    // disabled, the loop tries 1 and then stops at 2, which becomes focused and checked.
    for (int tries = 0; tries < 3; ++tries) {
        at = (at + step + 3) % 3;
        if (enabled(at)) break;
    }
    focus_ = choiceControl(at);
    checked_ = at;
}

SetupDialogView::Outcome SetupDialogView::key(Key key) {
    const bool onChoice = focus_ != Control::Start && focus_ != Control::Quit;
    switch (key) {
    case Key::Tab:
        moveFocus(1);
        break;
    case Key::BackTab:
        moveFocus(-1);
        break;
    case Key::Up:
    case Key::Left:
    case Key::Down:
    case Key::Right: {
        const int step = key == Key::Up || key == Key::Left ? -1 : 1;
        // On a button every arrow swaps Start and Quit, whatever its direction.
        if (onChoice)
            moveChoice(step);
        else
            focus_ = focus_ == Control::Start ? Control::Quit : Control::Start;
        break;
    }
    case Key::Space:
        if (focus_ == Control::Start) return Outcome::Start;
        if (focus_ == Control::Quit) return Outcome::Quit;
        // Space on a choice does nothing and leaves the dialog open.
        break;
    case Key::Enter:
        // The same rule as the drawn default button: Quit only while Quit has the focus.
        return focus_ == Control::Quit ? Outcome::Quit : Outcome::Start;
    case Key::Escape:
        return Outcome::Quit;
    case Key::Other:
        break;
    }
    return Outcome::Open;
}

Control SetupDialogView::hit(int x, int y) const {
    for (Control c :
         {Control::Start, Control::Quit, Control::Choice0, Control::Choice1, Control::Choice2})
        if (controlRect(c).contains(x, y)) return c;
    return Control::None;
}

void SetupDialogView::buttonDown(int x, int y) {
    pressed_ = hit(x, y);
    const bool choice = pressed_ != Control::Start && pressed_ != Control::Quit;
    // A disabled choice takes no press, so it never gains the focus or becomes checked by a click.
    if (choice && pressed_ != Control::None &&
        !enabled(static_cast<int>(pressed_) - static_cast<int>(Control::Choice0)))
        pressed_ = Control::None; // disabled: takes no click
    // A press outside every control leaves the focus where it was.
    if (pressed_ != Control::None) focus_ = pressed_;
}

SetupDialogView::Outcome SetupDialogView::buttonUp(int x, int y) {
    const Control was = pressed_;
    // The press is cleared before the test, so each release ends it; a release over another
    // control, or over none, cancels it.
    pressed_ = Control::None;
    if (was == Control::None || hit(x, y) != was) return Outcome::Open;
    if (was == Control::Start) return Outcome::Start;
    if (was == Control::Quit) return Outcome::Quit;
    // A choice is checked only on release; the focus already moved to it at press.
    checked_ = static_cast<int>(was) - static_cast<int>(Control::Choice0);
    return Outcome::Open;
}

void SetupDialogView::draw(ArgbPicture& picture) const {
    fill(picture, 0, 0, picture.width, picture.height, kBackground);
    TextPainter* painter = request_.painter;
    auto text = [&](int x, int y, const std::string& s, uint32_t colour) {
        // Without a painter no text is drawn, but boxes, circles and focus frames still are.
        if (painter) painter->drawText(picture, x, y, s, request_.face, kCell, kCell, colour);
    };
    // A group box: a line around the area, its label on the top line.
    auto group = [&](const Rect& r, const std::string& label) {
        // The line starts half a cell down so it passes through the label's middle; the background
        // patch runs from x+6 to x+12+advance while the text spans x+9 to x+9+advance, leaving 3
        // pixels clear on each side.
        frame(picture, {r.x, r.y + kCell / 2, r.w, r.h - kCell / 2}, kGroupLine);
        fill(picture, r.x + 6, r.y, textAdvance(label, kCell) + 6, kCell, kBackground);
        text(r.x + 9, r.y, label, kText);
    };

    group(kDisplayGroup, request_.displayGroupLabel);
    for (int c = 0; c < 3; ++c) {
        const Rect r = controlRect(choiceControl(c));
        const bool on = enabled(c);
        // The 12-pixel circle is centred in the 18-pixel row: cy = r.y + 3.
        const int cy = r.y + (r.h - kCircle) / 2;
        disc(picture, r.x, cy, kCircle, kCircle / 2.0, on ? kRing : kGreyRing);
        // The inner disc of radius 5 over the outer one of radius 6 leaves a ring about one pixel
        // wide.
        disc(picture, r.x, cy, kCircle, kCircle / 2.0 - 1, on ? kWhite : kBackground);
        if (c == checked_) disc(picture, r.x, cy, kCircle, 3, on ? kRing : kGreyRing);
        const std::string& label = request_.displayLabels[static_cast<size_t>(c)];
        const int tx = r.x + kCircle + 6, ty = r.y + (r.h - kCell) / 2;
        text(tx, ty, label, on ? kText : kGreyText);
        if (focus_ == choiceControl(c))
            dottedFrame(picture, {tx - 2, ty - 2, textAdvance(label, kCell) + 4, kCell + 4});
    }

    group(kVersionGroup, request_.versionGroupLabel);
    text(kVersionGroup.x + 16, kVersionGroup.y + 24, request_.versionText, kText);

    // The default button is the focused button, else the start button.
    const Control defaultButton = focus_ == Control::Quit ? Control::Quit : Control::Start;
    auto button = [&](Control c, const std::string& label) {
        const Rect r = controlRect(c);
        // The pressed colour stays while the button is held, even after the pointer leaves,
        // because pressed_ clears only on release.
        fill(picture, r.x, r.y, r.w, r.h, pressed_ == c ? kPressedButton : kButton);
        const bool isDefault = c == defaultButton;
        frame(picture, r, isDefault ? kDefaultEdge : kButtonEdge, isDefault ? 2 : 1);
        text(r.x + (r.w - textAdvance(label, kCell)) / 2, r.y + (r.h - kCell) / 2, label, kText);
        if (focus_ == c) dottedFrame(picture, {r.x + 4, r.y + 4, r.w - 8, r.h - 8});
    };
    button(Control::Start, request_.startLabel);
    button(Control::Quit, request_.quitLabel);
}

} // namespace zelk::platform::sdl
