#pragma once
#include "gfx/gfx_state.h"

#include <array>
#include <cstdint>

namespace zelk::gfx {

// Per map byte v, the shift of the source position: the low nibble moves across, the
// high nibble down, 8 meaning no shift and strength 16 a shift of the nibble minus 8.
struct Displacement {
    std::array<int32_t, 256> dx{}, dy{};
};
Displacement displacementTable(int32_t strength);

// `modcopy`: for each pixel of the rectangle (clipped to dst, src and map together)
// whose map byte v is not 0, stores the source colour at the shifted position raw
// (0 outside the source); map byte 0 leaves the destination.  The map is read as
// bytes (the low byte of a 32-bit map); a map of another depth draws nothing.
void displaceCopy(Runtime& rt, Frame& src, int32_t sx, int32_t sy, const Frame& map, int32_t mx,
                  int32_t my, Frame& dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                  int32_t strength);

} // namespace zelk::gfx
