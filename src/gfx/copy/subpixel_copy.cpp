#include "gfx/copy/copy_ops.h"
#include "gfx/frame/pixel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zelk::gfx {
namespace {

// Truncates a table value toward zero, kept to 0-255 so that odd gammas (0, negative,
// not a number) can never index outside the tables.
int32_t tableEntry(double v) {
    if (!(v > 0)) return 0;
    return v >= 255 ? 255 : static_cast<int32_t>(v);
}

// 255 * (i / 255)^gamma, with the base and the power rounded to single precision.
double gammaLevel(int i, float gamma) {
    float base = static_cast<float>(i) / 255.0f;
    float power =
        static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(gamma)));
    return 255.0 * power;
}

// Brings a position given as a real into a range where the integer arithmetic of the
// clipping cannot overflow (anything that far out shows nothing anyway).
double saneReal(float v) {
    if (std::isnan(v)) return 0;
    return std::clamp(static_cast<double>(v), -4e9, 4e9);
}

} // namespace

void subpixelCopy(Runtime& rt, Frame& src, float sxReal, float syReal, Frame& dst, int32_t dx,
                  int32_t dy, int32_t w, int32_t h, float gamma) {
    const double sxd = saneReal(sxReal), syd = saneReal(syReal);
    const double ixd = std::floor(sxd), iyd = std::floor(syd);
    const double fx = sxd - ixd, fy = syd - iyd;
    if (fx == 0 && fy == 0) {
        auto toInt = [](double v) {
            return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
        };
        copyRect(rt, src, toInt(ixd), toInt(iyd), dst, dx, dy, w, h);
        return;
    }

    int64_t ix = static_cast<int64_t>(ixd), iy = static_cast<int64_t>(iyd);
    int64_t cdx = dx, cdy = dy, cw = w, ch = h;
    if (cdx < 0) ix -= cdx, cw += cdx, cdx = 0;
    if (cdy < 0) iy -= cdy, ch += cdy, cdy = 0;
    if (ix < 0) cdx -= ix, cw += ix, ix = 0;
    if (iy < 0) cdy -= iy, ch += iy, iy = 0;
    // The right and lower neighbours must lie inside the source too.  The bound is
    // taken from the clipped origin, which for a non-negative destination position is
    // the same as width - ceil(sx); with a negative one it still keeps every read inside.
    const int64_t needX = fx > 0 ? 1 : 0, needY = fy > 0 ? 1 : 0;
    cw = std::min({cw, dst.width - cdx, src.width - ix - needX});
    ch = std::min({ch, dst.height - cdy, src.height - iy - needY});

    if (cw > 0 && ch > 0 && dst.depth == 32 && src.depth == 32) {
        std::array<int32_t, 256> out{}, w00{}, w10{}, w01{}, w11{};
        for (int i = 0; i < 256; ++i) {
            out[i] = tableEntry(255.0 * std::pow(i / 255.0, 1.0 / static_cast<double>(gamma)));
            double p = gammaLevel(i, gamma);
            w00[i] = tableEntry(p * (1 - fx) * (1 - fy));
            w10[i] = tableEntry(p * fx * (1 - fy));
            w01[i] = tableEntry(p * (1 - fx) * fy);
            w11[i] = tableEntry(p * fx * fy);
        }
        for (int64_t r = 0; r < ch; ++r) {
            const uint32_t* top = src.row32(static_cast<int32_t>(iy + r)) + ix;
            const uint32_t* below = needY ? src.row32(static_cast<int32_t>(iy + r + 1)) + ix : top;
            uint32_t* d = dst.row32(static_cast<int32_t>(cdy + r)) + cdx;
            for (int64_t j = 0; j < cw; ++j) {
                uint32_t pixel = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    auto c = [shift](uint32_t v) { return (v >> shift) & 0xFF; };
                    int32_t sum = w00[c(top[j])];
                    if (needX) sum += w10[c(top[j + 1])];
                    if (needY) sum += w01[c(below[j])];
                    if (needX && needY) sum += w11[c(below[j + 1])];
                    pixel |= static_cast<uint32_t>(out[std::min(sum, 255)]) << shift;
                }
                d[j] = pixel;
            }
        }
    }
    markFrameChanged(rt, dst, static_cast<int32_t>(std::clamp<int64_t>(cdx, INT32_MIN, INT32_MAX)),
                     static_cast<int32_t>(std::clamp<int64_t>(cdy, INT32_MIN, INT32_MAX)));
    markFrameChanged(rt, dst,
                     static_cast<int32_t>(std::clamp<int64_t>(cdx + cw, INT32_MIN, INT32_MAX)),
                     static_cast<int32_t>(std::clamp<int64_t>(cdy + ch, INT32_MIN, INT32_MAX)));
}

} // namespace zelk::gfx
