/*
 * Implements the device interface on SDL's renderer. attach binds a renderer and reads its texture
 * limit; resetBackBuffer makes the back buffer, the masked draw's scratch target and an upload
 * texture; strips are drawn into the back buffer with SDL_RenderGeometry, and present switches to
 * the window and lets it show the back buffer. Each texture keeps its texels in memory for
 * lockTexture plus a GPU copy one texel larger on each side, refreshed by unlockTexture. Clears,
 * draws, reads, writes and presents do nothing or fail until resetBackBuffer has succeeded.
 */
#include "platform/sdl/gpu_device.h"

#include "platform/sdl/sdl_window.h"

#include <algorithm>

namespace zelk::platform::sdl {
namespace {

// Uses the same operation for colour and alpha and takes the factors in source-colour,
// destination-colour, source-alpha, destination-alpha order.
SDL_BlendMode blendMode(SDL_BlendFactor src, SDL_BlendFactor dst, SDL_BlendFactor srcAlpha,
                        SDL_BlendFactor dstAlpha, SDL_BlendOperation op = SDL_BLENDOPERATION_ADD) {
    return SDL_ComposeCustomBlendMode(src, dst, op, srcAlpha, dstAlpha, op);
}

// The back buffer's alpha is left alone by the colour blends.
SDL_BlendMode normalBlend() {
    // Colour becomes src * a + dst * (1 - a) and alpha stays dst: with a source alpha of 64 the
    // result is about a quarter source, three quarters destination.
    return blendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                     SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE);
}
SDL_BlendMode additiveBlend() {
    // Adds the source colour weighted by its alpha onto the destination, alpha kept as in
    // normalBlend.
    return blendMode(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ZERO,
                     SDL_BLENDFACTOR_ONE);
}

// Targets sample by point so drawMasked's last pass reads scratch pixels unfiltered; a failed
// creation returns null, which resetBackBuffer checks.
SDL_Texture* makeTarget(SDL_Renderer* r, int w, int h) {
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return t;
}

// The renderer batches draws but sets a texture's filter at once: earlier draws of the
// texture are flushed first, so that each keeps the filter it was queued with.
void setFilter(SDL_Renderer* r, SDL_Texture* t, bool linear) {
    SDL_ScaleMode now;
    const SDL_ScaleMode want = linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    // When the filter is already right the flush is skipped, so repeated draws of one texture stay
    // batched; if the mode cannot be read it flushes and sets anyway.
    if (SDL_GetTextureScaleMode(t, &now) == 0 && now == want) return;
    SDL_RenderFlush(r);
    SDL_SetTextureScaleMode(t, want);
}

SDL_Color colourOf(uint32_t argb) {
    // Unpacks 0xAARRGGBB: 0x80FF0000 gives r 255, g 0, b 0, a 128.
    return {static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb),
            static_cast<Uint8>(argb >> 24)};
}

} // namespace

GpuDevice::~GpuDevice() {
    // Detaching destroys every texture and target while the renderer still exists.
    attach(nullptr);
}

void GpuDevice::attach(SDL_Renderer* renderer) {
    // GPU objects are destroyed only when a renderer was attached; the map is cleared either way,
    // so old ids stop resolving, while nextTexture_ keeps counting.
    if (renderer_) {
        for (auto& [id, t] : textures_)
            if (t.gpu) SDL_DestroyTexture(t.gpu);
        dropTargets();
    }
    textures_.clear();
    renderer_ = renderer;
    // After any attach the back buffer must be made again with resetBackBuffer.
    width_ = height_ = 0;
    lost_ = false;
    if (renderer_) {
        SDL_RendererInfo info;
        // Two texels per side are kept free for the border createTexture adds, capped at 4096: a
        // maximum of 8192 x 4096 gives min(4096, 8190, 4094) = 4094. If the info cannot be read
        // the previous limit stays.
        if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 2 &&
            info.max_texture_height > 2)
            maxTexture_ = std::min({4096, info.max_texture_width - 2, info.max_texture_height - 2});
    }
}

void GpuDevice::dropTargets() {
    // Each pointer is nulled after destroying, so a repeated call never destroys twice.
    for (SDL_Texture** t : {&target_, &scratch_, &upload_}) {
        if (*t) SDL_DestroyTexture(*t);
        *t = nullptr;
    }
}

Direct3DCaps GpuDevice::caps() const {
    Direct3DCaps c;
    // Only the texture limit is filled in; the other caps keep Direct3DCaps's defaults.
    c.maxTextureWidth = c.maxTextureHeight = maxTexture_;
    return c;
}

bool GpuDevice::resetBackBuffer(int width, int height) {
    if (!renderer_ || width <= 0 || height <= 0) return false;
    // If any of the three new textures fails, all are dropped and the size becomes 0, so later
    // draws do nothing.
    dropTargets();
    target_ = makeTarget(renderer_, width, height);
    scratch_ = makeTarget(renderer_, width, height);
    upload_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                width, height);
    if (!target_ || !scratch_ || !upload_) {
        dropTargets();
        width_ = height_ = 0;
        return false;
    }
    // The upload texture replaces pixels instead of blending, so writeBackBuffer copies them
    // exactly, alpha included.
    SDL_SetTextureBlendMode(upload_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(upload_, SDL_ScaleModeNearest);
    width_ = width;
    height_ = height;
    lost_ = false;
    // A fresh back buffer starts opaque black.
    clear(0xFF000000u);
    return true;
}

TextureId GpuDevice::createTexture(int width, int height) {
    // 0 means no texture: no renderer, a non-positive size or one above the limit.
    if (!renderer_ || width <= 0 || height <= 0 || width > maxTexture_ || height > maxTexture_)
        return 0;
    SDL_Texture* gpu = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, width + 2, height + 2);
    if (!gpu) return 0;
    // The whole bordered texture starts at 0; later uploads touch only the inner rectangle, so the
    // border stays 0.
    std::vector<uint32_t> zero(static_cast<size_t>(width + 2) * static_cast<size_t>(height + 2), 0);
    SDL_UpdateTexture(gpu, nullptr, zero.data(), (width + 2) * 4);
    Texture t{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, 0), gpu};
    const TextureId id = nextTexture_++;
    // Ids wrap past 0 and skip it, since 0 means failure.
    if (nextTexture_ == 0) nextTexture_ = 1;
    textures_.emplace(id, std::move(t));
    return id;
}

void GpuDevice::releaseTexture(TextureId texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    if (it->second.gpu) SDL_DestroyTexture(it->second.gpu);
    textures_.erase(it);
}

uint32_t* GpuDevice::lockTexture(TextureId texture) {
    auto it = textures_.find(texture);
    // The texels have no border and rows width pixels apart; the GPU copy changes only on
    // unlockTexture.
    return it == textures_.end() ? nullptr : it->second.texels.data();
}

void GpuDevice::unlockTexture(TextureId texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    const Texture& t = it->second;
    const SDL_Rect inner{1, 1, t.width, t.height};
    // Uploads one texel in from each edge, leaving the border untouched.
    SDL_UpdateTexture(t.gpu, &inner, t.texels.data(), t.width * 4);
}

void GpuDevice::clear(uint32_t colour) {
    // Clearing also makes the back buffer the render target.
    if (!target_) return;
    SDL_SetRenderTarget(renderer_, target_);
    const SDL_Color c = colourOf(colour);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
}

void GpuDevice::vertices(const StripDraw& strip, int width, int height, uint32_t colour,
                         SDL_Vertex (&out)[4]) const {
    const auto& v = strip.vertices;
    const bool axisAligned =
        v[0].y == v[1].y && v[2].y == v[3].y && v[0].x == v[2].x && v[1].x == v[3].x;
    // The renderer samples at half-integer pixel centres, the device at integer ones.
    float shiftX = 0.5f, shiftY = 0.5f, du = 0, dv = 0;
    // For axis-aligned strips with non-zero width and height, du and dv are half a pixel in
    // texture units: 100 pixels over u 0 to 1 gives du = 0.5 / 100 = 0.005, so u runs from -0.005
    // to 0.995. Other and degenerate strips shift their positions instead.
    if (axisAligned && v[1].x != v[0].x && v[2].y != v[0].y) {
        shiftX = shiftY = 0;
        du = 0.5f * (v[1].u - v[0].u) / (v[1].x - v[0].x);
        dv = 0.5f * (v[2].v - v[0].v) / (v[2].y - v[0].y);
    }
    const SDL_Color c = colourOf(colour);
    for (int i = 0; i < 4; ++i) {
        // u is in texels; adding 1 and dividing by width + 2 maps into the bordered texture, so
        // for width 64 u = 0 becomes 1/66 and u = 1 becomes 65/66.
        const float u = (v[i].u - du) * static_cast<float>(width);
        const float t = (v[i].v - dv) * static_cast<float>(height);
        out[i].position = {v[i].x + shiftX, v[i].y + shiftY};
        out[i].color = c;
        // Into the bordered texture: one texel in from its edges.
        out[i].tex_coord = {(u + 1.0f) / static_cast<float>(width + 2),
                            (t + 1.0f) / static_cast<float>(height + 2)};
    }
}

void GpuDevice::drawGeometry(SDL_Texture* texture, const SDL_Vertex (&v)[4], SDL_BlendMode blend) {
    // Two triangles, 0-1-2 and 2-1-3, make a quad whose vertex 3 is opposite vertex 0.
    static const int kIndices[6] = {0, 1, 2, 2, 1, 3};
    // A textured draw takes the blend from its texture, an untextured one from the renderer's draw
    // blend mode.
    if (texture)
        SDL_SetTextureBlendMode(texture, blend);
    else
        SDL_SetRenderDrawBlendMode(renderer_, blend);
    SDL_RenderGeometry(renderer_, texture, v, 4, kIndices, 6);
}

void GpuDevice::drawStrip(const StripDraw& strip) {
    if (!target_) return;
    auto colour = textures_.find(strip.texture);
    // An unknown colour texture skips the draw, as does a mask id that does not resolve; no
    // unmasked fallback is drawn.
    if (colour == textures_.end()) return;
    if (strip.mask) {
        auto mask = textures_.find(strip.mask);
        if (mask != textures_.end()) drawMasked(strip, colour->second, mask->second);
        return;
    }
    const Texture& t = colour->second;
    SDL_SetRenderTarget(renderer_, target_);
    // The filter follows this strip's magnification of this texture, chosen anew for every draw.
    setFilter(renderer_, t.gpu, stripMagnifies(strip, t.width, t.height));
    SDL_Vertex v[4];
    vertices(strip, t.width, t.height, strip.diffuse, v);
    drawGeometry(t.gpu, v, strip.additive ? additiveBlend() : normalBlend());
}

void GpuDevice::drawMasked(const StripDraw& strip, const Texture& colour, const Texture& mask) {
    // The sprite is built in the scratch target under the strip only and read back under the same
    // strip, so the uncleared rest of the scratch target is never used.
    SDL_SetRenderTarget(renderer_, scratch_);
    SDL_Vertex v[4];
    // Stage 0: the mask's texels (sampler 0: linear when magnified).
    setFilter(renderer_, mask.gpu, stripMagnifies(strip, mask.width, mask.height));
    vertices(strip, mask.width, mask.height, 0xFFFFFFFFu, v);
    // No blending: the mask's texels, alpha included, replace the scratch pixels.
    drawGeometry(mask.gpu, v, SDL_BLENDMODE_NONE);
    // The diffuse alpha added, subtracted or multiplied in the alpha channel.
    const uint32_t d = strip.diffuse >> 24;
    SDL_Vertex plain[4];
    for (int i = 0; i < 4; ++i) {
        plain[i] = v[i];
        plain[i].color = {0, 0, 0, static_cast<Uint8>(d)};
    }
    switch (strip.maskOp) {
    case MaskAlphaOp::Add:
        // Colour factors zero and one keep the colour; alpha becomes dst + d, clamped at 255.
        drawGeometry(nullptr, plain,
                     blendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE,
                               SDL_BLENDFACTOR_ONE));
        break;
    case MaskAlphaOp::Subtract:
        // Reverse subtract gives dst - src, so the alpha becomes the mask's alpha minus d,
        // stopping at 0.
        drawGeometry(nullptr, plain,
                     blendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE,
                               SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_REV_SUBTRACT));
        break;
    case MaskAlphaOp::Modulate:
        // Alpha becomes dst * d / 255: a mask alpha of 200 with d = 128 gives about 100.
        drawGeometry(nullptr, plain,
                     blendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ZERO,
                               SDL_BLENDFACTOR_SRC_ALPHA));
        break;
    }
    // Stages 1 and 2: the alpha doubled as often as the gain's power of two says.
    for (int i = 0; i < 4; ++i)
        plain[i].color = {0, 0, 0, 255};
    // Each scale doubles once for 2 or 3 and twice for 4 or more; with scales 4 and 2 the alpha is
    // doubled three times, so 20 becomes 160, clamped at 255.
    const int doublings = (strip.alphaScale1 >= 4   ? 2
                           : strip.alphaScale1 >= 2 ? 1
                                                    : 0) +
                          (strip.alphaScale2 >= 4   ? 2
                           : strip.alphaScale2 >= 2 ? 1
                                                    : 0);
    // Each pass adds the destination alpha to itself: src alpha 255 times dst alpha plus dst
    // alpha.
    for (int k = 0; k < doublings; ++k)
        drawGeometry(nullptr, plain,
                     blendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_DST_ALPHA,
                               SDL_BLENDFACTOR_ONE));
    // Stage 1's colour: the sprite's texels (sampler 1: by point), the alpha kept.
    setFilter(renderer_, colour.gpu, false);
    SDL_Vertex c[4];
    vertices(strip, colour.width, colour.height, 0xFFFFFFFFu, c);
    drawGeometry(colour.gpu, c,
                 blendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ZERO,
                           SDL_BLENDFACTOR_ONE));
    // The scratch pixels over the back buffer, pixel for pixel under the same strip.
    SDL_SetRenderTarget(renderer_, target_);
    for (int i = 0; i < 4; ++i) {
        c[i].color = {255, 255, 255, 255};
        // The scratch target is sampled at each vertex's own screen position over the back buffer
        // size, so the quad reads back exactly the pixels it wrote.
        c[i].tex_coord = {c[i].position.x / static_cast<float>(width_),
                          c[i].position.y / static_cast<float>(height_)};
    }
    // normalBlend uses the built alpha as coverage over the back buffer.
    drawGeometry(scratch_, c, normalBlend());
}

bool GpuDevice::readBackBuffer(int x, int y, int width, int height, uint32_t* pixels) {
    // Boxes reaching outside the back buffer are refused; the rest are read as ARGB with rows
    // width pixels apart.
    if (!target_ || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > width_ ||
        y + height > height_)
        return false;
    SDL_SetRenderTarget(renderer_, target_);
    const SDL_Rect box{x, y, width, height};
    return SDL_RenderReadPixels(renderer_, &box, SDL_PIXELFORMAT_ARGB8888, pixels, width * 4) == 0;
}

void GpuDevice::writeBackBuffer(int x, int y, int width, int height, const uint32_t* pixels) {
    if (!target_ || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > width_ ||
        y + height > height_)
        return;
    const SDL_Rect box{x, y, width, height};
    // The box goes into the same box of the upload texture and is copied without blending,
    // replacing the back buffer there.
    SDL_UpdateTexture(upload_, &box, pixels, width * 4);
    SDL_SetRenderTarget(renderer_, target_);
    SDL_RenderCopy(renderer_, upload_, &box, &box);
}

// The rectangle is ignored and the whole back buffer is shown; lost_ is read again afterwards, so
// a loss marked while showing makes present fail.
bool GpuDevice::present(int, int, int, int) {
    if (lost_ || !target_) return false;
    SDL_SetRenderTarget(renderer_, nullptr);
    window_.showDevicePicture();
    return !lost_;
}

} // namespace zelk::platform::sdl
