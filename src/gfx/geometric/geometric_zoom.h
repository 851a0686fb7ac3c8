#pragma once
#include "gfx/gfx_state.h"

#include <cstdint>

namespace zelk::gfx {

// `zcopy`: nearest-neighbour scaling of sw × sh source pixels onto dw × dh destination
// pixels; a negative dw or dh mirrors.  Values are copied raw, except that a source
// with alpha drawn into a destination without alpha keeps the destination where the
// source alpha is 0 and blends elsewhere.  Reports (dx, dy)-(dx + dw, dy + dh) after
// mirroring.
void zoomCopy(Runtime& rt, Frame& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
              const Frame& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh);

// The compositor's translucent form: as zoomCopy, with the source alpha scaled by the
// global alpha (0-255) both in raw copies and in blends.
void zoomCopyAlpha(Runtime& rt, Frame& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                   const Frame& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t alpha);

} // namespace zelk::gfx
