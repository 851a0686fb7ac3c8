/*
 * Wraps SDL's start, stop and candidate-rectangle calls for text input, and tracks only whether a
 * composition is in progress.
 */
#include "platform/sdl/sdl_text_input.h"

namespace zelk::platform::sdl {

void SdlTextInput::open() {
    SDL_StartTextInput();
}

void SdlTextInput::close() {
    SDL_StopTextInput();
    composing_ = false;
}

bool SdlTextInput::active() const {
    return SDL_IsTextInputActive() == SDL_TRUE;
}

void SdlTextInput::setPosition(int x, int y, int scale) {
    // A rectangle one output pixel wide and one scaled game pixel tall.
    SDL_Rect rect{x * scale, y * scale, 1, scale};
    SDL_SetTextInputRect(&rect);
}

} // namespace zelk::platform::sdl
