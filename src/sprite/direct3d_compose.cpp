/*
 * Draws the sprite display list through a Direct3D device and presents the result. renderDirect3D
 * finds or makes the device, then drawDirect3DScene clears the back buffer and walks the list,
 * uploading changed frames. drawSprite3D turns each sprite into a strip built by spriteStrip and
 * picks additive, masked, hard-light or plain drawing from the blend type. The hard-light case
 * leaves the GPU path: it reads the back buffer under the sprite, blends on the CPU and writes it
 * back. The dirty rectangle and the render request are cleared only after every present succeeds,
 * so a failed frame is drawn again on the next tick.
 */
#include "sprite/direct3d_compose.h"

#include "gfx/gfx_state.h"
#include "gfx/transition/transition_blend_modes.h"
#include "sprite/direct3d_device.h"
#include "sprite/direct3d_textures.h"
#include "sprite/display_list.h"
#include "sprite/screen_state.h"
#include "sprite/sprite_area.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelk::sprite {
namespace {

using platform::StripDraw;

// Blend type 7: the hard-light blend of the software path, applied to the back buffer
// under the sprite (unrotated, source size, the sprite's opacity).
void drawHardLight(platform::Direct3DDevice& device, const gfx::Frame& frame, int32_t X, int32_t Y,
                   const Sprite& s, int32_t opacity) {
    // The sprite's unrotated source-size rectangle is clipped to the back buffer in 64 bits, so X
    // + sourceWidth cannot overflow; e.g. X = -10 with width 50 on a 640-wide buffer gives columns
    // 0 to 40.
    const int64_t x0 = std::max<int64_t>(0, X), y0 = std::max<int64_t>(0, Y);
    const int64_t x1 = std::min<int64_t>(device.backBufferWidth(), int64_t(X) + s.sourceWidth);
    const int64_t y1 = std::min<int64_t>(device.backBufferHeight(), int64_t(Y) + s.sourceHeight);
    // Entirely off the buffer: there is nothing to read or blend.
    if (x0 >= x1 || y0 >= y1) return;
    const auto w = static_cast<int32_t>(x1 - x0), h = static_cast<int32_t>(y1 - y0);
    gfx::Frame area;
    // A failed allocation skips the sprite without drawing it.
    if (!gfx::allocateFrameStorage(area, w, h, 32)) return;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    // The read buffer is tightly packed with a row stride of w, so it is copied into the frame one
    // row at a time through row32.
    if (!device.readBackBuffer(static_cast<int>(x0), static_cast<int>(y0), w, h, pixels.data()))
        return;
    for (int32_t y = 0; y < h; ++y)
        std::copy_n(pixels.data() + static_cast<size_t>(y) * w, w, area.row32(y));
    // The offsets place the sprite relative to the clipped area and are zero or negative; e.g. X =
    // -10 gives -10, so source column 10 lands on area column 0.
    gfx::hardLightBlend(area, static_cast<int32_t>(X - x0), static_cast<int32_t>(Y - y0), frame,
                        s.sourceX, s.sourceY, s.sourceWidth, s.sourceHeight, opacity);
    for (int32_t y = 0; y < h; ++y)
        std::copy_n(area.row32(y), w, pixels.data() + static_cast<size_t>(y) * w);
    device.writeBackBuffer(static_cast<int>(x0), static_cast<int>(y0), w, h, pixels.data());
}

// Each early return ends the sprite, so every sprite is drawn at most once, by the first branch
// that matches its blend type.
void drawSprite3D(Runtime& rt, platform::Direct3DDevice& device, const Sprite& s,
                  const gfx::Frame& frame) {
    const SpriteState& st = spriteState(rt);
    StripDraw strip = spriteStrip(st, s, frame);
    strip.texture = frameTexture(frame);
    const int32_t blend = blendType(s.attributes);
    // Blend types 1 and 8 both draw the same strip with additive blending.
    if (blend == 1 || blend == 8) {
        strip.additive = true;
        device.drawStrip(strip);
        return;
    }
    if (blend == 7) {
        // Only an unrotated sprite takes the CPU hard-light path, positioned by placedPosition
        // like spriteStrip's quad.
        if (s.angle == 0.0f) {
            const Point at = placedPosition(st, s);
            drawHardLight(device, frame, at.x, at.y, s, spriteOpacity(st, s.attributes));
            return;
        }
        // Rotated, the software path copies the triangles without opacity.
        strip.diffuse = 0xFFFFFFFFu;
        device.drawStrip(strip);
        return;
    }
    // Only blend type 0 uses a mask; a mask slot that holds no frame falls through to an unmasked
    // draw.
    if (blend == 0 && s.maskFrame >= 0) {
        if (gfx::Frame* mask = gfx::frameAt(rt, s.maskFrame)) {
            // A non-zero shift leaves the mask marked changed after its upload, so it is written
            // again on every draw.
            if (mask->changed || s.maskShift != 0) uploadTexture(device, *mask, s.maskShift);
            // When no mask texture could be made, the sprite is skipped entirely instead of being
            // drawn unmasked.
            if (!mask->texture) return;
            strip.mask = frameTexture(*mask);
            // setMaskStages overwrites the diffuse colour with the mask alpha, which replaces the
            // opacity that spriteStrip put there.
            setMaskStages(strip, device.caps(), s.maskBase, s.maskGain);
        }
    }
    device.drawStrip(strip);
}

} // namespace

StripDraw spriteStrip(const SpriteState& st, const Sprite& s, const gfx::Frame& frame) {
    StripDraw strip;
    // When the texture is smaller than the frame, the upload resampled the whole frame over the
    // whole texture, so coordinates are divided by the frame size. Otherwise the frame fills only
    // the texture's top-left part, so they are divided by the texture size.
    const bool resampled = frame.textureWidth < frame.width || frame.textureHeight < frame.height;
    const auto du = static_cast<float>(resampled ? frame.width : frame.textureWidth);
    const auto dv = static_cast<float>(resampled ? frame.height : frame.textureHeight);
    // Half-texel offsets; e.g. sourceX 0 and width 64 on a 128-wide texture give u from 0.5/128 to
    // 64.5/128.
    const float left = (static_cast<float>(s.sourceX) + 0.5f) / du;
    const float right = (static_cast<float>(int64_t(s.sourceX) + s.sourceWidth) + 0.5f) / du;
    const float top = (static_cast<float>(s.sourceY) + 0.5f) / dv;
    const float bottom = (static_cast<float>(int64_t(s.sourceY) + s.sourceHeight) + 0.5f) / dv;

    const Point at = placedPosition(st, s);
    const int64_t X = at.x, Y = at.y;
    float px[4], py[4];
    // Corner order is top-left, top-right, bottom-left, bottom-right, the order of the
    // two-triangle strip.
    if (s.angle == 0.0f) {
        const float x0 = static_cast<float>(X), x1 = static_cast<float>(X + s.width);
        const float y0 = static_cast<float>(Y), y1 = static_cast<float>(Y + s.height);
        px[0] = x0, py[0] = y0, px[1] = x1, py[1] = y0;
        px[2] = x0, py[2] = y1, px[3] = x1, py[3] = y1;
    } else {
        // The corners turn around the centre at X + width/2 and Y + height/2 by angle radians;
        // integer halves mean a width of 7 gives corners at -3 and 3.
        const int32_t hw = s.width / 2, hh = s.height / 2;
        const auto cx = static_cast<float>(X + hw), cy = static_cast<float>(Y + hh);
        const float c = std::cos(s.angle), sn = std::sin(s.angle);
        const float cornerX[4] = {float(-hw), float(hw), float(-hw), float(hw)};
        const float cornerY[4] = {float(-hh), float(-hh), float(hh), float(hh)};
        for (int i = 0; i < 4; ++i) {
            px[i] = cx + cornerX[i] * c - cornerY[i] * sn;
            py[i] = cy + cornerX[i] * sn + cornerY[i] * c;
        }
    }
    // The texture coordinates follow the same corner order, so the image is not mirrored.
    const float u[4] = {left, right, left, right}, v[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i)
        strip.vertices[static_cast<size_t>(i)] = {px[i], py[i], u[i], v[i]};
    // Only the low 8 bits of the opacity become the alpha byte, and RGB stays white so texture
    // colours pass unchanged; e.g. opacity 128 gives 0x80FFFFFF.
    const auto o = static_cast<uint32_t>(spriteOpacity(st, s.attributes)) & 0xFF;
    strip.diffuse = o << 24 | 0x00FFFFFFu;
    return strip;
}

void setMaskStages(StripDraw& strip, const platform::Direct3DCaps& caps, int32_t base,
                   int32_t gain) {
    int64_t alpha;
    // A base of 0 or more is added to the mask alpha and capped at 255; e.g. base 300 adds 255.
    if (base >= 0) {
        strip.maskOp = platform::MaskAlphaOp::Add;
        alpha = std::min<int64_t>(base, 255);
    } else if (caps.subtractAlpha) {
        strip.maskOp = platform::MaskAlphaOp::Subtract;
        alpha = std::min<int64_t>(-int64_t(base), 255);
    } else {
        strip.maskOp = platform::MaskAlphaOp::Modulate;
        alpha = std::clamp<int64_t>(255 + int64_t(base), 0, 255);
    }
    strip.diffuse = static_cast<uint32_t>(alpha) << 24 | 0x00FFFFFFu;
    // The gain as a power of two, as far as the device's stages reach.
    const int32_t stages = caps.blendStages;
    // The two scales multiply to 16, 8, 4, 2 or 1; e.g. gain 10 gives 4 and 2 (8) with three
    // stages, but only 4 with two.
    strip.alphaScale1 = 1, strip.alphaScale2 = 1;
    if (gain >= 14 && stages >= 3)
        strip.alphaScale1 = 4, strip.alphaScale2 = 4;
    else if (gain >= 7 && stages >= 3)
        strip.alphaScale1 = 4, strip.alphaScale2 = 2;
    else if (gain >= 4 && stages >= 2)
        strip.alphaScale1 = 4;
    else if (gain >= 2 && stages >= 2)
        strip.alphaScale1 = 2;
}

bool drawDirect3DScene(Runtime& rt, ScreenState& screen, platform::Direct3DDevice& device) {
    // The clear comes first on every draw, since the whole scene is redrawn rather than just the
    // dirty part.
    device.clear(0xFF000000u);
    return walkDisplayList(rt, screen, [&](const Sprite& s) {
        gfx::Frame* frame = gfx::frameAt(rt, s.frameSlot);
        if (!frame) return;
        // Changed frames are uploaded with no alpha offset before they are drawn; a frame left
        // without a texture is skipped.
        if (frame->changed) uploadTexture(device, *frame, 0);
        if (!frame->texture) return; // no texture could be made
        drawSprite3D(rt, device, s, *frame);
    });
}

void renderDirect3D(Runtime& rt, ScreenState& screen) {
    SpriteState& st = spriteState(rt);
    // Nothing dirty: no drawing, and the render request is left as it is.
    if (st.dirty.empty()) return;
    // The scene is always drawn whole, so any change widens the dirty area to the whole screen.
    markWholeScreenDirty(rt);
    platform::Direct3DDevice* device = direct3DDevice(rt);
    // No device yet (no mode switch made it): made now.
    if (!device && makeDeviceOrQuit(rt)) device = direct3DDevice(rt);
    if (!device) return;
    // Link loop: nothing is presented, and the dirty area and the request are kept.
    if (!drawDirect3DScene(rt, screen, *device)) return;
    // While a movie is shown only the bands of the screen around it are presented.
    const Box whole{0, 0, device->backBufferWidth() - 1, device->backBufferHeight() - 1};
    bool presented = true;
    // present is called before the && so every box is presented even after one fails; boxes are
    // inclusive pixel coordinates.
    for (const Box& b : st.movie.shown ? boxAroundMovie(whole, st.movie) : std::vector<Box>{whole})
        presented = device->present(b.x0, b.y0, b.x1, b.y1) && presented;
    if (!presented) {
        // Lost: reset now, draw again on the next tick.
        recoverDevice(rt);
        return;
    }
    // Cleared only when every present succeeded.
    st.dirty.clear();
    rt.renderRequested = false;
}

} // namespace zelk::sprite
