/*
 * Implements the per-pixel divide, additive and hard-light blends. Each one clips its rectangle
 * with clipToFrames and reads its inputs through readColour. It then computes blue, green and red
 * separately with channel and toByte, and stores the result with writeRaw. Only divideBlend sends
 * change notifications.
 */
#include "gfx/transition/transition_blend_modes.h"

#include "gfx/frame/pixel.h"
#include "gfx/transition/transition_area.h"

#include <algorithm>
#include <array>

namespace zelk::gfx {
namespace {

// r[i] = 0x10000 / i (r[0] = 0x10000): the reciprocals of the divide blend.
constexpr std::array<uint32_t, 257> kReciprocals = [] {
    // In divideBlend's layered path the index k = 256 - channel * alpha / 255 stays within 1-256,
    // so entry 0 is not read there.
    std::array<uint32_t, 257> r{};
    r[0] = 0x10000;
    for (uint32_t i = 1; i <= 256; ++i)
        r[i] = 0x10000 / i;
    return r;
}();

uint32_t channel(uint32_t c, int shift) {
    return (c >> shift) & 0xFF;
}

// Keeps a computed channel inside a byte.  Opacities outside 0-255 (scripts may pass
// any integer) and the hard-light value -1 would otherwise spill into the neighbouring
// channels.
uint32_t toByte(int64_t v) {
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255));
}

// Per pixel of a rectangle shared by a destination and one source.
template <typename Pixel>
void forEachPixel(Frame& dst, int32_t dx, int32_t dy, const Frame& src, int32_t sx, int32_t sy,
                  int32_t w, int32_t h, Pixel pixel) {
    FrameOrigin d{&dst, dx, dy}, s{&src, sx, sy};
    clipToFrames({&d, &s}, w, h);
    // The callback receives destination then source coordinates, both already moved by the
    // clipping.
    for (int32_t i = 0; i < h; ++i)
        for (int32_t j = 0; j < w; ++j)
            pixel(d.x + j, d.y + i, s.x + j, s.y + i);
}

} // namespace

void divideBlend(Runtime& rt, Frame& src1, int32_t x1, int32_t y1, Frame& src2, int32_t x2,
                 int32_t y2, Frame& dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                 int32_t opacity) {
    FrameOrigin d{&dst, dx, dy}, b{&src1, x1, y1}, l{&src2, x2, y2};
    clipToFrames({&b, &l, &d}, w, h);
    // The layered path needs all three frames 32-bit and src2 to carry alpha. It mixes the
    // quotient with the old destination by opacity / 255 and always stores alpha 0xFF.
    const bool layered = src1.depth == 32 && src2.depth == 32 && dst.depth == 32 && src2.hasAlpha;
    const int64_t op = opacity;
    for (int32_t i = 0; i < h; ++i) {
        for (int32_t j = 0; j < w; ++j) {
            const uint32_t X = readColour(src1, b.x + j, b.y + i);
            const uint32_t Y = readColour(src2, l.x + j, l.y + i);
            const uint32_t ya = Y >> 24;
            uint32_t out;
            if (layered) {
                const uint32_t D = dst.row32(d.y + i)[d.x + j];
                out = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    // Worked: X channel 128, Y channel 128, alpha 255 gives k = 128 and reciprocal
                    // 512, so q = (32768 * 512) >> 16 = 256. With opacity 255, mixed = 256, which
                    // is clamped to 255.
                    const uint32_t k = 256 - channel(Y, shift) * ya / 255;
                    const uint64_t q =
                        (static_cast<uint64_t>(channel(X, shift) << 8) * kReciprocals[k]) >> 16;
                    const int64_t mixed = (op * static_cast<int64_t>(q) +
                                           static_cast<int64_t>(channel(D, shift)) * (255 - op)) /
                                          255;
                    out |= toByte(mixed) << shift;
                }
            } else {
                out = static_cast<uint32_t>(opacity) << 24;
                for (int shift = 0; shift < 24; shift += 8) {
                    // channel * alpha is at most 65025, so the divisor stays at least 511 and
                    // never reaches zero. A Y channel of 0 gives divisor 0x10000, which returns
                    // the X channel unchanged.
                    const uint32_t divisor = 0x10000 - channel(Y, shift) * ya;
                    const uint32_t v = channel(X, shift) * 0x10000u / divisor;
                    // Capping at 255 before the add keeps each channel from carrying into the
                    // next. The top byte already holds the low byte of opacity.
                    out += std::min<uint32_t>(v, 255) << shift;
                }
            }
            writeRaw(dst, d.x + j, d.y + i, out);
        }
    }
    // Reports the clipped top-left and the corner just past the bottom-right, both formed with
    // wrapping arithmetic.
    markFrameChanged(rt, dst, d.x, d.y);
    markFrameChanged(rt, dst, cornerOf(d.x, w), cornerOf(d.y, h));
}

void addBlend(Frame& dst, int32_t dx, int32_t dy, const Frame& src, int32_t sx, int32_t sy,
              int32_t w, int32_t h, int32_t opacity) {
    const bool both32 = src.depth == 32 && dst.depth == 32;
    const int64_t op = opacity;
    forEachPixel(dst, dx, dy, src, sx, sy, w, h,
                 [&](int32_t tx, int32_t ty, int32_t fx, int32_t fy) {
                     const uint32_t c = readColour(src, fx, fy), d = readColour(dst, tx, ty);
                     uint32_t out = 0xFF000000u;
                     for (int shift = 0; shift < 24; shift += 8) {
                         const int64_t cc = channel(c, shift), dc = channel(d, shift);
                         int64_t v;
                         // With source alpha, the source channel is first scaled by its alpha,
                         // added to the destination, and the sum mixed with the old destination by
                         // opacity / 255. Without alpha, opacity counts in 256ths: d 200, s 100,
                         // opacity 128 gives 200 + 50 = 250. Other depth pairs add with saturation
                         // at 255 before mixing.
                         if (both32 && src.hasAlpha)
                             v = (op * (cc * (c >> 24) / 255 + dc) + dc * (255 - op)) / 255;
                         else if (both32)
                             v = dc + ((cc * op) >> 8);
                         else
                             v = (std::min<int64_t>(255, dc + cc) * op + dc * (255 - op)) / 255;
                         // Output alpha is always 0xFF here.
                         out |= toByte(v) << shift;
                     }
                     writeRaw(dst, tx, ty, out);
                 });
}

int32_t hardLightChannel(int32_t s, int32_t a, int32_t b) {
    // f is negative exactly when the source channel is below 128 and the alpha is positive. That
    // branch scales b by about 2s / 255: s 64, a 255, b 200 gives 99.
    const int32_t f = a * (s - 128);
    const int32_t g = b * (f + 32640);
    if (f < 0) return (2 * g) >> 16;
    // The upper branch screens. For s 255, a 255, b 200: f = 32385, g = 13005000, and (2 * 32785 +
    // 65280) / 256 - 256 = 255.
    return ((2 * (f + 256 * b - g / 256) + 65280) / 256) - 256;
}

void hardLightBlend(Frame& dst, int32_t dx, int32_t dy, const Frame& src, int32_t sx, int32_t sy,
                    int32_t w, int32_t h, int32_t opacity) {
    const bool layered = src.depth == 32 && dst.depth == 32 && src.hasAlpha;
    const int64_t op = opacity;
    forEachPixel(
        dst, dx, dy, src, sx, sy, w, h, [&](int32_t tx, int32_t ty, int32_t fx, int32_t fy) {
            const uint32_t c = readColour(src, fx, fy), d = readColour(dst, tx, ty);
            const auto a = static_cast<int32_t>(c >> 24);
            // Without layering, the low byte of opacity becomes the alpha and the clamped
            // hard-light value is stored as it is. With layering, the pixel is opaque and hv is
            // mixed with the destination by opacity / 255.
            uint32_t out = layered ? 0xFF000000u : static_cast<uint32_t>(opacity) << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const auto b = static_cast<int32_t>(channel(d, shift));
                const int64_t hv = hardLightChannel(static_cast<int32_t>(channel(c, shift)), a, b);
                out |= toByte(layered ? (hv * op + b * (255 - op)) / 255 : hv) << shift;
            }
            writeRaw(dst, tx, ty, out);
        });
}

} // namespace zelk::gfx
