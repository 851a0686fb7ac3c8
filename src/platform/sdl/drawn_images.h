#pragma once
#include "platform/sdl/canvas.h"

namespace zelk::platform::sdl {

// The window's icon (32 x 32): the game's, or the paused one shown while minimised.
DrawnImage gameIcon(bool paused);

// The cursor shapes 2 to 12 of the `cursor` command (32 x 32, with their hot spots):
// pointing hand, cross-hair, text beam, move, arrows up, down, left and right,
// magnifier, forbidden, and three dots (busy in the background).  Shapes 0 and 1 are
// the system's arrow and wait cursors.  An empty image for other numbers.
DrawnImage cursorImage(int shape);

constexpr int kFirstDrawnCursor = 2, kLastDrawnCursor = 12;

} // namespace zelk::platform::sdl
