#pragma once
#include <cstdint>

// Row kernels of the hot copy operations.  Each kernel has a plain scalar form (the
// statement of the formula) and fast forms with SSE2, AVX2 and AVX-512 that must give
// the same bytes; the operations pick one by the RowForm the gfx state allows.  Source
// and destination rows never overlap when a fast form is called; the scalar forms read
// each source pixel before writing its destination pixel, so they also serve rows that
// do.

namespace zelk::gfx {
struct GfxState;
}

namespace zelk::gfx::rows {

// Instruction sets in rising order; each form is used only where the processor has it.
enum class RowForm { Scalar, Sse2, Avx2, Avx512 };

// The fastest form the state allows (GfxState::fastPixelOps, avx2PixelOps,
// avx512PixelOps).
RowForm rowForm(const GfxState& g);

// The fastest form this processor runs.
RowForm bestRowForm();

// Sets the state's switches to the fastest form up to `most` that the processor runs
// (attachGfx does this once; benchmarks and tests use it to measure or compare one
// form on purpose).
void usePixelForms(GfxState& g, RowForm most);

// The form named by ZELK_SIMD ("scalar", "sse2", "avx2", "avx512"), capped by
// ZELK_NO_SIMD (set to anything but "" or "0" means scalar); the fastest form when
// neither is set.  An unknown ZELK_SIMD name is ignored.
RowForm pixelFormsFromEnvironment();

// The name of a form ("scalar", "sse2", "avx2", "avx512").
const char* rowFormName(RowForm form);

// Every source value with alpha byte 0xFF.
void opaque(RowForm form, uint32_t* dst, const uint32_t* src, int32_t n);

// Colour key: values that are not pure green (ignoring alpha) are stored raw.
void keyGreen(RowForm form, uint32_t* dst, const uint32_t* src, int32_t n);

// Alpha source over an opaque destination with the blend table: alpha 0 keeps the
// pixel, otherwise each channel d + table(a, s - d + 256) with alpha 0xFF.  The fast
// forms compute the table's truncated quotient directly.
void alphaOverOpaque(RowForm form, uint32_t* dst, const uint32_t* src, int32_t n,
                     const int32_t* table);

// Weighted mix of an opaque source into the destination: pure-blue source pixels are
// skipped, others become (d * (256 - weight) + u * weight) >> 8 with alpha 0.
void fadeKeyed(RowForm form, uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight);

// Mix of two sources: (a * (256 - weight) + b * weight) >> 8 for blue, green and red;
// the alpha byte mixed the same way when mixAlpha, else 0.
void fadeTwo(RowForm form, uint32_t* dst, const uint32_t* a, const uint32_t* b, int32_t n,
             int32_t weight, bool mixAlpha);

// An alpha source drawn with its alpha scaled by weight / 255 (weight 0-256): pure-blue
// pixels skipped, a scaled alpha of 0 skipped, otherwise the plotPixel rule with the
// scaled alpha as the top byte (256 wraps to 0: the colour stored with alpha 0).
void fadeAlpha(RowForm form, uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight);

// Each source pixel blended over the destination by its own alpha, as plotPixelKeep
// does: alpha 0 leaves the pixel, any other alpha a gives per channel
// (c * a + d * (255 - a)) / 255 with the destination's alpha byte kept.
void blendKeep(RowForm form, uint32_t* dst, const uint32_t* src, int32_t n);

// The forms themselves.  The SIMD forms handle whole groups of 4 (SSE2), 8 (AVX2) or
// 16 (AVX-512) pixels and return how many pixels they did; the dispatcher finishes with
// the scalar form (or the next narrower one).
namespace scalar {
void opaque(uint32_t* dst, const uint32_t* src, int32_t n);
void keyGreen(uint32_t* dst, const uint32_t* src, int32_t n);
void alphaOverOpaque(uint32_t* dst, const uint32_t* src, int32_t n, const int32_t* table);
void fadeKeyed(uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight);
void fadeTwo(uint32_t* dst, const uint32_t* a, const uint32_t* b, int32_t n, int32_t weight,
             bool mixAlpha);
void fadeAlpha(uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight);
void blendKeep(uint32_t* dst, const uint32_t* src, int32_t n);
} // namespace scalar

namespace sse2 {
int32_t opaque(uint32_t* dst, const uint32_t* src, int32_t n);
int32_t keyGreen(uint32_t* dst, const uint32_t* src, int32_t n);
int32_t alphaOverOpaque(uint32_t* dst, const uint32_t* src, int32_t n);
int32_t fadeKeyed(uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight);
int32_t fadeTwo(uint32_t* dst, const uint32_t* a, const uint32_t* b, int32_t n, int32_t weight,
                bool mixAlpha);
int32_t fadeAlpha(uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight);
int32_t blendKeep(uint32_t* dst, const uint32_t* src, int32_t n);
} // namespace sse2

namespace avx2 {
bool available();
int32_t opaque(uint32_t* dst, const uint32_t* src, int32_t n);
int32_t keyGreen(uint32_t* dst, const uint32_t* src, int32_t n);
int32_t alphaOverOpaque(uint32_t* dst, const uint32_t* src, int32_t n);
int32_t fadeKeyed(uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight);
int32_t fadeTwo(uint32_t* dst, const uint32_t* a, const uint32_t* b, int32_t n, int32_t weight,
                bool mixAlpha);
int32_t fadeAlpha(uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight);
int32_t blendKeep(uint32_t* dst, const uint32_t* src, int32_t n);
} // namespace avx2

// AVX-512 (F and BW) forms, where they pay: the opaque copy, the colour key and the
// weighted mixes of opaque pixels (fadeKeyed, fadeTwo), limited by memory, measured no
// faster than their AVX2 forms (the colour key slower) and have none.
namespace avx512 {
bool available();
int32_t alphaOverOpaque(uint32_t* dst, const uint32_t* src, int32_t n);
int32_t fadeAlpha(uint32_t* dst, const uint32_t* src, int32_t n, int32_t weight);
int32_t blendKeep(uint32_t* dst, const uint32_t* src, int32_t n);
} // namespace avx512

} // namespace zelk::gfx::rows
