#pragma once
#include "platform/direct3d.h"

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zelk::platform::sdl {

class SdlWindow;

// The Direct3D device on the GPU through SDL's renderer: strips drawn with
// SDL_RenderGeometry into a target texture of the game screen's size, which the window
// then shows like the software picture.  It follows the reference rasterizer's rules
// (docs/direct3d.md) as far as the renderer lets it, within a few steps per channel:
//
// - pixel centres: the reference puts them at integer positions; the renderer at
//   half-integers.  Axis-aligned strips keep their positions (their edges then fall
//   between pixel centres) and move their texture coordinates by half a pixel;
//   other strips move by half a pixel.
// - border addressing: every texture has a one-texel border of colour 0 around it and
//   is clamped at its edges, which reads the border colour outside the image.
// - filters: the strip's magnification decides linear or nearest per draw.
// - the masked draw's texture stages are passes into a scratch target: the mask, the
//   base added or subtracted (or multiplied) in the alpha channel, the gain as repeated
//   doublings, the sprite's colour; the scratch pixels then blend over the back buffer.
class GpuDevice final : public Direct3DDevice {
  public:
    explicit GpuDevice(SdlWindow& window) : window_(window) {}
    ~GpuDevice() override;
    GpuDevice(const GpuDevice&) = delete;
    GpuDevice& operator=(const GpuDevice&) = delete;

    // The renderer to draw with (nullptr: none; every texture is forgotten).
    void attach(SDL_Renderer* renderer);
    bool attached() const { return renderer_ != nullptr; }
    // The renderer lost its targets or its device: everything must be made again.
    void markLost() { lost_ = true; }
    // The back buffer as a texture for the window to show (nullptr when none).
    SDL_Texture* picture() const { return target_; }

    Direct3DCaps caps() const override;
    bool resetBackBuffer(int width, int height) override;
    int backBufferWidth() const override { return width_; }
    int backBufferHeight() const override { return height_; }
    TextureId createTexture(int width, int height) override;
    void releaseTexture(TextureId texture) override;
    uint32_t* lockTexture(TextureId texture) override;
    void unlockTexture(TextureId texture) override;
    void clear(uint32_t colour) override;
    void drawStrip(const StripDraw& strip) override;
    bool readBackBuffer(int x, int y, int width, int height, uint32_t* pixels) override;
    void writeBackBuffer(int x, int y, int width, int height, const uint32_t* pixels) override;
    bool present(int x0, int y0, int x1, int y1) override;

  private:
    struct Texture {
        int width, height;
        std::vector<uint32_t> texels; // the image, without the border
        SDL_Texture* gpu;             // (width + 2) x (height + 2)
    };
    void dropTargets();
    void drawGeometry(SDL_Texture* texture, const SDL_Vertex (&v)[4], SDL_BlendMode blend);
    void drawMasked(const StripDraw& strip, const Texture& colour, const Texture& mask);
    // The strip's vertices for the renderer, texture coordinates into the bordered
    // texture of a width x height image.
    void vertices(const StripDraw& strip, int width, int height, uint32_t colour,
                  SDL_Vertex (&out)[4]) const;

    SDL_Renderer* renderer_ = nullptr;
    // The back buffer, the masked draw's scratch target and a texture for writing boxes
    // into the back buffer, all of the back buffer's size.
    SDL_Texture* target_ = nullptr;
    SDL_Texture* scratch_ = nullptr;
    SDL_Texture* upload_ = nullptr;
    int width_ = 0, height_ = 0;
    int maxTexture_ = 4096;
    std::unordered_map<TextureId, Texture> textures_;
    TextureId nextTexture_ = 1;
    bool lost_ = false;
    SdlWindow& window_;
};

} // namespace zelk::platform::sdl
