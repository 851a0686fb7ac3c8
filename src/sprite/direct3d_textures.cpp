/*
 * Turns frames into 32-bit device textures. textureSize picks power-of-two sizes within the device
 * caps. uploadTexture makes the texture on first use and fills it either texel for pixel or, when
 * the caps force a smaller texture, by nearest-pixel resampling. texelOf converts one pixel by
 * depth: 32-bit frames with alpha pass unchanged, and the others become opaque except the green
 * key, which turns transparent. 8-bit frames write only alpha, shifted by the offset that masks
 * use.
 */
#include "sprite/direct3d_textures.h"

#include <algorithm>

namespace zelk::sprite {
namespace {

int32_t powerOfTwoAtLeast(int32_t n) {
    int32_t p = 1;
    // The 1 << 30 cap keeps the shift from overflowing; e.g. 100 gives 128, and 0 or a negative
    // number gives 1.
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

uint32_t keyedOpaque(uint32_t pixel) {
    // Only the RGB part is compared, whatever the alpha byte holds.
    return (pixel & 0x00FFFFFFu) == 0x00FF00u ? 0u : pixel | 0xFF000000u;
}

// The first byte of pixel (x, y) of a frame whose depth is neither 8 nor 32 (for depths
// below 8 the byte that holds the pixel).
uint8_t firstByte(const gfx::Frame& f, int32_t x, int32_t y) {
    // Below 8 bits the pixel starts at bit x * depth; e.g. depth 4 and x = 5 give byte 2. Depths
    // of 16 and 24 give x * 2 and x * 3.
    const int64_t offset = f.depth >= 8 ? int64_t(x) * (f.depth / 8) : int64_t(x) * f.depth / 8;
    return f.row(y)[offset];
}

} // namespace

void textureSize(const platform::Direct3DCaps& caps, int32_t frameWidth, int32_t frameHeight,
                 int32_t& width, int32_t& height) {
    // E.g. a 300 x 100 frame with a 256 limit gives 256 x 128, or 256 x 256 on a square-only
    // device.
    width = std::min(powerOfTwoAtLeast(frameWidth), caps.maxTextureWidth);
    height = std::min(powerOfTwoAtLeast(frameHeight), caps.maxTextureHeight);
    if (caps.squareTexturesOnly) width = height = std::max(width, height);
}

uint32_t texelOf(const gfx::Frame& f, int32_t x, int32_t y) {
    if (f.depth == 32) {
        const uint32_t p = f.row32(y)[x];
        return f.hasAlpha ? p : keyedOpaque(p);
    }
    return keyedOpaque(f.palette[firstByte(f, x, y)]);
}

bool uploadTexture(platform::Direct3DDevice& device, gfx::Frame& f, int32_t alphaOffset) {
    // A frame with no area or no pixels gets no texture.
    if (f.width <= 0 || f.height <= 0 || !f.pixels) return false;
    if (!f.texture) {
        int32_t w = 0, h = 0;
        textureSize(device.caps(), f.width, f.height, w, h);
        const platform::TextureId id = device.createTexture(w, h);
        if (!id) return false;
        // The texture id is kept in the void* texture field, and frameTexture converts it back.
        f.texture = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
        f.textureWidth = w;
        f.textureHeight = h;
    }
    uint32_t* texels = device.lockTexture(frameTexture(f));
    if (!texels) return false;
    const int32_t tw = f.textureWidth, th = f.textureHeight;
    const auto offset = static_cast<uint32_t>(alphaOffset);
    // E.g. a frame 300 wide on a 256-wide texture: texel 255 takes pixel 255 * 300 / 256 = 298.
    if (tw < f.width || th < f.height) {
        for (int32_t i = 0; i < th; ++i) {
            uint32_t* row = texels + static_cast<size_t>(i) * tw;
            const auto y = static_cast<int32_t>(int64_t(i) * f.height / th);
            for (int32_t j = 0; j < tw; ++j) {
                const auto x = static_cast<int32_t>(int64_t(j) * f.width / tw);
                // A resampled 8-bit texel is entirely replaced, leaving RGB 0 and the shifted
                // value as alpha.
                row[j] = f.depth == 8 ? ((f.row(y)[x] + offset) & 0xFF) << 24 : texelOf(f, x, y);
            }
        }
    } else {
        for (int32_t y = 0; y < f.height; ++y) {
            uint32_t* row = texels + static_cast<size_t>(y) * tw;
            if (f.depth == 8) {
                const uint8_t* src = f.row(y);
                for (int32_t x = 0; x < f.width; ++x)
                    row[x] = (row[x] & 0x00FFFFFFu) | ((src[x] + offset) & 0xFF) << 24;
            } else if (f.depth == 32 && f.hasAlpha) {
                std::copy_n(f.row32(y), f.width, row);
            } else if (f.depth == 32) {
                // texelOf's keyed form, one row at a time (a loop the compiler widens).
                const uint32_t* src = f.row32(y);
                for (int32_t x = 0; x < f.width; ++x)
                    row[x] = keyedOpaque(src[x]);
            } else {
                for (int32_t x = 0; x < f.width; ++x)
                    row[x] = texelOf(f, x, y);
            }
        }
    }
    device.unlockTexture(frameTexture(f));
    // With a non-zero offset the frame stays marked changed, so it is uploaded again next time.
    f.changed = alphaOffset != 0 ? 1 : 0;
    return true;
}

} // namespace zelk::sprite
