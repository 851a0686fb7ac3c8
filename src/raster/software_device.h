#pragma once
#include "platform/direct3d.h"
#include "platform/display.h"
#include "raster/spans.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zelk::raster {

// The reference Direct3D device: textures in memory and a back buffer drawn by the
// rules of strip_raster.h and spans.h.  Its present hands the back buffer to the
// platform's display like the software back ends' screen image.  Samplers hold the
// composition's states: sampler 0 magnifies bilinearly and minifies by point, with
// border colour 0 outside the texture (clamping when the caps deny border
// addressing); sampler 1 samples by point and wraps.
class SoftwareDevice final : public platform::Direct3DDevice {
  public:
    // `display` may be nullptr (nothing is shown).
    SoftwareDevice(platform::Display* display, SpanForm form,
                   const platform::Direct3DCaps& caps = {});

    platform::Direct3DCaps caps() const override { return caps_; }
    bool resetBackBuffer(int width, int height) override;
    int backBufferWidth() const override { return width_; }
    int backBufferHeight() const override { return height_; }
    platform::TextureId createTexture(int width, int height) override;
    void releaseTexture(platform::TextureId texture) override;
    uint32_t* lockTexture(platform::TextureId texture) override;
    void unlockTexture(platform::TextureId) override {}
    void clear(uint32_t colour) override;
    void drawStrip(const platform::StripDraw& strip) override;
    bool readBackBuffer(int x, int y, int width, int height, uint32_t* pixels) override;
    void writeBackBuffer(int x, int y, int width, int height, const uint32_t* pixels) override;
    bool present(int x0, int y0, int x1, int y1) override;

    // The back buffer's row y (0 = top).
    uint32_t* row(int y) { return back_.data() + static_cast<size_t>(height_ - 1 - y) * width_; }
    // Rows bottom-up, as a frame stores them (what present hands to the display).
    const uint32_t* pixels() const { return back_.data(); }

    void setSpanForm(SpanForm form) { form_ = form; }
    // The device is lost until the next resetBackBuffer (as a real device may be at any
    // present); tests use it to drive the recovery.
    void loseDevice() { lost_ = true; }
    size_t textureCount() const { return textures_.size(); }

  private:
    struct FreeTexels {
        void operator()(uint32_t* p) const { std::free(p); }
    };
    // Texels start at 0 (the padding of a power-of-two texture is read as such).  They
    // come from calloc: a large block is fresh zero pages from the system, so pages
    // that nothing writes (the padding) are never touched, and no pass clears them.
    struct Texture {
        int width, height;
        std::unique_ptr<uint32_t, FreeTexels> texels;
    };
    TextureView view(platform::TextureId id) const;

    platform::Display* display_;
    SpanForm form_;
    platform::Direct3DCaps caps_;
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> back_; // bottom-up rows
    std::unordered_map<platform::TextureId, Texture> textures_;
    platform::TextureId nextTexture_ = 1;
    bool lost_ = false;
};

} // namespace zelk::raster
