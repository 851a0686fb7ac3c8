/*
 * Creates the mouse cursors once per shape and caches them until the destructor frees them. Shapes
 * 0 and 1 use SDL's arrow and wait cursors, and the others use drawn images. The visibility calls
 * and setShape store their state first, and they touch SDL only once video has been initialised.
 */
#include "platform/sdl/sdl_cursor.h"

#include "platform/sdl/drawn_images.h"

namespace zelk::platform::sdl {

SdlCursor::~SdlCursor() {
    for (SDL_Cursor* c : cursors_)
        if (c) SDL_FreeCursor(c);
}

SDL_Cursor* SdlCursor::cursorFor(int shape) {
    // This is a reference into the cache, so the assignments below also store the new cursor. A
    // failed creation leaves the slot null, and the next call tries again.
    SDL_Cursor*& cursor = cursors_[static_cast<size_t>(shape)];
    if (cursor) return cursor;
    if (shape == 0) return cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (shape == 1) return cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    DrawnImage image = cursorImage(shape);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(image.argb.data(), image.width, image.height, 32,
                                           image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    // The surface only borrows the image's pixels, so it is freed while the image is still alive.
    cursor = SDL_CreateColorCursor(surface, image.hotX, image.hotY);
    SDL_FreeSurface(surface);
    return cursor;
}

void SdlCursor::setVisible(bool visible) {
    visible_ = visible;
    apply();
}

void SdlCursor::setShape(int shape) {
    if (shape < 0 || shape > kLastDrawnCursor) return;
    shape_ = shape;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (SDL_Cursor* cursor = cursorFor(shape)) SDL_SetCursor(cursor);
}

void SdlCursor::windowActive(bool active) {
    active_ = active;
    apply();
}

void SdlCursor::apply() {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(visible_ || !active_ ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace zelk::platform::sdl
