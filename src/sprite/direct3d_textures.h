#pragma once
#include "gfx/frame/frame.h"
#include "platform/direct3d.h"

#include <cstdint>

namespace zelk::sprite {

// The texture's size for a frame: the smallest powers of two that hold the frame, cut
// to the device's largest texture, both the larger one on a device of square textures.
void textureSize(const platform::Direct3DCaps& caps, int32_t frameWidth, int32_t frameHeight,
                 int32_t& width, int32_t& height);

// The frame's texel for image pixel (x, y): 32-bit frames with alpha unchanged, without
// alpha opaque except pure green (transparent black), frames of other depths through
// their palette like frames without alpha.  8-bit frames are alpha only (see below).
uint32_t texelOf(const gfx::Frame& frame, int32_t x, int32_t y);

// Makes the frame's texture when it has none and writes the frame into it: pixel for
// texel, or resampled (texel (i, j) from pixel (j * width / texture width, i * height /
// texture height)) when the texture is smaller than the frame.  An 8-bit frame writes
// only the alpha byte, its value plus alphaOffset (mod 256); resampled, black with that
// alpha.  The changed flag then reads 0, or 1 with an offset (uploaded again next time).
// False when no texture can be made.
bool uploadTexture(platform::Direct3DDevice& device, gfx::Frame& frame, int32_t alphaOffset);

inline platform::TextureId frameTexture(const gfx::Frame& frame) {
    return static_cast<platform::TextureId>(reinterpret_cast<uintptr_t>(frame.texture));
}

} // namespace zelk::sprite
