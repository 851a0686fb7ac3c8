#pragma once
#include "gfx/frame/frame.h"
#include "vm/runtime.h"

#include <array>
#include <cstdint>

namespace zelk::sprite {

// The frames subsystem's change notification: frame point (x, y) changed.  Every
// listed sprite that shows the frame adds the matching screen point to the dirty
// rectangle.  Changes of the screen image itself (the compositor's own drawing) are
// not reported.
void frameChanged(Runtime& rt, const gfx::Frame& frame, int32_t x, int32_t y);

// `framesize` -3: sprite slots, sprites in use, sprites in use whose frame slot holds a
// frame.  False while no sprite table exists.
bool spriteCounts(Runtime& rt, std::array<int32_t, 3>& counts);

} // namespace zelk::sprite
