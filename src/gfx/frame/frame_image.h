#pragma once
#include "gfx/frame/frame.h"
#include "picture/image.h"

namespace zelk::gfx {

// A copy of the frame's pixels as a picture, for the picture file writers: same size,
// depth, palette and has-alpha, rows top row first.  A frame of a depth other than 8
// or 32 gives a picture of that depth without pixels, which the writers refuse.
picture::Image frameImage(const Frame& frame);

} // namespace zelk::gfx
