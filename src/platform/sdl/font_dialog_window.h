#pragma once
#include "platform/font_dialog.h"
#include "platform/sdl/dialog_surface.h"
#include "platform/sdl/font_dialog_view.h"

#include <SDL.h>

#include <functional>
#include <vector>

namespace zelk::platform::sdl {

// The font dialog in a window of its own, modal for the main window and centred over
// it.  The dialog is drawn into a picture in memory and shown through a texture.
class FontDialogWindow {
  public:
    FontDialogWindow(SDL_Window* owner, const FontDialogRequest& request);

    // Opens and shows the window; false when SDL cannot.
    bool open();
    Uint32 windowId() const { return surface_.windowId(); }
    // True for events of the dialog's window, and for input made up by a script or a
    // test (window id 0).
    bool owns(const SDL_Event& event) const;
    // Handles one of its events; the close box counts as button 2.  `pointerMoved` is
    // told about mouse movement over the dialog.
    FontDialogView::Outcome handle(const SDL_Event& event);
    void setPointerMoved(std::function<void()> f) { pointerMoved_ = std::move(f); }

    const FontDialogView& view() const { return view_; }
    // The window's picture as shown, 0x00RRGGBB, top row first.
    bool readPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
        return surface_.readPixels(pixels, width, height);
    }

  private:
    void redraw();

    SDL_Window* owner_;
    const FontDialogRequest& request_;
    FontDialogView view_;
    DialogSurface surface_;
    std::function<void()> pointerMoved_;
};

// Runs the dialog until it ends: its own events go to it, the main window is only
// repainted, a request to end the program is kept for after the dialog.
FontDialogAnswer runFontDialog(SDL_Window* owner, const FontDialogRequest& request,
                               const std::function<void(const SDL_Event&)>& mainWindowRepaint,
                               const std::function<void()>& pointerMoved);

} // namespace zelk::platform::sdl
