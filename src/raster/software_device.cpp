/*
 * Rasterises textured strips into a back buffer held in memory and hands it to the display on
 * present. Textures live in a map keyed by ids from a counter, each owning zeroed texel storage.
 * drawStrip looks them up through view, builds a SpanShader and lets coverStrip call drawSpan once
 * per covered span. resetBackBuffer must succeed before drawStrip or present touches any pixels.
 */
#include "raster/software_device.h"

#include "raster/strip_raster.h"

#include <algorithm>
#include <new>

namespace zelk::raster {

SoftwareDevice::SoftwareDevice(platform::Display* display, SpanForm form,
                               const platform::Direct3DCaps& caps)
    : display_(display), form_(form), caps_(caps) {}

bool SoftwareDevice::resetBackBuffer(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    try {
        // Every pixel starts opaque black, the alpha writeBackBuffer also forces.
        back_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
    } catch (const std::bad_alloc&) {
        // On failure the buffer is left empty at size zero, so drawStrip and present skip it.
        back_.clear();
        width_ = height_ = 0;
        return false;
    }
    width_ = width;
    height_ = height;
    lost_ = false;
    return true;
}

platform::TextureId SoftwareDevice::createTexture(int width, int height) {
    if (width <= 0 || height <= 0 || width > caps_.maxTextureWidth ||
        height > caps_.maxTextureHeight)
        return 0;
    Texture t{width, height, nullptr};
    // calloc zeroes the texels; a failed allocation gives id 0.
    t.texels.reset(static_cast<uint32_t*>(
        std::calloc(static_cast<size_t>(width) * static_cast<size_t>(height), sizeof(uint32_t))));
    if (!t.texels) return 0;
    const platform::TextureId id = nextTexture_++;
    // Id 0 means failure, so the counter skips it when it wraps.
    if (nextTexture_ == 0) nextTexture_ = 1;
    textures_.emplace(id, std::move(t));
    return id;
}

void SoftwareDevice::releaseTexture(platform::TextureId texture) {
    textures_.erase(texture);
}

uint32_t* SoftwareDevice::lockTexture(platform::TextureId texture) {
    auto it = textures_.find(texture);
    return it == textures_.end() ? nullptr : it->second.texels.get();
}

TextureView SoftwareDevice::view(platform::TextureId id) const {
    auto it = textures_.find(id);
    // An unknown id gives a view with null texels, which drawStrip takes as nothing to draw.
    if (it == textures_.end()) return {};
    return {it->second.texels.get(), it->second.width, it->second.height};
}

void SoftwareDevice::clear(uint32_t colour) {
    std::fill(back_.begin(), back_.end(), colour);
}

void SoftwareDevice::drawStrip(const platform::StripDraw& strip) {
    if (back_.empty()) return;
    SpanShader sh;
    sh.masked = strip.mask != 0;
    sh.additive = strip.additive && !sh.masked;
    sh.diffuse = strip.diffuse;
    sh.colour = view(strip.texture);
    if (!sh.colour.texels) return;
    // The first stage (the mask when masked, else the colour) filters linearly when magnifying and
    // by point when minifying, with border or clamp addressing by the caps; a masked strip reads
    // its colour by point with wrap.
    const Sampler stage0{Filter::Linear, Filter::Point,
                         caps_.borderAddressing ? Address::Border : Address::Clamp, 0};
    const Sampler stage1{Filter::Point, Filter::Point, Address::Wrap, 0};
    auto filterOf = [&](const Sampler& s, const TextureView& t) {
        return platform::stripMagnifies(strip, t.width, t.height) ? s.magnify : s.minify;
    };
    if (sh.masked) {
        sh.mask = view(strip.mask);
        if (!sh.mask.texels) return;
        sh.maskSampler = stage0;
        sh.maskFilter = filterOf(stage0, sh.mask);
        sh.maskOp = strip.maskOp;
        // A scale of 4 or more shifts by 2, 2 or 3 by 1, else 0; scales 4 and 2 add up to 3.
        auto shiftOf = [](int32_t scale) { return scale >= 4 ? 2 : scale >= 2 ? 1 : 0; };
        sh.alphaShift = shiftOf(strip.alphaScale1) + shiftOf(strip.alphaScale2);
        sh.colourSampler = stage1;
    } else {
        sh.colourSampler = stage0;
    }
    sh.colourFilter = filterOf(sh.colourSampler, sh.colour);

    TextureMapping colour[2], mask[2];
    for (int t = 0; t < 2; ++t) {
        // Each of the strip's two triangles gets its own mapping from screen position to texel
        // coordinates in each texture.
        colour[t] = triangleMapping(strip.vertices, t, sh.colour.width, sh.colour.height);
        if (sh.masked) mask[t] = triangleMapping(strip.vertices, t, sh.mask.width, sh.mask.height);
    }
    const bool same = colour[0] == colour[1] && mask[0] == mask[1];
    // The callback gets the triangle, row y, first column x and pixel count n; coords give the
    // texel coordinates at that first pixel and their step per pixel.
    coverStrip(strip.vertices, width_, height_, same, [&](int t, int32_t y, int32_t x, int32_t n) {
        auto coords = [&](const TextureMapping& m) {
            return SpanCoords{m.u.at(x, y), m.v.at(x, y), m.u.dx, m.v.dx};
        };
        drawSpan(form_, sh, row(y) + x, n, coords(colour[t]), coords(mask[t]));
    });
}

bool SoftwareDevice::readBackBuffer(int x, int y, int width, int height, uint32_t* pixels) {
    if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > width_ || y + height > height_)
        return false;
    for (int r = 0; r < height; ++r)
        std::copy_n(row(y + r) + x, width, pixels + static_cast<size_t>(r) * width);
    return true;
}

void SoftwareDevice::writeBackBuffer(int x, int y, int width, int height, const uint32_t* pixels) {
    if (x < 0 || y < 0 || width < 0 || height < 0 || x + width > width_ || y + height > height_)
        return;
    for (int r = 0; r < height; ++r) {
        uint32_t* out = row(y + r) + x;
        const uint32_t* in = pixels + static_cast<size_t>(r) * width;
        for (int k = 0; k < width; ++k)
            out[k] = in[k] | 0xFF000000u; // the back buffer has no alpha of its own
    }
}

bool SoftwareDevice::present(int x0, int y0, int x1, int y1) {
    // A lost device presents nothing and reports false; without a display or a buffer it still
    // returns true.
    if (lost_) return false;
    if (display_ && !back_.empty())
        display_->present(back_.data(), width_, height_, x0, y0, x1, y1);
    return true;
}

} // namespace zelk::raster
