#pragma once
#include "gfx/gfx_state.h"

#include <cstdint>

namespace zelk::gfx {

// `pscopydiv`: colour dodge of the base src1 by the blend layer src2 into dst, mixed
// with the old destination by opacity where src2 has alpha.  The rectangle is clipped
// to all three frames; ends with the change notification of the clipped rectangle.
void divideBlend(Runtime& rt, Frame& src1, int32_t x1, int32_t y1, Frame& src2, int32_t x2,
                 int32_t y2, Frame& dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                 int32_t opacity);

// The compositor's additive blend (sprite blend type 1): src is added to dst, scaled
// by opacity.  Clipped to both frames; reports no change.
void addBlend(Frame& dst, int32_t dx, int32_t dy, const Frame& src, int32_t sx, int32_t sy,
              int32_t w, int32_t h, int32_t opacity);

// The compositor's hard-light blend (sprite blend type 7): multiplies the destination
// by twice the source below 128 and screens it above, scaled by the source alpha.
// Clipped to both frames; reports no change.
void hardLightBlend(Frame& dst, int32_t dx, int32_t dy, const Frame& src, int32_t sx, int32_t sy,
                    int32_t w, int32_t h, int32_t opacity);

// The hard-light value of one channel: s the source channel, a the source alpha, b the
// destination channel.  Can come out as -1 for dark destinations (callers clamp).
int32_t hardLightChannel(int32_t s, int32_t a, int32_t b);

} // namespace zelk::gfx
