// sphit: which sprite shows a point of the screen.

#include "gfx/frame/pixel.h"
#include "gfx/gfx_state.h"
#include "sprite/sprite_area.h"
#include "sprite/sprite_checks.h"
#include "sprite/sprite_commands.h"
#include "vm/interpreter.h"

namespace zelk::sprite {
namespace {

// The sprite's priority when it shows a visible pixel at screen point (px, py), else
// -1.  Angle, wrapping and blend type play no part.
int32_t spriteTest(Runtime& rt, const Sprite& s, int32_t px, int32_t py) {
    if (!s.inUse) return -1;
    const Point off = placementOffset(spriteState(rt), s.attributes);
    const int64_t X = int64_t(px) - off.x, Y = int64_t(py) - off.y;
    if (X < s.x || X >= int64_t(s.x) + s.width || Y < s.y || Y >= int64_t(s.y) + s.height)
        return -1;
    const gfx::Frame* f = gfx::frameAt(rt, s.frameSlot);
    if (!f) return -1;
    // Inside the rectangle, so width and height are positive.
    const int64_t fx = s.sourceX + (X - s.x) * s.sourceWidth / s.width;
    const int64_t fy = s.sourceY + (Y - s.y) * s.sourceHeight / s.height;
    const bool inside = fx >= 0 && fy >= 0 && fx < f->width && fy < f->height;
    // A point outside the frame reads as -1, which counts as an opaque pixel.
    const int32_t pixel =
        inside ? gfx::readPixel(*f, static_cast<int32_t>(fx), static_cast<int32_t>(fy)) : -1;
    if (f->depth == 32 && f->hasAlpha && (static_cast<uint32_t>(pixel) >> 24) == 0) return -1;
    return s.priority;
}

void cmdSphit(Runtime& rt, ScriptTask& task) {
    const int32_t y = ngetint(rt, task);
    const int32_t x = ngetint(rt, task);
    const int32_t number = ngetint(rt, task);
    if (rt.fatalRaised) return;
    ScreenState* screen = requireScreen(rt, task, "sphit");
    if (!screen) return;
    int32_t result = -1;
    if (number >= 0) {
        if (static_cast<size_t>(number) < screen->sprites.size())
            result = spriteTest(rt, screen->sprites[static_cast<size_t>(number)], x, y);
    } else {
        int32_t best = -1;
        for (size_t i = 0; i < screen->sprites.size(); ++i) {
            const int32_t v = spriteTest(rt, screen->sprites[i], x, y);
            if (v > best) {
                best = v;
                result = static_cast<int32_t>(i);
            }
        }
    }
    pushInt(rt, task, result);
}

} // namespace

void registerHitCommand(CommandTable& table) {
    table.set(static_cast<int32_t>(Cmd::c_sphit), cmdSphit);
}

} // namespace zelk::sprite
