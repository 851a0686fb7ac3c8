#pragma once
#include "platform/text_painter.h"

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

namespace zelk::platform::sdl {

// A dialog's window of fixed size: the dialog draws itself into a picture in memory,
// which the window shows through a texture (software renderer, so that what tests read
// back is what the window holds).  The dialogs' windows own one each.
class DialogSurface {
  public:
    DialogSurface(int width, int height);
    ~DialogSurface();
    DialogSurface(const DialogSurface&) = delete;
    DialogSurface& operator=(const DialogSurface&) = delete;

    // Opens and raises the window at (x, y) (SDL_WINDOWPOS_CENTERED for the desktop's
    // centre) with the UTF-8 caption and extra window flags; modal for `owner` when one
    // is given.  False when SDL cannot.
    bool open(const std::string& captionUtf8, int x, int y, Uint32 flags, SDL_Window* owner);
    Uint32 windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }
    // Lets `draw` paint the picture and shows it.
    void show(const std::function<void(ArgbPicture&)>& draw);
    // The window's picture as shown, 0x00RRGGBB, top row first.
    bool readPixels(std::vector<uint32_t>& pixels, int& width, int& height);

  private:
    void present();

    int width_, height_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<uint32_t> picture_;
};

} // namespace zelk::platform::sdl
