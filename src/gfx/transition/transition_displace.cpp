/*
 * Implements the displacement copy. A per-strength table turns each map byte into a source offset.
 * Each destination pixel then takes the source colour at its own position plus that offset. The
 * table is built once per call, before the pixel loop.
 */
#include "gfx/transition/transition_displace.h"

#include "gfx/frame/pixel.h"
#include "gfx/transition/transition_area.h"

#include <algorithm>

namespace zelk::gfx {

Displacement displacementTable(int32_t strength) {
    Displacement t;
    // Worked: strength 16 and byte 0x3A give 2 across (nibble 10) and -5 down (nibble 3). Division
    // truncates toward zero, so strength 5 with nibble 7 gives 0.
    for (int v = 0; v < 256; ++v) {
        // Formed in 64 bits and kept in range: any strength gives a defined shift.
        const int64_t across = (static_cast<int64_t>(strength) * ((v & 15) - 8)) / 16;
        const int64_t down = (static_cast<int64_t>(strength) * ((v >> 4) - 8)) / 16;
        t.dx[static_cast<size_t>(v)] =
            static_cast<int32_t>(std::clamp<int64_t>(across, INT32_MIN, INT32_MAX));
        t.dy[static_cast<size_t>(v)] =
            static_cast<int32_t>(std::clamp<int64_t>(down, INT32_MIN, INT32_MAX));
    }
    return t;
}

void displaceCopy(Runtime& rt, Frame& src, int32_t sx, int32_t sy, const Frame& map, int32_t mx,
                  int32_t my, Frame& dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                  int32_t strength) {
    FrameOrigin d{&dst, dx, dy}, s{&src, sx, sy}, m{&map, mx, my};
    clipToFrames({&d, &s, &m}, w, h);
    // An undrawable map or an empty clip draws nothing, but both change notifications below are
    // still sent.
    if (map.drawable() && w > 0 && h > 0) {
        const Displacement shift = displacementTable(strength);
        for (int32_t i = 0; i < h; ++i) {
            for (int32_t j = 0; j < w; ++j) {
                const uint8_t v = ruleByte(map, m.x + j, m.y + i);
                if (v == 0) continue;
                const int64_t fx = static_cast<int64_t>(s.x) + j + shift.dx[v];
                // Formed in 64 bits and tested against the whole source, because the shift can
                // leave the clipped area.
                const int64_t fy = static_cast<int64_t>(s.y) + i + shift.dy[v];
                const bool inside = fx >= 0 && fy >= 0 && fx < src.width && fy < src.height;
                const uint32_t c =
                    inside ? readColour(src, static_cast<int32_t>(fx), static_cast<int32_t>(fy))
                           : 0;
                writeRaw(dst, d.x + j, d.y + i, c);
            }
        }
    }
    markFrameChanged(rt, dst, d.x, d.y);
    markFrameChanged(rt, dst, cornerOf(d.x, w), cornerOf(d.y, h));
}

} // namespace zelk::gfx
