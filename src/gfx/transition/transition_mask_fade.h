#pragma once
#include "gfx/gfx_state.h"

#include <cstdint>

namespace zelk::gfx {

// `acmcopy`: cross-fade of src1 over src2 into dst, weighted per pixel by a rule image.
// The weight of src1 for the mask byte m is u = gain × (base + ((shift + m) & 0xFF)).
// The rectangle is clipped to all four frames.  A missing mask (nullptr) or one of a
// depth other than 8 or 32 draws nothing; a 32-bit mask is read through its low byte.
// Between three 32-bit frames the MMX switch (rt.env.mmx) chooses the result: off, the
// packed table form with alpha 0; on, the paired form that blends all four bytes.
// Ends with the change notification of the clipped rectangle.
void maskFade(Runtime& rt, Frame& src1, int32_t x1, int32_t y1, Frame& src2, int32_t x2, int32_t y2,
              const Frame* mask, int32_t mx, int32_t my, Frame& dst, int32_t dx, int32_t dy,
              int32_t w, int32_t h, int32_t base, int32_t shift, int32_t gain);

// The compositor's scaled masked sprite: dw × dh destination pixels sample the source
// and the mask at (j × sw) / dw, (i × sh) / dh; the destination's own pixel is the
// second source, blended with the unclamped 255-based weight (alpha 0).  Destination
// pixels outside dst are skipped, and so are pixels whose source or mask sample lies
// outside its frame.  Reports no change.
void maskFadeScaled(Frame& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const Frame& src,
                    int32_t sx, int32_t sy, int32_t sw, int32_t sh, const Frame& mask, int32_t mx,
                    int32_t my, int32_t base, int32_t shift, int32_t gain);

} // namespace zelk::gfx
