/*
 * Screen geometry of sprites: the placement offset from the group origins, the combined opacity,
 * and the growth of the dirty rectangle by a sprite's old or new area. Coordinate arithmetic wraps
 * at 32 bits through gfx::wrapAdd and the local wrapSub, so huge script positions never overflow.
 * Dirty areas are grown point by point through st.dirty.add.
 */
#include "sprite/sprite_area.h"

#include "gfx/frame/frame.h"

#include <algorithm>
#include <cmath>

namespace zelk::sprite {

using gfx::wrapAdd;

namespace {

// The subtraction is done on unsigned values so overflow wraps by definition: INT32_MIN - 1 gives
// INT32_MAX.
int32_t wrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t clampedAlpha(int32_t alpha) {
    return std::clamp(alpha, 0, 255);
}

} // namespace

Point placementOffset(const SpriteState& st, int32_t attributes) {
    // Group 0's origin applies to every sprite, which is why group 0 is not added a second time.
    Point p{st.groups[0].originX, st.groups[0].originY};
    const int32_t g = spriteGroup(attributes);
    if (g != 0) {
        p.x = wrapAdd(p.x, st.groups[static_cast<size_t>(g)].originX);
        p.y = wrapAdd(p.y, st.groups[static_cast<size_t>(g)].originY);
    }
    return p;
}

Point placedPosition(const SpriteState& st, const Sprite& s) {
    const Point off = placementOffset(st, s.attributes);
    return {wrapAdd(s.x, off.x), wrapAdd(s.y, off.y)};
}

int32_t spriteOpacity(const SpriteState& st, int32_t attributes) {
    // Example: own opacity 200 and group 0 alpha 128 give 200 * 128 / 255 = 100; a group alpha of
    // 300 counts as 255 and leaves it unchanged.
    int32_t o = ownOpacity(attributes) * clampedAlpha(st.groups[0].alpha) / 255;
    const int32_t g = spriteGroup(attributes);
    if (g != 0) o = o * clampedAlpha(st.groups[static_cast<size_t>(g)].alpha) / 255;
    return o;
}

void addUnrotatedArea(SpriteState& st, const Sprite& s) {
    const Point p = placedPosition(st, s);
    st.dirty.add(p.x, p.y);
    // The second point is one past the sprite, position plus size.
    st.dirty.add(wrapAdd(p.x, s.width), wrapAdd(p.y, s.height));
}

// Range checks come before the cast because converting an out-of-range double to int32_t is
// undefined.
int32_t truncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

void addRotatedArea(SpriteState& st, const Sprite& s) {
    const Point p = placedPosition(st, s);
    // Half sizes truncate: a width of 5 gives 2.
    const int32_t hw = s.width / 2, hh = s.height / 2;
    const int32_t cx = wrapAdd(p.x, hw), cy = wrapAdd(p.y, hh);
    const float c = std::cos(s.angle), sn = std::sin(s.angle);
    const int32_t wc = truncToInt(static_cast<float>(hw) * c);
    const int32_t hc = truncToInt(static_cast<float>(hh) * c);
    const int32_t ws = truncToInt(static_cast<float>(hw) * sn);
    const int32_t hs = truncToInt(static_cast<float>(hh) * sn);
    // The rectangle's corners rotated about its centre; at angle 0 (c 1, s 0) they are (cx - hw,
    // cy - hh), (cx + hw, cy - hh), (cx - hw, cy + hh) and (cx + hw, cy + hh).
    const Point corners[4] = {
        {wrapAdd(wrapSub(cx, wc), hs), wrapSub(wrapSub(cy, ws), hc)},
        {wrapAdd(wrapAdd(cx, wc), hs), wrapSub(wrapAdd(cy, ws), hc)},
        {wrapSub(wrapSub(cx, wc), hs), wrapAdd(wrapSub(cy, ws), hc)},
        {wrapSub(wrapAdd(cx, wc), hs), wrapAdd(wrapAdd(cy, ws), hc)},
    };
    for (const Point& q : corners) {
        // Each corner adds the points 2 up-left and 2 down-right of it.
        st.dirty.add(wrapSub(q.x, 2), wrapSub(q.y, 2));
        st.dirty.add(wrapAdd(q.x, 2), wrapAdd(q.y, 2));
    }
}

void addMoveArea(SpriteState& st, const Sprite& s) {
    // The angle is compared exactly, so any nonzero angle however small takes the rotated area.
    if (s.angle != 0.0f)
        addRotatedArea(st, s);
    else
        addUnrotatedArea(st, s);
}

} // namespace zelk::sprite
