#pragma once
#include "sprite/sprite_state.h"

namespace zelk::sprite {

// One compositor tick (the main loop's pass, a window repaint): unless a skip check
// says otherwise and when a render was requested, redraws the dirty part of the screen
// image from the display list and presents it.  Nothing happens before the first
// `screen`.
void renderTick(Runtime& rt);

// Redraws the screen image: cleared to black, then every listed sprite that shows a
// frame in priority order, the first one (the background) opaque or waving.  The wave
// widens the dirty rectangle to the rows it moves.  False when a link loop ended the
// walk.
bool composeScreen(Runtime& rt, ScreenState& screen);

// Shows the dirty box of the screen image through the display and empties the dirty
// rectangle.  The GDI back end leaves out a box of a single column or row.
void presentDirty(Runtime& rt, ScreenState& screen);

// The wave's time in seconds, from the platform's millisecond clock taken as the
// system's 32-bit millisecond count.
float waveTime(Runtime& rt);

} // namespace zelk::sprite
