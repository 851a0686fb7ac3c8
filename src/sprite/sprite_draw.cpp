#include "sprite/sprite_draw.h"

#include "gfx/copy/copy_ops.h"
#include "gfx/geometric/geometric_ops.h"
#include "gfx/gfx_state.h"
#include "gfx/transition/transition_ops.h"
#include "sprite/sprite_area.h"

#include <algorithm>
#include <cmath>

namespace zelk::sprite {
namespace {

using gfx::Frame;

// x modulo m, made non-negative (m > 0).
int32_t wrapInto(int32_t x, int32_t m) {
    int32_t r = x % m;
    return r < 0 ? r + m : r;
}

// The common case, an unscaled normal-blend sprite: clipped to the screen image, the
// frame and the dirty rectangle, then copied, key-copied or cross-faded.
void drawUnscaled(Runtime& rt, Frame& image, const DirtyRect& dirty, Frame& frame, int64_t X,
                  int64_t Y, const SpriteDraw& d, int32_t opacity) {
    int64_t sx = d.sx, sy = d.sy, w = d.sw, h = d.sh;
    if (X < 0) sx -= X, w += X, X = 0;
    if (Y < 0) sy -= Y, h += Y, Y = 0;
    if (sx < 0) X -= sx, w += sx, sx = 0;
    if (sy < 0) Y -= sy, h += sy, sy = 0;
    w = std::min({w, image.width - X, frame.width - sx});
    h = std::min({h, image.height - Y, frame.height - sy});
    if (X < dirty.minX) {
        const int64_t cut = dirty.minX - X;
        sx += cut, w -= cut, X = dirty.minX;
    }
    if (Y < dirty.minY) {
        const int64_t cut = dirty.minY - Y;
        sy += cut, h -= cut, Y = dirty.minY;
    }
    w = std::min<int64_t>(w, dirty.maxX - X + 1);
    h = std::min<int64_t>(h, dirty.maxY - Y + 1);
    if (w <= 0 || h <= 0) return;
    // Everything now lies inside both images.
    const auto x32 = static_cast<int32_t>(X), y32 = static_cast<int32_t>(Y);
    const auto sx32 = static_cast<int32_t>(sx), sy32 = static_cast<int32_t>(sy);
    const auto w32 = static_cast<int32_t>(w), h32 = static_cast<int32_t>(h);
    if (opacity < 255)
        gfx::crossFade(rt, image, x32, y32, image, x32, y32, frame, sx32, sy32, w32, h32, opacity);
    else if (d.keyed)
        gfx::keyCopy(rt, frame, sx32, sy32, image, x32, y32, w32, h32);
    else
        gfx::copyRect(rt, frame, sx32, sy32, image, x32, y32, w32, h32);
}

// A rotated sprite: two textured triangles about the centre of its rectangle.
void drawRotated(Runtime& rt, Frame& image, Frame& frame, int32_t X, int32_t Y, const SpriteDraw& d,
                 float angle, bool additive, int32_t opacity) {
    const float hw = static_cast<float>(d.w - 1) * 0.5f, hh = static_cast<float>(d.h - 1) * 0.5f;
    const float cx = static_cast<float>(X) + hw, cy = static_cast<float>(Y) + hh;
    const float c = std::cos(angle), s = std::sin(angle);
    const float p0x = cx - hw * c + hh * s, p0y = cy - hw * s - hh * c;
    const float p1x = cx + hw * c + hh * s, p1y = cy + hw * s - hh * c;
    const float p2x = cx - hw * c - hh * s, p2y = cy - hw * s + hh * c;
    const float p3x = cx + hw * c - hh * s, p3y = cy + hw * s + hh * c;
    const auto left = static_cast<float>(d.sx), top = static_cast<float>(d.sy);
    const auto right = static_cast<float>(int64_t(d.sx) + d.sw - 1);
    const auto bottom = static_cast<float>(int64_t(d.sy) + d.sh - 1);
    const gfx::TexturedTriangle first{p0x,  p0y, p1x,   p1y, p2x,  p2y,
                                      left, top, right, top, left, bottom};
    const gfx::TexturedTriangle second{p1x,   p1y, p2x,  p2y,    p3x,   p3y,
                                       right, top, left, bottom, right, bottom};
    for (const auto& t : {first, second}) {
        if (additive)
            gfx::triangleCopyAlpha(rt, image, frame, t, opacity);
        else
            gfx::triangleCopy(rt, image, frame, t);
    }
}

// One placement of a sprite (wrapped sprites are placed up to four times).
void drawAt(Runtime& rt, ScreenState& screen, const DirtyRect& dirty, const Sprite& s, Frame& frame,
            int32_t X, int32_t Y, const SpriteDraw& d, int32_t opacity) {
    Frame& image = screen.image;
    const int32_t blend = blendType(s.attributes);
    if (s.angle != 0.0f) {
        drawRotated(rt, image, frame, X, Y, d, s.angle, blend == 1, opacity);
        return;
    }
    switch (blend) {
    case 0:
        if (d.w == d.sw && d.h == d.sh)
            drawUnscaled(rt, image, dirty, frame, X, Y, d, opacity);
        else if (opacity >= 255)
            gfx::zoomCopy(rt, image, X, Y, d.w, d.h, frame, d.sx, d.sy, d.sw, d.sh);
        else
            gfx::zoomCopyAlpha(rt, image, X, Y, d.w, d.h, frame, d.sx, d.sy, d.sw, d.sh, opacity);
        break;
    case 1:
        gfx::addBlend(image, X, Y, frame, d.sx, d.sy, d.sw, d.sh, opacity);
        break;
    case 7:
        gfx::hardLightBlend(image, X, Y, frame, d.sx, d.sy, d.sw, d.sh, opacity);
        break;
    case 8:
        gfx::divideBlend(rt, image, X, Y, frame, d.sx, d.sy, image, X, Y, d.sw, d.sh, opacity);
        break;
    default:
        break; // other blend types are not drawn
    }
}

} // namespace

void drawSprite(Runtime& rt, ScreenState& screen, const Sprite& s, Frame& frame,
                const SpriteDraw& d) {
    const auto& st = spriteState(rt);
    Frame& image = screen.image;
    const Point off = placementOffset(st, s.attributes);
    int32_t X = gfx::wrapAdd(d.x, off.x), Y = gfx::wrapAdd(d.y, off.y);
    if (wrapsX(s.attributes)) X = wrapInto(X, image.width);
    if (wrapsY(s.attributes)) Y = wrapInto(Y, image.height);

    if (s.maskFrame >= 0) {
        if (const Frame* mask = gfx::frameAt(rt, s.maskFrame)) {
            // Masked sprites ignore opacity, angle and blend type and are drawn once, at
            // the wrapped position.
            if (d.w == d.sw && d.h == d.sh)
                gfx::maskFade(rt, frame, d.sx, d.sy, image, X, Y, mask, d.sx, d.sy, image, X, Y,
                              d.sw, d.sh, s.maskBase, s.maskShift, s.maskGain);
            else
                gfx::maskFadeScaled(image, X, Y, d.w, d.h, frame, d.sx, d.sy, d.sw, d.sh, *mask,
                                    d.sx, d.sy, s.maskBase, s.maskShift, s.maskGain);
            return;
        }
    }

    const int32_t opacity = spriteOpacity(st, s.attributes);
    const DirtyRect& dirty = st.dirty;
    drawAt(rt, screen, dirty, s, frame, X, Y, d, opacity);
    // Wrapped placements are in [0, size), so one size to the left or up cannot wrap.
    if (wrapsX(s.attributes)) drawAt(rt, screen, dirty, s, frame, X - image.width, Y, d, opacity);
    if (wrapsY(s.attributes)) drawAt(rt, screen, dirty, s, frame, X, Y - image.height, d, opacity);
    if (wrapsX(s.attributes) && wrapsY(s.attributes))
        drawAt(rt, screen, dirty, s, frame, X - image.width, Y - image.height, d, opacity);
}

int32_t waveOffset(const WaveParams& wave, float t, int32_t row) {
    if (row < wave.firstRow || row >= wave.endRow) return 0;
    const float timeAngle = t * wave.timeFrequency;
    const float rowAngle = static_cast<float>(row) * wave.rowFrequency + t * wave.timePhaseSpeed;
    return truncToInt(std::cos(static_cast<double>(timeAngle)) * wave.amplitude *
                      std::sin(static_cast<double>(rowAngle)));
}

void drawWaveRows(Runtime& rt, ScreenState& screen, const Sprite& s, Frame& frame, float t) {
    const auto& st = spriteState(rt);
    const int32_t h = s.height;
    if (h <= 0) return;
    const int32_t rowSourceHeight = s.sourceHeight / h;
    auto drawRows = [&](int64_t from, int64_t to) {
        for (int64_t i = from; i < to; ++i) {
            const auto row = static_cast<int32_t>(i);
            const SpriteDraw d{gfx::wrapAdd(s.x, waveOffset(st.wave, t, row)),
                               gfx::wrapAdd(s.y, row),
                               s.width,
                               1,
                               s.sourceX,
                               static_cast<int32_t>(s.sourceY + int64_t(s.sourceHeight) * i / h),
                               s.sourceWidth,
                               rowSourceHeight,
                               false};
            drawSprite(rt, screen, s, frame, d);
        }
    };
    if (s.angle != 0.0f || wrapsY(s.attributes)) {
        drawRows(0, h);
        return;
    }
    // Rows that cannot reach the screen image are left out.  A row covers its own
    // screen row, or with a blend type as many rows as its source height.  Row i lands
    // at Y0 + i in 32-bit arithmetic: rows past the largest 32-bit value wrap to the far
    // negative side and are checked there.
    const int64_t extent = std::max(1, rowSourceHeight);
    const int64_t y0 = gfx::wrapAdd(s.y, placementOffset(st, s.attributes).y);
    const int64_t wrapRow = int64_t(INT32_MAX) + 1 - y0; // first row that wraps
    for (int k = 0; k < 2; ++k) {
        const int64_t base = y0 - (k ? int64_t(1) << 32 : 0);
        int64_t from = k ? wrapRow : 0, to = k ? h : std::min<int64_t>(h, wrapRow);
        from = std::max(from, 1 - extent - base);
        to = std::min<int64_t>(to, screen.image.height - base);
        drawRows(from, to);
    }
}

} // namespace zelk::sprite
