#include "gfx/copy/copy_ops.h"

#include <algorithm>

namespace zelk::gfx {

void clipCopy(const Frame& src, const Frame& dst, CopyArea& a) {
    // The arithmetic is done in 64 bits and the results brought back into range, so
    // that far-off origins cannot wrap around into the frames.
    int64_t sx = a.sx, sy = a.sy, dx = a.dx, dy = a.dy, w = a.w, h = a.h;
    if (dx < 0) sx -= dx, w += dx, dx = 0;
    if (dy < 0) sy -= dy, h += dy, dy = 0;
    if (sx < 0) dx -= sx, w += sx, sx = 0;
    if (sy < 0) dy -= sy, h += sy, sy = 0;
    w = std::min(w, dst.width - dx);
    w = std::min(w, src.width - sx);
    h = std::min(h, dst.height - dy);
    h = std::min(h, src.height - sy);
    auto narrow = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    a = {narrow(sx), narrow(sy), narrow(dx), narrow(dy), narrow(w), narrow(h)};
}

} // namespace zelk::gfx
