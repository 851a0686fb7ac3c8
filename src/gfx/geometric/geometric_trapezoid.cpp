#include "gfx/geometric/geometric_trapezoid.h"

#include "gfx/frame/pixel.h"
#include "gfx/geometric/geometric_numeric.h"

#include <algorithm>

namespace zelk::gfx {
namespace {

constexpr int64_t kOne = 65536; // one pixel in 16.16

struct SourceRect {
    int64_t x1, y1, x2, y2;
};

bool insideSource(const Frame& src, WideInt x, WideInt y) {
    return x >= 0 && y >= 0 && x < src.width && y < src.height;
}

// The first stored byte of a source pixel: an 8-bit index, the blue byte of a 24- or
// 32-bit pixel, or the whole 16-bit value of a 16-bit pixel.
uint32_t firstByte(const Frame& src, int32_t x, int32_t y) {
    const uint8_t* p = src.row(y) + static_cast<int64_t>(x) * (src.depth / 8);
    switch (src.depth) {
    case 8:
    case 24:
    case 32:
        return p[0];
    case 16:
        return static_cast<uint32_t>(p[0] | (p[1] << 8));
    default:
        return 0;
    }
}

// Rectangle onto a quadrilateral whose top and bottom sides are horizontal: each row is
// a straight span over one source row.
void horizontalForm(const Frame& src, const SourceRect& s, Frame& dst, const Quad& q) {
    int64_t first, last;
    if (q.y3 > q.y1) {
        first = ceilToInt(q.y1), last = floorToInt(q.y3);
    } else { // the bottom side above the top: the picture comes out upside down
        first = floorToInt(q.y1), last = ceilToInt(q.y3);
    }
    if (first == last) return; // no height
    const int64_t rowFrom = std::max<int64_t>(std::min(first, last), 0);
    const int64_t rowTo = std::min<int64_t>(std::max(first, last), dst.height - 1);
    for (int64_t y = rowFrom; y <= rowTo; ++y) {
        const double t = static_cast<double>(y - first) / static_cast<double>(last - first);
        const int64_t a = ceilToInt(q.x1 + (double(q.x3) - q.x1) * t);
        const int64_t b = floorToInt(q.x2 + (double(q.x4) - q.x2) * t);
        const WideInt row = s.y1 + WideInt(y - first) * (s.y2 - s.y1) / (last - first);
        const int64_t from = std::max<int64_t>(a, 0), to = std::min<int64_t>(b, dst.width - 1);
        if (from > to) continue;
        // A span of one pixel (b = a) reads the left end of the source row.
        WideInt column = 0, step = 0;
        if (b != a) {
            column = WideInt(from - a) * (s.x2 - s.x1) / (b - a) * kOne;
            step = WideInt(s.x2 - s.x1) * kOne / (b - a);
        }
        for (int64_t x = from; x <= to; ++x, column += step) {
            const WideInt fx = s.x1 + column / kOne;
            const uint32_t c =
                insideSource(src, fx, row)
                    ? readColour(src, static_cast<int32_t>(fx), static_cast<int32_t>(row))
                    : 0;
            writeRaw(dst, static_cast<int32_t>(x), static_cast<int32_t>(y), c);
        }
    }
}

// Rectangle onto a quadrilateral whose left and right sides are vertical: the source row
// offset follows a parabola along each span, flat at the side where the top is higher.
void verticalForm(const Frame& src, const SourceRect& s, Frame& dst, const Quad& q) {
    const int64_t K = ceilToInt(q.x1), J = floorToInt(q.x2), W = J - K;
    if (W <= 0) return; // no columns between the sides
    const int64_t qw = kOne / W;
    const WideInt cs = WideInt(s.x2 - s.x1) * qw;
    const WideInt R = truncToInt(double(q.y1) * kOne);
    const WideInt U = R + WideInt(W) * truncToInt(double(qw) * (double(q.y2) - q.y1));
    const WideInt V = truncToInt(double(q.y3) * kOne);
    const WideInt LH = V - R;
    const WideInt RH = V + WideInt(W) * truncToInt(double(qw) * (double(q.y4) - q.y3)) - U;
    if (LH == 0 || RH == 0) return; // a side without height
    const WideInt W2 = WideInt(W) * W;
    const int64_t sourceHeight = s.y2 - s.y1;

    const int64_t rowFrom = std::max<int64_t>(ceilToInt(std::min(q.y1, q.y2)), 0);
    const int64_t rowTo =
        std::min<int64_t>(std::max(floorToInt(q.y3), floorToInt(q.y4)), dst.height - 1);
    const bool both32 = src.depth == 32 && dst.depth == 32;
    for (int64_t y = rowFrom; y <= rowTo; ++y) {
        const double fy = static_cast<double>(y);
        int64_t left = K, right = J;
        if (q.y1 != q.y2) {
            const int64_t xt =
                truncToInt(q.x1 + (fy - q.y1) * (double(q.x2) - q.x1) / (double(q.y2) - q.y1));
            if (y < truncToInt(q.y1))
                left = xt;
            else if (y < truncToInt(q.y2))
                right = xt;
        }
        if (q.y3 != q.y4) {
            const int64_t xb =
                truncToInt(q.x3 + (fy - q.y3) * (double(q.x4) - q.x3) / (double(q.y4) - q.y3));
            if (y > truncToInt(q.y3))
                left = xb;
            else if (y > truncToInt(q.y4))
                right = xb;
        }
        left = std::max<int64_t>(left, 0);
        right = std::min<int64_t>(right, dst.width - 1);
        if (left > right) continue;

        const WideInt Y = WideInt(y) * kOne;
        const WideInt L = (Y - R) * sourceHeight / LH;
        const WideInt Rr = (Y - U) * sourceHeight / RH;
        const WideInt c2 = (Rr - L) * kOne / W2;
        // Rows whose offsets run this far lie outside any source; skipping them keeps
        // the parabola's sums inside 128 bits.
        constexpr WideInt kFar = WideInt(1) << 60;
        auto far = [&](WideInt v) { return v > kFar || v < -kFar; };
        if (far(L) || far(Rr) || far(c2)) continue;

        WideInt sRow, diff, k;
        const bool leftHigher = q.y1 < q.y2;
        if (leftHigher) {
            k = left - K;
            sRow = L * kOne + k * k * c2;
        } else {
            k = left - J;
            sRow = Rr * kOne - k * k * c2;
        }
        diff = 2 * k * c2;
        WideInt column = WideInt(left - K) * cs;
        for (int64_t x = left; x <= right; ++x) {
            const WideInt fx = s.x1 + column / kOne, fyS = s.y1 + sRow / kOne;
            uint32_t v = 0;
            if (insideSource(src, fx, fyS)) {
                const auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fyS);
                v = both32 ? src.row32(iy)[ix] : firstByte(src, ix, iy);
            }
            writeRaw(dst, static_cast<int32_t>(x), static_cast<int32_t>(y), v);
            if (leftHigher)
                sRow += diff;
            else
                sRow -= diff;
            diff += 2 * c2;
            column += cs;
        }
    }
}

} // namespace

void trapezoidCopy(Runtime& rt, const Frame& src, int32_t sx1, int32_t sy1, int32_t sx2,
                   int32_t sy2, Frame& dst, const Quad& q) {
    const bool usable = usableCoordinates({q.x1, q.y1, q.x2, q.y2, q.x3, q.y3, q.x4, q.y4});
    if (usable && dst.drawable()) {
        const SourceRect s{sx1, sy1, sx2, sy2};
        if (q.y1 == q.y2 && q.y3 == q.y4)
            horizontalForm(src, s, dst, q);
        else if (q.x1 == q.x3 && q.x2 == q.x4)
            verticalForm(src, s, dst, q);
    }
    for (auto [x, y] : {std::pair{q.x1, q.y1}, std::pair{q.x2, q.y2}, std::pair{q.x3, q.y3},
                        std::pair{q.x4, q.y4}})
        markFrameChanged(rt, dst, saturate32(truncToInt(x)), saturate32(truncToInt(y)));
}

} // namespace zelk::gfx
