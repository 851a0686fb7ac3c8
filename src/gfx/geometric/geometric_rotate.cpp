#include "gfx/geometric/geometric_rotate.h"

#include "gfx/copy/pixel_rows.h"
#include "gfx/frame/pixel.h"
#include "gfx/geometric/geometric_numeric.h"
#include "gfx/geometric/geometric_rotate_rows.h"

#include <algorithm>
#include <cmath>

namespace zelk::gfx {
namespace {

constexpr int64_t kOne = 2048; // one pixel in 21.11

// Positions whose magnitude passes this lie far outside any frame; the row loops keep
// to 64-bit arithmetic while both ends of a row stay below it.
constexpr int64_t kFarOut = int64_t(1) << 60;

// Truncating division by one pixel (T in the mapping).
WideInt whole(WideInt v) {
    return v / kOne;
}

// A neighbour of the sample: its colour, 0 outside the source.
uint32_t neighbour(const Frame& src, int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= src.width || y >= src.height) return 0;
    return readColour(src, static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// Bilinear sample with 11-bit weights per channel, for frames that are not both 32-bit.
uint32_t sampleFine(const Frame& src, int64_t X, int64_t Y) {
    const int64_t ix = X >> 11, iy = Y >> 11, qx = X & 0x7FF, qy = Y & 0x7FF;
    const uint32_t p00 = neighbour(src, ix, iy), p10 = neighbour(src, ix + 1, iy);
    const uint32_t p01 = neighbour(src, ix, iy + 1), p11 = neighbour(src, ix + 1, iy + 1);
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        auto c = [shift](uint32_t p) { return static_cast<int64_t>((p >> shift) & 0xFF); };
        const int64_t top = (c(p00) * (kOne - qx) + c(p10) * qx) >> 11;
        const int64_t bottom = (c(p01) * (kOne - qx) + c(p11) * qx) >> 11;
        out |= static_cast<uint32_t>(top + (((bottom - top) * qy) >> 11)) << shift;
    }
    return out;
}

} // namespace

RotationStep rotationStep(float ax, float ay, float bx, float by, int32_t dx, int32_t dy,
                          int32_t dw, int32_t dh, float angle) {
    RotationStep s{};
    s.hx = (static_cast<int64_t>(dx) + dw) * kOne / 2 - int64_t(dx) * kOne;
    s.hy = (static_cast<int64_t>(dy) + dh) * kOne / 2 - int64_t(dy) * kOne;
    // The anchor is formed in double precision, where these sums of scaled singles are
    // exact, as the processor's extended registers hold them.
    const double axf = double(ax) * kOne, ayf = double(ay) * kOne;
    s.x0 = truncToInt((axf + double(bx) * kOne) * 0.5 - axf);
    s.y0 = truncToInt((ayf + double(by) * kOne) * 0.5 - ayf);
    const float turn = -angle;
    const auto sine = static_cast<float>(std::sin(double(turn)));
    const auto cosine = static_cast<float>(std::cos(double(turn)));
    if (dw != 0) s.ks = truncToInt(double(sine) * double(bx) / dw * kOne);
    if (dh != 0) s.kc = truncToInt(double(cosine) * double(by) / dh * kOne);
    return s;
}

uint32_t rotationSample32(const Frame& src, int64_t X, int64_t Y) {
    return rotationSample(RotationSource(src), X, Y);
}

void rotateCopy(Runtime& rt, const Frame& src, float ax, float ay, float bx, float by, Frame& dst,
                int32_t dx, int32_t dy, int32_t dw, int32_t dh, float angle) {
    const bool drawable = usableCoordinates({ax, ay, bx, by}) && std::isfinite(angle) && dw > 0 &&
                          dh > 0 && src.drawable() && dst.drawable();
    if (drawable) {
        const RotationStep s = rotationStep(ax, ay, bx, by, dx, dy, dw, dh, angle);
        const bool both32 = src.depth == 32 && dst.depth == 32;
        const RotationSource source(src);
        const auto row32 = rotationRowFor(rows::rowForm(gfxState(rt)));
        const int64_t j0 = std::max<int64_t>(0, -int64_t(dx));
        const int64_t j1 = std::min<int64_t>(dw, int64_t(dst.width) - dx);
        const int64_t r0 = std::max<int64_t>(0, -int64_t(dy));
        const int64_t r1 = std::min<int64_t>(dh, int64_t(dst.height) - dy);
        for (int64_t r = r0; r < r1 && j0 < j1; ++r) {
            // X grows by kc and Y by ks per column.
            const WideInt rowX = s.x0 - whole(WideInt(kOne) * s.ks * r - WideInt(s.ks) * s.hy) -
                                 whole(WideInt(s.kc) * s.hx);
            const WideInt rowY = s.y0 + whole(WideInt(kOne) * s.kc * r - WideInt(s.kc) * s.hy) -
                                 whole(WideInt(s.ks) * s.hx);
            const WideInt firstX = rowX + WideInt(s.kc) * j0,
                          lastX = rowX + WideInt(s.kc) * (j1 - 1);
            const WideInt firstY = rowY + WideInt(s.ks) * j0,
                          lastY = rowY + WideInt(s.ks) * (j1 - 1);
            auto near = [](WideInt v) { return v > -kFarOut && v < kFarOut; };
            const auto ty = static_cast<int32_t>(dy + r);
            if (near(firstX) && near(lastX) && near(firstY) && near(lastY)) {
                // Both ends (and so every position between them) fit in 64 bits.
                int64_t X = static_cast<int64_t>(firstX), Y = static_cast<int64_t>(firstY);
                if (both32) {
                    row32(dst.row32(ty) + (dx + j0), source, X, Y, s.kc, s.ks, j1 - j0);
                } else {
                    for (int64_t j = j0; j < j1; ++j, X += s.kc, Y += s.ks)
                        plotPixel(dst, static_cast<int32_t>(dx + j), ty, sampleFine(src, X, Y));
                }
            } else {
                for (int64_t j = j0; j < j1; ++j) {
                    const int64_t X = saturate64(firstX + WideInt(s.kc) * (j - j0));
                    const int64_t Y = saturate64(firstY + WideInt(s.ks) * (j - j0));
                    const auto tx = static_cast<int32_t>(dx + j);
                    if (both32)
                        dst.row32(ty)[tx] = rotationSample(source, X, Y);
                    else
                        plotPixel(dst, tx, ty, sampleFine(src, X, Y));
                }
            }
        }
    }
    markFrameChanged(rt, dst, dx, dy);
    markFrameChanged(rt, dst, cornerAt(dx, dw), cornerAt(dy, dh));
}

} // namespace zelk::gfx
