// The SSE2 form of the rasterizer's span loop draws the same bytes as the scalar rules,
// for unscaled, scaled and rotated strips, plain, additive and masked, with and without
// opacity, inside and across the textures' edges.
#include "raster/software_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace zelk::raster {
namespace {

using platform::StripDraw;

// Two scenes built with the same seed get the same textures and the same back buffer, so any byte
// that later differs between them comes from the span form alone.
struct Scene {
    SoftwareDevice device;
    platform::TextureId colour = 0, mask = 0, sameSizeMask = 0;

    // Textures are made and filled in a fixed order from one generator, which is what makes two
    // scenes with equal seeds equal.
    Scene(SpanForm form, const platform::Direct3DCaps& caps, uint32_t seed)
        : device(nullptr, form, caps) {
        device.resetBackBuffer(97, 61);
        std::mt19937 rng(seed);
        colour = device.createTexture(64, 32);
        mask = device.createTexture(32, 32);
        sameSizeMask = device.createTexture(64, 32); // read texel for texel with the colour
        for (auto [id, n] : {std::pair{colour, 64 * 32}, std::pair{mask, 32 * 32},
                             std::pair{sameSizeMask, 64 * 32}}) {
            uint32_t* t = device.lockTexture(id);
            for (int i = 0; i < n; ++i) {
                // r picks the alpha: 0 gives a clear texel, 1 an opaque one, and 2 or 3 a random
                // alpha byte.
                const uint32_t r = rng() % 4;
                // Transparent, opaque and soft texels, as sprite pictures have them.
                t[i] = (rng() & 0x00FFFFFFu) | (r == 0 ? 0u : r == 1 ? 0xFFu : rng() & 0xFFu) << 24;
            }
            device.unlockTexture(id);
        }
        // Every back-buffer pixel gets an opaque random colour, so blending is tested against
        // varied destinations; the fill starts at the last row's pointer and runs 97 * 61 pixels
        // in one pass.
        uint32_t* back = device.row(device.backBufferHeight() - 1);
        for (int i = 0; i < 97 * 61; ++i)
            back[i] = rng() | 0xFF000000u;
    }
};

// Kind 0 draws the source rectangle at its own size, kind 1 scales each side by 0.3 to 2.3, and
// kind 2 also turns it about its centre by up to 3.5 radians either way. The source rectangle
// starts between -8 and 71 across and between -4 and 35 down, so strips often read past the 64 x
// 32 texture's edges.
StripDraw randomStrip(std::mt19937& rng, int kind) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    StripDraw s;
    const float x = std::floor(unit(rng) * 120.0f) - 20.0f,
                y = std::floor(unit(rng) * 80.0f) - 10.0f;
    const int sx = static_cast<int>(rng() % 80) - 8, sy = static_cast<int>(rng() % 40) - 4;
    const int sw = 1 + static_cast<int>(rng() % 70), sh = 1 + static_cast<int>(rng() % 40);
    float w = static_cast<float>(sw), h = static_cast<float>(sh);
    if (kind == 1)
        w = std::floor(w * (0.3f + 2.0f * unit(rng))),
        h = std::floor(h * (0.3f + 2.0f * unit(rng)));
    // Texture coordinates are texel positions plus a half, divided by the texture size: sx = 10
    // gives l = 10.5 / 64, about 0.164.
    const float l = (float(sx) + 0.5f) / 64, r = (float(sx + sw) + 0.5f) / 64;
    const float t = (float(sy) + 0.5f) / 32, b = (float(sy + sh) + 0.5f) / 32;
    float px[4] = {x, x + w, x, x + w}, py[4] = {y, y, y + h, y + h};
    if (kind == 2) {
        const float a = (unit(rng) - 0.5f) * 7.0f, c = std::cos(a), sn = std::sin(a);
        const float hw = std::floor(w / 2), hh = std::floor(h / 2), cx = x + hw, cy = y + hh;
        const float cxs[4] = {-hw, hw, -hw, hw}, cys[4] = {-hh, -hh, hh, hh};
        for (int i = 0; i < 4; ++i)
            px[i] = cx + cxs[i] * c - cys[i] * sn, py[i] = cy + cxs[i] * sn + cys[i] * c;
    }
    const float us[4] = {l, r, l, r}, vs[4] = {t, t, b, b};
    for (size_t i = 0; i < 4; ++i)
        s.vertices[i] = {px[i], py[i], us[i], vs[i]};
    // About one strip in three is fully opaque; otherwise the opacity is a random byte. The colour
    // stays white in about three strips of four.
    const uint32_t o = rng() % 3 == 0 ? 255 : rng() & 0xFF;
    s.diffuse = o << 24 | (rng() % 4 == 0 ? rng() & 0xFFFFFF : 0xFFFFFFu);
    s.additive = rng() % 3 == 0;
    return s;
}

TEST(SpanForms, Sse2DrawsTheScalarBytes) {
    // No SSE2 form exists in this build.
    if (!sse2::available()) GTEST_SKIP() << "no SSE2 form in this build";
    for (bool border : {true, false}) {
        platform::Direct3DCaps caps;
        caps.borderAddressing = border;
        // Both scenes share the caps and the seed, so the pair differs only in span form.
        Scene scalar(SpanForm::Scalar, caps, 3), fast(SpanForm::Sse2, caps, 3);
        // A generator of its own gives both devices the same 600 strips.
        std::mt19937 rng(17);
        for (int i = 0; i < 600; ++i) {
            const int kind = i % 3; // unscaled, scaled, rotated
            StripDraw s = randomStrip(rng, kind);
            // The scalar scene's texture ids serve both devices, which made their textures in the
            // same order.
            s.texture = scalar.colour;
            // Every fifth strip is masked, by the 32 x 32 mask or the one the colour's size, with
            // one of the first three mask operations and alpha scales of 1, 2 or 4.
            if (i % 5 == 4) {
                s.mask = rng() % 2 ? scalar.mask : scalar.sameSizeMask;
                s.maskOp = static_cast<platform::MaskAlphaOp>(rng() % 3);
                s.alphaScale1 = 1 << (rng() % 3);
                s.alphaScale2 = 1 << (rng() % 3);
            }
            scalar.device.drawStrip(s);
            fast.device.drawStrip(s);
            // The whole target is compared after each strip, so the first strip that draws other
            // bytes is the one reported.
            for (int y = 0; y < 61; ++y)
                for (int x = 0; x < 97; ++x)
                    ASSERT_EQ(fast.device.row(y)[x], scalar.device.row(y)[x])
                        << "strip " << i << " (kind " << kind << ") pixel " << x << "," << y;
        }
    }
}

} // namespace
} // namespace zelk::raster
