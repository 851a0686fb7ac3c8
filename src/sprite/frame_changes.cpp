/*
 * Maps a changed frame point to a screen point for each listed sprite that shows that frame and
 * adds it to the dirty rectangle; also counts sprite slots for framesize.
 */
#include "sprite/frame_changes.h"

#include "gfx/gfx_state.h"
#include "sprite/display_list.h"
#include "sprite/sprite_area.h"

#include <algorithm>

namespace zelk::sprite {

void frameChanged(Runtime& rt, const gfx::Frame& frame, int32_t x, int32_t y) {
    ScreenState* screen = screenState(rt);
    // No screen, or the change is to the screen image itself: nothing is marked.
    if (!screen || &frame == &screen->image) return;
    auto& st = spriteState(rt);
    walkDisplayList(rt, *screen, [&](const Sprite& s) {
        if (gfx::frameAt(rt, s.frameSlot) != &frame) return;
        const Point p = placedPosition(st, s);
        if (s.sourceWidth <= 0 || s.sourceHeight <= 0) {
            // No source pixel maps to the screen: the whole sprite counts as changed.
            addUnrotatedArea(st, s);
            return;
        }
        // The point is clamped into the sprite's source rectangle, then scaled to the drawn size;
        // e.g. a 64-wide source shown 128 wide maps x = 10 to 20 past the placed x. A point
        // outside the source still marks the nearest edge.
        const int64_t px = std::clamp<int64_t>(int64_t(x) - s.sourceX, 0, s.sourceWidth - 1);
        const int64_t py = std::clamp<int64_t>(int64_t(y) - s.sourceY, 0, s.sourceHeight - 1);
        st.dirty.add(
            gfx::wrapAdd(p.x, static_cast<int32_t>(int64_t(s.width) * px / s.sourceWidth)),
            gfx::wrapAdd(p.y, static_cast<int32_t>(int64_t(s.height) * py / s.sourceHeight)));
    });
}

bool spriteCounts(Runtime& rt, std::array<int32_t, 3>& counts) {
    ScreenState* screen = screenState(rt);
    if (!screen) return false;
    // The first count covers every slot, whether in use or not.
    counts = {static_cast<int32_t>(screen->sprites.size()), 0, 0};
    for (const Sprite& s : screen->sprites) {
        if (!s.inUse) continue;
        ++counts[1];
        if (gfx::frameAt(rt, s.frameSlot)) ++counts[2];
    }
    return true;
}

} // namespace zelk::sprite
