#pragma once
#include "platform/direct3d.h"
#include "raster/sampler.h"

#include <cstdint>

// The rasterizer's inner loop: one run of pixels of a row that a strip covers.  The
// scalar form states the device's per-pixel rules; the SSE2 form must give the same
// bytes (tests compare them) and is used when the processor and the settings allow.

namespace zelk::raster {

enum class SpanForm { Scalar, Sse2 };

// What a strip draws at each pixel; fixed for the whole strip.
struct SpanShader {
    bool masked = false;
    bool additive = false;
    uint32_t diffuse = 0xFFFFFFFFu;
    // The texture that gives the colour: stage 0's in a plain draw, stage 1's in the
    // masked draw.
    TextureView colour;
    Sampler colourSampler;
    Filter colourFilter = Filter::Point;
    // The masked draw's stage 0.
    TextureView mask;
    Sampler maskSampler;
    Filter maskFilter = Filter::Point;
    platform::MaskAlphaOp maskOp = platform::MaskAlphaOp::Add;
    int32_t alphaShift = 0; // the alpha scales of stages 1 and 2 together, as a shift
};

// Texture position (16.16 texel units) at the span's first pixel, and its step per pixel.
struct SpanCoords {
    int64_t u = 0, v = 0, du = 0, dv = 0;
};

// Shades and blends n pixels into dst.
void drawSpan(SpanForm form, const SpanShader& shader, uint32_t* dst, int32_t n,
              const SpanCoords& colour, const SpanCoords& mask);

namespace scalar {
// The shaded source (colour and alpha before the blend) of pixel k of the span.
uint32_t shade(const SpanShader& shader, const SpanCoords& colour, const SpanCoords& mask,
               int64_t k);
void drawSpan(const SpanShader& shader, uint32_t* dst, int32_t n, const SpanCoords& colour,
              const SpanCoords& mask);
// The blend of already shaded sources.
void blend(bool additive, uint32_t* dst, const uint32_t* src, int32_t n);
} // namespace scalar

namespace sse2 {
bool available();
void drawSpan(const SpanShader& shader, uint32_t* dst, int32_t n, const SpanCoords& colour,
              const SpanCoords& mask);
} // namespace sse2

} // namespace zelk::raster
