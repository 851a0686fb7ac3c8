#pragma once
#include "app/options.h"
#include "platform/diagnostics.h"

#include <optional>
#include <string>

namespace zelk::app {

// --choose, the desktop's way of starting zelk (its menu entry and "Open With" in file
// managers): a folder or obj/autoexec.o named on the command line is checked, and a
// fault shown in a box, since there may be no terminal; without one the game chooser
// asks, offering the recent games and the demo first.  Returns the exit code to end
// with, or nullopt to play the game, whose folder options.gameTokens then names.
std::optional<int> settleChosenGame(RunOptions& options);

// Puts a game folder first in the recent list ($XDG_STATE_HOME/zelk/recent); a
// failure is only noted (--verbose).
void rememberPlayedGame(const std::string& folder, const platform::Diagnostics& notes);

} // namespace zelk::app
