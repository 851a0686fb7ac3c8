#pragma once
#include <array>
#include <cstdint>

namespace zelk::platform {

// The Direct3D 9 device as the Direct3D composition uses it: textures, a back buffer
// of the game screen's size, strips of two textured triangles with pre-transformed
// vertices (z 0, reciprocal w 1), and the few fixed states the composition sets.  The
// reference rasterizer (src/raster) implements it in software; a windowed platform may
// offer one on the GPU that draws the same picture (docs/direct3d.md states the device
// rules both follow).

// What the device can do, read by the composition before each scene.
struct Direct3DCaps {
    int32_t maxTextureWidth = 4096, maxTextureHeight = 4096;
    bool squareTexturesOnly = false;
    bool borderAddressing = true; // else textures clamp at their edges
    int32_t blendStages = 3;      // texture stages that can combine
    bool subtractAlpha = true;    // the subtract operation of texture stages
};

using TextureId = uint32_t; // 0: no texture

// One vertex of a strip: screen position and texture coordinates (the same set for
// every stage).
struct StripVertex {
    float x, y;
    float u, v;
};

// The alpha operation of stage 0 in the masked draw: mask alpha with the diffuse alpha.
enum class MaskAlphaOp { Add, Subtract, Modulate };

// One strip of two triangles, vertices in strip order (top-left, top-right,
// bottom-left, bottom-right of the sprite); every vertex has the same diffuse colour.
//
// Plain draw: stage 0 samples `texture` (sampler 0), colour = texture colour x diffuse
// colour, alpha = texture alpha x diffuse alpha; blended with source alpha and inverse
// source alpha, or with source alpha and one (`additive`).
//
// Masked draw (`mask` set): stage 0 samples `mask` (sampler 0), its alpha combined with
// the diffuse alpha by `maskOp`; stage 1 samples `texture` (sampler 1) for the colour
// and multiplies the alpha by `alphaScale1`, stage 2 by `alphaScale2` (1, 2 or 4 each);
// blended with source alpha and inverse source alpha.
struct StripDraw {
    std::array<StripVertex, 4> vertices{};
    uint32_t diffuse = 0xFFFFFFFFu;
    TextureId texture = 0;
    bool additive = false;
    TextureId mask = 0;
    MaskAlphaOp maskOp = MaskAlphaOp::Add;
    int32_t alphaScale1 = 1, alphaScale2 = 1;
};

class Direct3DDevice {
  public:
    virtual ~Direct3DDevice() = default;

    virtual Direct3DCaps caps() const = 0;

    // Makes the back buffer width x height (the device's reset with new presentation
    // parameters); every texture stays.  False when it cannot.
    virtual bool resetBackBuffer(int width, int height) = 0;
    virtual int backBufferWidth() const = 0;
    virtual int backBufferHeight() const = 0;

    // A texture of A8R8G8B8 texels, all 0; 0 when it cannot be made.
    virtual TextureId createTexture(int width, int height) = 0;
    virtual void releaseTexture(TextureId texture) = 0;
    // The texels of a texture (width x height, top row first) to read and write until
    // the unlock, which hands them to the device; nullptr for an unknown texture.
    virtual uint32_t* lockTexture(TextureId texture) = 0;
    virtual void unlockTexture(TextureId texture) = 0;

    // Fills the whole back buffer with an 0xAARRGGBB colour.
    virtual void clear(uint32_t colour) = 0;
    virtual void drawStrip(const StripDraw& strip) = 0;
    // Copies a box of the back buffer out or in (width x height pixels, top row first);
    // the box lies inside the back buffer.  False when the pixels cannot be read.
    virtual bool readBackBuffer(int x, int y, int width, int height, uint32_t* pixels) = 0;
    virtual void writeBackBuffer(int x, int y, int width, int height, const uint32_t* pixels) = 0;

    // Shows the inclusive box (x0, y0)-(x1, y1) of the back buffer in the window at
    // the centring offset.  False when the device is lost: nothing was shown, and
    // every texture must be released and made again (resetBackBuffer first).
    virtual bool present(int x0, int y0, int x1, int y1) = 0;
};

// The device's filter choice for a strip drawn with a texture of this size: true when
// the texture is magnified (at most one texel per pixel along both screen axes), false
// when it is minified.  The strip's two triangles map the texture the same way.
bool stripMagnifies(const StripDraw& strip, int textureWidth, int textureHeight);

} // namespace zelk::platform
