#pragma once
#include "gfx/gfx_state.h"

namespace zelk::gfx {

// The keyed copy's blend table, filled on first use: entry a * 512 + k holds
// a * (k - 256) / 255 truncated toward zero (a = 0-255, k = 0-511).
const int32_t* blendTable(GfxState& g);

} // namespace zelk::gfx
