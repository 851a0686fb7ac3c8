#pragma once
#include "gfx/gfx_state.h"

#include <array>
#include <cstdint>

namespace zelk::gfx {

// The dissolve threshold of the pixel at row offset i, column offset j of a rectangle:
// each 16 × 16 tile holds every value 0-255 exactly once (the shuffle table is a
// permutation and the tile's multiplier is odd), so a range lo ≤ t < hi picks
// (hi - lo) / 256 of the pixels, and growing ranges dissolve without repeats.
inline int32_t dissolveThreshold(const std::array<int32_t, 256>& shuffle, int32_t i, int32_t j) {
    const uint32_t multiplier =
        2u * (2u * static_cast<uint32_t>(i / 16) + static_cast<uint32_t>(j / 16)) + 1u;
    const uint32_t s = static_cast<uint32_t>(shuffle[static_cast<size_t>((i % 16) * 16 + j % 16)]);
    return static_cast<int32_t>((multiplier * s) & 0xFF);
}

// `shufull`: stores colour raw (its low byte in an 8-bit frame) in the pixels of the
// rectangle, clipped to the frame, whose threshold lies in [lo, hi).
void dissolveFill(Runtime& rt, Frame& frame, int32_t x, int32_t y, int32_t w, int32_t h,
                  uint32_t colour, int32_t lo, int32_t hi);

// `shucopy`: copies the pixels whose threshold lies in [lo, hi) after the copy clipping.
// 8-bit to 8-bit skips the byte 255, 32-bit to 32-bit copies values; between depths the
// low byte v of the source colour is stored as the value v, 255 skipped.
void dissolveCopy(Runtime& rt, Frame& src, int32_t sx, int32_t sy, Frame& dst, int32_t dx,
                  int32_t dy, int32_t w, int32_t h, int32_t lo, int32_t hi);

} // namespace zelk::gfx
