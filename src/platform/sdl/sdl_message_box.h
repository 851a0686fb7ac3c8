#pragma once
#include "platform/ui.h"

#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

namespace zelk::platform::sdl {

// Shows a modal message box (caption and text in cp932) over `parent` (or none) and
// returns the button chosen; Enter chooses the first button, Escape the last.  When
// SDL cannot show it, the box is written to standard error and the first button is
// the answer.
MessageAnswer showMessageBox(SDL_Window* parent, const MessageBoxRequest& request);

// A box of the runtime's own (UTF-8 texts, no parent window, SDL not started): the
// index of the button chosen (Enter chooses the first, Escape the last), -1 when it
// was closed without one, nullopt when SDL cannot show it.
std::optional<int> askWithButtons(const std::string& title, const std::string& text,
                                  const std::vector<std::string>& buttons);

} // namespace zelk::platform::sdl
