#pragma once
#include "platform/ui.h"

#include <SDL.h>

namespace zelk::platform::sdl {

// Shows a modal message box (caption and text in cp932) over `parent` (or none) and
// returns the button chosen; Enter chooses the first button, Escape the last.  When
// SDL cannot show it, the box is written to standard error and the first button is
// the answer.
MessageAnswer showMessageBox(SDL_Window* parent, const MessageBoxRequest& request);

} // namespace zelk::platform::sdl
