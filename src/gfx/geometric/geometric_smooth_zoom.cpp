#include "gfx/geometric/geometric_smooth_zoom.h"

#include "gfx/frame/pixel.h"
#include "gfx/geometric/geometric_numeric.h"

#include <algorithm>
#include <vector>

namespace zelk::gfx {
namespace {

constexpr int64_t kMaxSquare = 255 * 255;

int64_t channelAt(uint32_t c, int shift) {
    return (c >> shift) & 0xFF;
}

// The scaled rectangle after mirroring, with the destination offsets that lie inside
// the destination frame: columns [k0, k1), rows [r0, r1).
struct Plan {
    int64_t dx, dy, dw, dh, sx, sy, sw, sh;
    int64_t k0, k1, r0, r1;
};

uint32_t packColour(const std::array<uint8_t, 1024>& roots, const int64_t squares[3],
                    int64_t alpha) {
    uint32_t out = static_cast<uint32_t>(std::clamp<int64_t>(alpha, 0, 255)) << 24;
    for (int ch = 0; ch < 3; ++ch) {
        const auto v = static_cast<int32_t>(std::clamp<int64_t>(squares[ch], 0, kMaxSquare));
        out |= static_cast<uint32_t>(sqrt16(roots, v)) << (8 * ch);
    }
    return out;
}

// Enlarging: bilinear interpolation of the squared channels (and of plain alpha).
void interpolate(const Plan& p, Frame& dst, const Frame& src,
                 const std::array<uint8_t, 1024>& roots) {
    // A 32-bit destination repeats the source's edge pixels beyond its edges; an 8-bit
    // one counts neighbours outside the source as 0.
    const bool repeatEdges = dst.depth == 32;
    auto colour = [&](int64_t x, int64_t y) -> uint32_t {
        if (repeatEdges) {
            x = std::clamp<int64_t>(x, 0, src.width - 1);
            y = std::clamp<int64_t>(y, 0, src.height - 1);
        } else if (x < 0 || y < 0 || x >= src.width || y >= src.height) {
            return 0;
        }
        return readColour(src, static_cast<int32_t>(x), static_cast<int32_t>(y));
    };
    auto lerp = [](int64_t a, int64_t b, int64_t f) { return a + (((b - a) * f) >> 8); };
    for (int64_t r = p.r0; r < p.r1; ++r) {
        const int64_t y = p.sy + (p.sh * r) / p.dh, fy = ((p.sh * r) % p.dh) * 256 / p.dh;
        for (int64_t k = p.k0; k < p.k1; ++k) {
            const int64_t x = p.sx + (p.sw * k) / p.dw, fx = ((p.sw * k) % p.dw) * 256 / p.dw;
            const uint32_t c00 = colour(x, y), c10 = colour(x + 1, y);
            const uint32_t c01 = colour(x, y + 1), c11 = colour(x + 1, y + 1);
            int64_t squares[3];
            for (int ch = 0; ch < 3; ++ch) {
                auto sq = [&](uint32_t c) { return channelAt(c, 8 * ch) * channelAt(c, 8 * ch); };
                const int64_t top = lerp(sq(c00), sq(c10), fx);
                const int64_t bottom = lerp(sq(c01), sq(c11), fx);
                squares[ch] = lerp(top, bottom, fy);
            }
            const int64_t top = lerp(c00 >> 24, c10 >> 24, fx);
            const int64_t bottom = lerp(c01 >> 24, c11 >> 24, fx);
            writeRaw(dst, static_cast<int32_t>(p.dx + k), static_cast<int32_t>(p.dy + r),
                     packColour(roots, squares, lerp(top, bottom, fy)));
        }
    }
}

// One source pixel's share of a destination pixel along one axis.
struct Overlap {
    int32_t at;     // source coordinate
    int64_t amount; // overlap in units of 1 / (destination length) pixel
};

// The source pixels that [lo, hi) (in units where a source pixel is `unit` long)
// overlaps, limited to the source [0, sourceLen) counted from origin.
std::vector<Overlap> overlaps(int64_t lo, int64_t hi, int64_t unit, int64_t origin,
                              int64_t sourceLen) {
    std::vector<Overlap> out;
    const int64_t first = std::max(floorDiv(lo, unit), -origin);
    const int64_t last = std::min(floorDiv(hi - 1, unit), sourceLen - 1 - origin);
    for (int64_t i = first; i <= last; ++i)
        out.push_back({static_cast<int32_t>(origin + i),
                       std::min(hi, (i + 1) * unit) - std::max(lo, i * unit)});
    return out;
}

// Shrinking (or equal size) across: each destination pixel averages the squared
// channels (and plain alpha) of the source area it covers.
void areaAverage(const Plan& p, Frame& dst, const Frame& src,
                 const std::array<uint8_t, 1024>& roots) {
    std::vector<std::vector<Overlap>> columns;
    for (int64_t k = p.k0; k < p.k1; ++k)
        columns.push_back(overlaps(k * p.sw, (k + 1) * p.sw, p.dw, p.sx, src.width));
    // A mirrored height covers its rows from the far end; the average is the same
    // area taken the other way round, divided by the height's magnitude.
    const int64_t height = p.sh < 0 ? -p.sh : p.sh;
    for (int64_t r = p.r0; r < p.r1; ++r) {
        const int64_t a = r * p.sh, b = (r + 1) * p.sh;
        const std::vector<Overlap> rows =
            overlaps(std::min(a, b), std::max(a, b), p.dh, p.sy, src.height);
        for (int64_t k = p.k0; k < p.k1; ++k) {
            uint64_t totals[4] = {0, 0, 0, 0};
            for (const Overlap& row : rows) {
                const auto wy = static_cast<uint64_t>(row.amount * 65536 / p.sw);
                uint64_t sums[4] = {0, 0, 0, 0};
                for (const Overlap& col : columns[static_cast<size_t>(k - p.k0)]) {
                    const uint32_t c = readColour(src, col.at, row.at);
                    const auto ox = static_cast<uint64_t>(col.amount);
                    for (int ch = 0; ch < 3; ++ch) {
                        const auto v = static_cast<uint64_t>(channelAt(c, 8 * ch));
                        sums[ch] += ox * v * v;
                    }
                    sums[3] += ox * (c >> 24);
                }
                for (int ch = 0; ch < 4; ++ch)
                    totals[ch] += (wy * sums[ch]) >> 16;
            }
            int64_t squares[3];
            for (int ch = 0; ch < 3; ++ch)
                squares[ch] = static_cast<int64_t>(totals[ch]) / height;
            writeRaw(dst, static_cast<int32_t>(p.dx + k), static_cast<int32_t>(p.dy + r),
                     packColour(roots, squares, static_cast<int64_t>(totals[3]) / height));
        }
    }
}

} // namespace

void smoothZoomCopy(Runtime& rt, Frame& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                    const Frame& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    Plan p{dx, dy, dw, dh, sx, sy, sw, sh, 0, 0, 0, 0};
    if (p.dw < 0) p.sx += p.sw, p.sw = -p.sw, p.dx += p.dw, p.dw = -p.dw;
    if (p.dh < 0) p.sy += p.sh, p.sh = -p.sh, p.dy += p.dh, p.dh = -p.dh;
    p.k0 = std::max<int64_t>(0, -p.dx);
    p.k1 = std::min<int64_t>(p.dw, dst.width - p.dx);
    p.r0 = std::max<int64_t>(0, -p.dy);
    p.r1 = std::min<int64_t>(p.dh, dst.height - p.dy);

    if (p.dw > 0 && p.dh > 0 && dst.drawable() && src.drawable()) {
        const auto& roots = gfxState(rt).sqrtTable;
        if (p.sw < p.dw)
            interpolate(p, dst, src, roots);
        else if (p.sh != 0)
            areaAverage(p, dst, src, roots);
    }
    const int32_t cx = saturate32(p.dx), cy = saturate32(p.dy);
    markFrameChanged(rt, dst, cx, cy);
    markFrameChanged(rt, dst, cornerAt(cx, saturate32(p.dw)), cornerAt(cy, saturate32(p.dh)));
}

} // namespace zelk::gfx
