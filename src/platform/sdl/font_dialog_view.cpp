/*
 * Models and paints a font selection dialog: a preview line, a scrolling list of face names with
 * one selected entry, and decide and back buttons. Key presses, clicks and wheel notches change
 * the selection and scroll position. Each reports whether the dialog stays open, is decided or is
 * left. draw then paints the current state into a picture. Every selection change also sets the
 * previewed face, and the list scrolls just enough to keep the selected entry in view.
 */
#include "platform/sdl/font_dialog_view.h"

#include "platform/text_codec.h"

#include <algorithm>

namespace zelk::platform::sdl {
namespace {

// Colours are 0x00RRGGBB, with the alpha byte left at zero.
constexpr uint32_t kFace = 0xF0F0F0, kWhite = 0xFFFFFF, kBlack = 0x000000;
constexpr uint32_t kFrame = 0x7A7A7A, kHighlight = 0x0078D7, kButton = 0xE1E1E1;
constexpr uint32_t kButtonEdge = 0xADADAD;
constexpr int kMargin = 12, kCell = 16, kButtonWidth = 112, kButtonHeight = 28;
// The face of the dialog's own texts (the list and the buttons).
const std::string& dialogFace() {
    // Converted once on first use and kept for every later call.
    static const std::string face = utf8ToCp932("ＭＳ ゴシック");
    return face;
}

void fill(ArgbPicture& p, int x, int y, int w, int h, uint32_t colour) {
    // Clipped to the picture, so the parts of a rectangle outside it are skipped, and an empty or
    // negative size paints nothing.
    for (int row = std::max(0, y); row < std::min(p.height, y + h); ++row)
        for (int col = std::max(0, x); col < std::min(p.width, x + w); ++col)
            p.pixels[static_cast<size_t>(row) * p.stride + col] = colour;
}

void frame(ArgbPicture& p, const FontDialogView::Rect& r, uint32_t colour, int thickness = 1) {
    // Each edge is drawn inside the rectangle, so a thickness of 2 takes two pixels from every
    // side.
    fill(p, r.x, r.y, r.w, thickness, colour);
    fill(p, r.x, r.y + r.h - thickness, r.w, thickness, colour);
    fill(p, r.x, r.y, thickness, r.h, colour);
    fill(p, r.x + r.w - thickness, r.y, thickness, r.h, colour);
}

// The text is drawn only inside the picture it is given: a sub-picture clips it.
ArgbPicture clipTo(ArgbPicture& p, const FontDialogView::Rect& r) {
    ArgbPicture sub;
    // Example: a rectangle at x = -5 that is 20 wide, in a picture 100 wide, gives a sub-picture
    // from column 0 that is 15 wide and shares the parent's pixels and stride.
    const int x0 = std::clamp(r.x, 0, p.width), y0 = std::clamp(r.y, 0, p.height);
    const int x1 = std::clamp(r.x + r.w, 0, p.width), y1 = std::clamp(r.y + r.h, 0, p.height);
    sub.pixels = p.pixels + static_cast<size_t>(y0) * p.stride + x0;
    sub.width = x1 - x0;
    sub.height = y1 - y0;
    sub.stride = p.stride;
    return sub;
}

} // namespace

FontDialogView::FontDialogView(const FontDialogRequest& request)
    : request_(request), selected_(request.selected), previewFace_(request.currentFace) {
    const int count = static_cast<int>(request_.faces.size());
    // An index outside the list leaves no entry selected (-1), the same as when the request
    // selects none.
    if (selected_ < -1 || selected_ >= count) selected_ = -1;
    // A selection past the first page starts scrolled so that it sits about halfway down the list;
    // scrollTo keeps the top row within range.
    if (selected_ >= kVisibleRows) scrollTo(selected_ - kVisibleRows / 2);
}

FontDialogView::Rect FontDialogView::listRect() const {
    // The 4 extra pixels leave a two-pixel inset above and below the rows, matching the offset of
    // 2 in rowRect.
    return {kMargin, 48, kWidth - 2 * kMargin, kVisibleRows * kRowHeight + 4};
}

FontDialogView::Rect FontDialogView::rowRect(int entry) const {
    const Rect list = listRect();
    // Entries above top_ get rectangles above the list, so callers pass only the visible entries.
    return {list.x + 2, list.y + 2 + (entry - top_) * kRowHeight, list.w - 4, kRowHeight};
}

FontDialogView::Rect FontDialogView::decideRect() const {
    // The two buttons sit at the bottom, 16 pixels apart around the centre line: decide ends 8
    // pixels left of it and back starts 8 pixels right of it.
    return {kWidth / 2 - kButtonWidth - 8, kHeight - kMargin - kButtonHeight, kButtonWidth,
            kButtonHeight};
}

FontDialogView::Rect FontDialogView::backRect() const {
    return {kWidth / 2 + 8, kHeight - kMargin - kButtonHeight, kButtonWidth, kButtonHeight};
}

void FontDialogView::scrollTo(int top) {
    const int count = static_cast<int>(request_.faces.size());
    // The top row stays between 0 and the start of the last full page, so a list shorter than a
    // page never scrolls.
    top_ = std::clamp(top, 0, std::max(0, count - kVisibleRows));
}

void FontDialogView::select(int entry) {
    const int count = static_cast<int>(request_.faces.size());
    // An empty list keeps no selection and ignores every move.
    if (count == 0) return;
    entry = std::clamp(entry, 0, count - 1);
    selected_ = entry;
    if (entry < top_) scrollTo(entry);
    // Scrolls only as far as needed: an entry below the view becomes the last visible row.
    if (entry >= top_ + kVisibleRows) scrollTo(entry - kVisibleRows + 1);
    // Every change of the list previews the selected entry.
    previewFace_ = request_.faces[static_cast<size_t>(entry)];
}

FontDialogView::Outcome FontDialogView::key(Key key) {
    const int count = static_cast<int>(request_.faces.size());
    switch (key) {
    case Key::Up:
        // With nothing selected, both Up and Down pick the first entry.
        select(selected_ < 0 ? 0 : selected_ - 1);
        break;
    case Key::Down:
        select(selected_ + 1);
        break;
    case Key::PageUp:
        // A page moves one row less than the number of visible rows, so one row stays in view;
        // select clamps at both ends.
        select(std::max(selected_, 0) - (kVisibleRows - 1));
        break;
    case Key::PageDown:
        select(std::max(selected_, 0) + (kVisibleRows - 1));
        break;
    case Key::Home:
        select(0);
        break;
    case Key::End:
        // With an empty list this asks for -1, which select ignores.
        select(count - 1);
        break;
    case Key::Enter:
        return Outcome::Decide;
    case Key::Escape:
        return Outcome::Back;
    case Key::Other:
        break;
    }
    return Outcome::Open;
}

FontDialogView::Outcome FontDialogView::press(int x, int y) {
    // The buttons are tested before the list; a click anywhere else leaves the dialog open and
    // unchanged.
    if (decideRect().contains(x, y)) return Outcome::Decide;
    if (backRect().contains(x, y)) return Outcome::Back;
    const int count = static_cast<int>(request_.faces.size());
    for (int entry = top_; entry < std::min(count, top_ + kVisibleRows); ++entry)
        if (rowRect(entry).contains(x, y)) select(entry);
    return Outcome::Open;
}

void FontDialogView::wheel(int notches) {
    // Three rows for each notch; positive notches (away from the user) scroll towards the start of
    // the list.
    scrollTo(top_ - 3 * notches);
}

void FontDialogView::draw(ArgbPicture& picture) const {
    fill(picture, 0, 0, picture.width, picture.height, kFace);
    TextPainter* painter = request_.painter;

    // The preview line in the previewed face (16 pixels high, 8 wide per half cell).
    if (painter) {
        ArgbPicture line = clipTo(picture, {kMargin, kMargin, kWidth - 2 * kMargin, 28});
        // The preview is drawn in the previewed face, which follows the selection, not in the
        // dialog's own face.
        painter->drawText(line, 4, 6, request_.preview, previewFace_, kCell, kCell, kBlack);
    }

    const Rect list = listRect();
    fill(picture, list.x, list.y, list.w, list.h, kWhite);
    frame(picture, list, kFrame);
    const int count = static_cast<int>(request_.faces.size());
    for (int entry = top_; entry < std::min(count, top_ + kVisibleRows); ++entry) {
        const Rect row = rowRect(entry);
        const bool chosen = entry == selected_;
        if (chosen) fill(picture, row.x, row.y, row.w, row.h, kHighlight);
        if (painter) {
            ArgbPicture cell = clipTo(picture, row);
            painter->drawText(cell, 4, 2, request_.faces[static_cast<size_t>(entry)], dialogFace(),
                              kCell, kCell, chosen ? kWhite : kBlack);
        }
    }
    if (count > kVisibleRows) {
        // Where the visible part lies in the whole list.
        const int track = list.h - 4;
        // The thumb's share of the track matches the visible share of the list, with a minimum of
        // 8 pixels. For example, a 100-pixel track showing 10 of 40 entries gives a 25-pixel
        // thumb, which moves 75 pixels as top_ goes from 0 to 30.
        const int thumb = std::max(8, track * kVisibleRows / count);
        const int at = (track - thumb) * top_ / std::max(1, count - kVisibleRows);
        fill(picture, list.x + list.w - 6, list.y + 2 + at, 4, thumb, kFrame);
    }

    auto button = [&](const Rect& r, const std::string& label, bool isDefault) {
        fill(picture, r.x, r.y, r.w, r.h, kButton);
        // The default button, decide, gets a two-pixel frame in the highlight colour.
        frame(picture, r, isDefault ? kHighlight : kButtonEdge, isDefault ? 2 : 1);
        if (painter) {
            const int width = textAdvance(label, kCell);
            ArgbPicture inside = clipTo(picture, r);
            // The label is centred using its advance width; a label wider than the button gets a
            // negative offset and is cut off by the sub-picture.
            painter->drawText(inside, (r.w - width) / 2, (r.h - kCell) / 2, label, dialogFace(),
                              kCell, kCell, kBlack);
        }
    };
    button(decideRect(), request_.decideLabel, true);
    button(backRect(), request_.backLabel, false);
}

} // namespace zelk::platform::sdl
