/*
 * Keeps a dialog's picture in memory and shows it in the dialog's own window. open creates the
 * window, a software renderer and a streaming texture of the picture's size. show lets a caller
 * paint the picture, then uploads and presents it, and readPixels renders the texture again and
 * reads back what the window holds. The destructor frees whichever handles open made, including
 * after a partial failure.
 */
#include "platform/sdl/dialog_surface.h"

namespace zelk::platform::sdl {

DialogSurface::DialogSurface(int width, int height)
    : width_(width), height_(height),
      picture_(static_cast<size_t>(width) * static_cast<size_t>(height), 0) {}

DialogSurface::~DialogSurface() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

bool DialogSurface::open(const std::string& captionUtf8, int x, int y, Uint32 flags,
                         SDL_Window* owner) {
    window_ =
        SDL_CreateWindow(captionUtf8.c_str(), x, y, width_, height_, SDL_WINDOW_SHOWN | flags);
    if (!window_) return false;
    if (owner) SDL_SetWindowModalFor(window_, owner);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width_, height_);
    if (!texture_) return false;
    SDL_RaiseWindow(window_);
    return true;
}

void DialogSurface::show(const std::function<void(ArgbPicture&)>& draw) {
    ArgbPicture picture{picture_.data(), width_, height_, width_};
    draw(picture);
    // The pitch is in bytes: four for each pixel, with rows packed and no padding.
    SDL_UpdateTexture(texture_, nullptr, picture_.data(), width_ * 4);
    present();
}

void DialogSurface::present() {
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

bool DialogSurface::readPixels(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    // The texture is rendered again before reading, because after SDL_RenderPresent the back
    // buffer cannot be relied on to still hold the picture.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                           pixels.data(), width * 4) == 0;
    SDL_RenderPresent(renderer_);
    // Drops the alpha byte so callers get 0x00RRGGBB whatever the renderer put there.
    for (uint32_t& p : pixels)
        p &= 0x00FFFFFFu;
    return read;
}

} // namespace zelk::platform::sdl
