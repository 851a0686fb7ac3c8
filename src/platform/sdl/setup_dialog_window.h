#pragma once
#include "platform/sdl/dialog_surface.h"
#include "platform/sdl/setup_dialog_view.h"
#include "platform/setup_dialog.h"

#include <SDL.h>

#include <functional>
#include <vector>

namespace zelk::platform::sdl {

// The set-up dialog in a window of its own, centred on the desktop and owned by no other
// window (it comes before the main window).  Drawn into a picture in memory and shown
// through a texture, as the font dialog is.
class SetupDialogWindow {
  public:
    explicit SetupDialogWindow(const SetupDialogRequest& request);

    // Opens and shows the window; false when SDL cannot.
    bool open();
    Uint32 windowId() const { return surface_.windowId(); }
    // Handles one event: keys, the left mouse button, the close box (quit), exposes;
    // the system's request to end the program also quits.  `pointerMoved` is told
    // about mouse movement over the dialog.
    SetupDialogView::Outcome handle(const SDL_Event& event);
    void setPointerMoved(std::function<void()> f) { pointerMoved_ = std::move(f); }

    const SetupDialogView& view() const { return view_; }
    // The window's picture as shown, 0x00RRGGBB, top row first.
    bool readPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
        return surface_.readPixels(pixels, width, height);
    }

  private:
    void redraw();

    SetupDialogView view_;
    std::string captionUtf8_;
    DialogSurface surface_;
    std::function<void()> pointerMoved_;
};

// Runs the dialog until it ends.  With `scripted` events (an automatic run) those are
// handled in turn instead of the user's input, and a dialog still open after the last
// of them is closed (quit).  A dialog that cannot be opened counts as quit too.
SetupDialogAnswer runSetupDialog(const SetupDialogRequest& request,
                                 const std::function<void()>& pointerMoved,
                                 const std::vector<SDL_Event>* scripted = nullptr);

} // namespace zelk::platform::sdl
