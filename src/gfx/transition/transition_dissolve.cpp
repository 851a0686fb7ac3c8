/*
 * Implements the threshold dissolves. Each pixel of the clipped rectangle gets a threshold from
 * the shuffle table through dissolveThreshold, and only pixels whose threshold lies in [lo, hi)
 * are written. Both functions read the table from the gfx state, so attachGfx must have run. Both
 * report the clipped rectangle's corners.
 */
#include "gfx/transition/transition_dissolve.h"

#include "gfx/copy/copy_ops.h"
#include "gfx/frame/pixel.h"
#include "gfx/transition/transition_area.h"

namespace zelk::gfx {
namespace {

bool inRange(int32_t t, int32_t lo, int32_t hi) {
    // Half-open, so hi ≤ lo selects no pixel at all.
    return lo <= t && t < hi;
}

} // namespace

void dissolveFill(Runtime& rt, Frame& frame, int32_t x, int32_t y, int32_t w, int32_t h,
                  uint32_t colour, int32_t lo, int32_t hi) {
    const auto& shuffle = gfxState(rt).shuffleTable;
    FrameOrigin at{&frame, x, y};
    clipToFrames({&at}, w, h);
    if (frame.drawable()) {
        // i and j count from the clipped corner, so the tile pattern is anchored there. Cutting
        // off the rectangle's left or top changes which pixel gets which threshold.
        for (int32_t i = 0; i < h; ++i)
            for (int32_t j = 0; j < w; ++j)
                if (inRange(dissolveThreshold(shuffle, i, j), lo, hi))
                    writeRaw(frame, at.x + j, at.y + i, colour);
    }
    markFrameChanged(rt, frame, at.x, at.y);
    markFrameChanged(rt, frame, cornerOf(at.x, w), cornerOf(at.y, h));
}

void dissolveCopy(Runtime& rt, Frame& src, int32_t sx, int32_t sy, Frame& dst, int32_t dx,
                  int32_t dy, int32_t w, int32_t h, int32_t lo, int32_t hi) {
    const auto& shuffle = gfxState(rt).shuffleTable;
    CopyArea a{sx, sy, dx, dy, w, h};
    clipCopy(src, dst, a);
    // a holds the area after clipCopy, and the thresholds count from its clipped corner in the
    // same way.
    for (int32_t i = 0; i < a.h; ++i) {
        for (int32_t j = 0; j < a.w; ++j) {
            if (!inRange(dissolveThreshold(shuffle, i, j), lo, hi)) continue;
            const int32_t fx = a.sx + j, fy = a.sy + i, tx = a.dx + j, ty = a.dy + i;
            if (src.depth == 8 && dst.depth == 8) {
                const uint8_t v = src.row(fy)[fx];
                if (v != 255) dst.row(ty)[tx] = v;
            } else if (src.depth == 32 && dst.depth == 32) {
                dst.row32(ty)[tx] = src.row32(fy)[fx];
            } else {
                // Between depths only the low byte travels, as a plain value.
                const uint32_t v = readColour(src, fx, fy) & 0xFF;
                if (v != 255) writeRaw(dst, tx, ty, v);
            }
        }
    }
    // Sent even when the clipped area is empty or no threshold fell in range.
    markFrameChanged(rt, dst, a.dx, a.dy);
    markFrameChanged(rt, dst, cornerOf(a.dx, a.w), cornerOf(a.dy, a.h));
}

} // namespace zelk::gfx
