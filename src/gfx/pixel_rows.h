#pragma once
#include <cstdint>

// Row kernels of the hot copy operations.  Each kernel has a plain scalar form (the
// statement of the formula) and a fast form with SSE2 that must give the same bytes;
// the operations pick one with GfxState::fastPixelOps.  Source and destination rows
// never overlap when a kernel is called.

namespace zelk::gfx::rows {

// Every source value with alpha byte 0xFF.
void opaqueScalar(uint32_t* dst, const uint32_t* src, int32_t n);
void opaqueFast(uint32_t* dst, const uint32_t* src, int32_t n);

// Colour key: values that are not pure green (ignoring alpha) are stored raw.
void keyGreenScalar(uint32_t* dst, const uint32_t* src, int32_t n);
void keyGreenFast(uint32_t* dst, const uint32_t* src, int32_t n);

// Alpha source over an opaque destination with the blend table: alpha 0 keeps the
// pixel, otherwise each channel d + table(a, s - d + 256) with alpha 0xFF.
void alphaOverOpaqueScalar(uint32_t* dst, const uint32_t* src, int32_t n, const int32_t* table);
void alphaOverOpaqueFast(uint32_t* dst, const uint32_t* src, int32_t n);

// Weighted mix of an opaque source into the destination: pure-blue source pixels are
// skipped, others become (d * (256 - weight) + u * weight) >> 8 with alpha 0.
void fadeKeyedScalar(uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight);
void fadeKeyedFast(uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight);

// Mix of two sources: (a * (256 - weight) + b * weight) >> 8 for blue, green and red;
// the alpha byte mixed the same way when mixAlpha, else 0.
void fadeTwoScalar(uint32_t* dst, const uint32_t* a, const uint32_t* b, int32_t n,
                   int32_t weight, bool mixAlpha);
void fadeTwoFast(uint32_t* dst, const uint32_t* a, const uint32_t* b, int32_t n, int32_t weight,
                 bool mixAlpha);

// An alpha source drawn with its alpha scaled by weight / 255 (weight 0-256): pure-blue
// pixels skipped, a scaled alpha of 0 skipped, otherwise the plotPixel rule with the
// scaled alpha as the top byte (256 wraps to 0: the colour stored with alpha 0).
void fadeAlphaScalar(uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight);
void fadeAlphaFast(uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight);

} // namespace zelk::gfx::rows
