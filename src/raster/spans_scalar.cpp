/*
 * Per-pixel reference rules of the span loop: pixel k samples the colour texture at (u + k du, v +
 * k dv) with the strip's filter. A plain draw then modulates by the diffuse colour, while a masked
 * draw takes its alpha from the mask texture combined with the diffuse alpha. The result is
 * blended over the destination, normally or additively. The SSE2 form calls shade for the pixels
 * it does not handle itself.
 */
#include "raster/pixel_math.h"
#include "raster/spans.h"

namespace zelk::raster {
namespace scalar {
namespace {

// Positions come from multiplying the step by k rather than adding it up pixel by pixel, so any
// pixel can be shaded on its own and gives the same texel.
uint32_t sample(const TextureView& t, const Sampler& s, Filter f, const SpanCoords& c, int64_t k) {
    const int64_t u = c.u + k * c.du, v = c.v + k * c.dv;
    return f == Filter::Linear ? sampleLinear(t, s, u, v) : samplePoint(t, s, u, v);
}

// Stage 0 of the masked draw: the mask's alpha with the diffuse alpha.
uint32_t maskStage(platform::MaskAlphaOp op, uint32_t maskAlpha, uint32_t diffuseAlpha) {
    // Add and Subtract stay within 0..255: 200 + 100 gives 255, and 50 - 100 gives 0.
    switch (op) {
    case platform::MaskAlphaOp::Add:
        return maskAlpha + diffuseAlpha > 255 ? 255 : maskAlpha + diffuseAlpha;
    case platform::MaskAlphaOp::Subtract:
        return maskAlpha > diffuseAlpha ? maskAlpha - diffuseAlpha : 0;
    case platform::MaskAlphaOp::Modulate:
        return mul255(maskAlpha, diffuseAlpha);
    }
    return 0;
}

} // namespace

uint32_t shade(const SpanShader& sh, const SpanCoords& colour, const SpanCoords& mask, int64_t k) {
    const uint32_t texel = sample(sh.colour, sh.colourSampler, sh.colourFilter, colour, k);
    if (!sh.masked) return sh.diffuse == 0xFFFFFFFFu ? texel : modulate(texel, sh.diffuse);
    // Stage 0: alpha from the mask; stage 1: the colour texture's colour, the alpha
    // scaled by stages 1 and 2, each saturating (which the single shift matches).
    const uint32_t m = sample(sh.mask, sh.maskSampler, sh.maskFilter, mask, k) >> 24;
    const uint32_t a0 = maskStage(sh.maskOp, m, sh.diffuse >> 24);
    // One shift applies both stage scales at once. For example, a0 = 100 with a shift of 2 gives
    // 400, which is clamped to 255.
    const uint32_t a = a0 << sh.alphaShift > 255 ? 255 : a0 << sh.alphaShift;
    return (texel & 0x00FFFFFFu) | a << 24;
}

void blend(bool additive, uint32_t* dst, const uint32_t* src, int32_t n) {
    for (int32_t k = 0; k < n; ++k)
        dst[k] = additive ? blendAdditive(src[k], dst[k]) : blendNormal(src[k], dst[k]);
}

void drawSpan(const SpanShader& sh, uint32_t* dst, int32_t n, const SpanCoords& colour,
              const SpanCoords& mask) {
    for (int32_t k = 0; k < n; ++k) {
        const uint32_t s = shade(sh, colour, mask, k);
        dst[k] = sh.additive ? blendAdditive(s, dst[k]) : blendNormal(s, dst[k]);
    }
}

} // namespace scalar

void drawSpan(SpanForm form, const SpanShader& shader, uint32_t* dst, int32_t n,
              const SpanCoords& colour, const SpanCoords& mask) {
    // A zero or negative count draws nothing and never reaches either loop.
    if (n <= 0) return;
    if (form == SpanForm::Sse2)
        sse2::drawSpan(shader, dst, n, colour, mask);
    else
        scalar::drawSpan(shader, dst, n, colour, mask);
}

} // namespace zelk::raster
