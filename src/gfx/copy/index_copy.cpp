#include "gfx/copy/copy_ops.h"
#include "gfx/frame/pixel.h"

#include <algorithm>

namespace zelk::gfx {

void indexCopy(Runtime& rt, Frame& src, int32_t sx, int32_t sy, Frame& dst, int32_t dx, int32_t dy,
               int32_t w, int32_t h, const std::array<uint32_t, 256>& table) {
    // The source is read as bytes whatever its depth: byte x of image row y.
    auto sourceByte = [&](int64_t x, int64_t y, uint8_t& n) {
        if (!src.drawable() || x < 0 || y < 0 || x >= src.width || y >= src.height) return false;
        n = src.row(static_cast<int32_t>(y))[x];
        return true;
    };
    // Only the part of the block that lies on the destination is walked.
    const int64_t j0 = std::max<int64_t>(0, -int64_t(dx));
    const int64_t j1 = std::min<int64_t>(w, int64_t(dst.width) - dx);
    const int64_t i0 = std::max<int64_t>(0, -int64_t(dy));
    const int64_t i1 = std::min<int64_t>(h, int64_t(dst.height) - dy);
    for (int64_t i = i0; i < i1; ++i)
        for (int64_t j = j0; j < j1; ++j) {
            int64_t x = int64_t(dx) + j, y = int64_t(dy) + i;
            uint8_t n;
            if (!sourceByte(int64_t(sx) + j, int64_t(sy) + i, n)) continue;
            uint32_t v = table[n];
            auto px = static_cast<int32_t>(x), py = static_cast<int32_t>(y);
            if (dst.depth == 8) {
                dst.row(py)[px] = static_cast<uint8_t>(v);
            } else if (dst.depth == 32) {
                if (v == 0) {
                    dst.row32(py)[px] = 0;
                } else if (v <= 0xFFFFFF) {
                    // A pattern frame, sampled at the position inside the block.
                    const Frame* pattern = frameAt(rt, static_cast<int32_t>(v));
                    if (pattern)
                        dst.row32(py)[px] = static_cast<uint32_t>(
                            readPixel(*pattern, static_cast<int32_t>(j), static_cast<int32_t>(i)));
                } else {
                    dst.row32(py)[px] = v;
                }
            }
        }
    markFrameChanged(rt, dst, dx, dy);
    markFrameChanged(rt, dst, wrapAdd(dx, w), wrapAdd(dy, h));
}

} // namespace zelk::gfx
