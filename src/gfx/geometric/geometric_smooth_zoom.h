#pragma once
#include "gfx/gfx_state.h"

#include <array>
#include <cstdint>

namespace zelk::gfx {

// Integer square root of v (0 ≤ v ≤ 255 × 255) from the start-up square-root table:
// small values directly, larger ones from the entry of v / 64 corrected by one.
inline int32_t sqrt16(const std::array<uint8_t, 1024>& table, int32_t v) {
    if (v <= 1023) return table[static_cast<size_t>(v)] >> 3;
    const int32_t r = table[static_cast<size_t>(v >> 6)];
    return r * (r + 2) < v ? r + 1 : r;
}

// `hzcopy`: smooth scaling in a squared (gamma 2) colour space.  Enlarging across
// interpolates between the four neighbours of each sample; otherwise each destination
// pixel averages the source area it covers.  Negative sizes mirror as in zoomCopy; the
// destination is clipped to its frame.  Reports (dx, dy)-(dx + dw, dy + dh).
void smoothZoomCopy(Runtime& rt, Frame& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                    const Frame& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh);

} // namespace zelk::gfx
