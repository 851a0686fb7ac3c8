/*
 * Implements the basic drawing operations on a frame: single points, raw and blended rectangle
 * fills, lines, and the bounding box of non-zero pixels. The rectangle operations share
 * clipToFrame, which clips in 64 bits. Every pixel write goes through plotPixel or a row pointer
 * inside the clipped area, so nothing lands outside the frame. The drawing operations end with
 * change notifications at the corners of the area they touched, and send them even when clipping
 * left nothing to draw.
 */
#include "gfx/draw/draw_ops.h"

#include "gfx/frame/pixel.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace zelk::gfx {
namespace {

// A rectangle clipped to the frame the way `full` clips it.  The sums are formed in
// 64 bits so that far-off rectangles cannot wrap around into the frame.
struct Clipped {
    // w and h come out zero or negative when the rectangle misses the frame, so callers test both
    // for > 0 before drawing.
    int32_t x, y, w, h;
};

Clipped clipToFrame(const Frame& f, int32_t x, int32_t y, int32_t w, int32_t h) {
    int64_t cx = x, cy = y, cw = w, ch = h;
    // A negative origin shrinks the size by the overshoot: x = -5 with w = 10 gives x = 0, w = 5.
    if (cx < 0) cw += cx, cx = 0;
    if (cy < 0) ch += cy, cy = 0;
    // The far edge is cut at the frame edge, and an x beyond the width makes w negative here.
    if (cx + cw > f.width) cw = f.width - cx;
    if (cy + ch > f.height) ch = f.height - cy;
    // Clamping, not wrapping, when narrowing back to 32 bits keeps the sum of two extreme inputs
    // from turning into a small valid size.
    auto narrow = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return {narrow(cx), narrow(cy), narrow(cw), narrow(ch)};
}

} // namespace

void psetPixel(Runtime& rt, Frame& f, int32_t x, int32_t y, uint32_t colour) {
    plotPixel(f, x, y, colour);
    markFrameChanged(rt, f, x, y);
}

void fillRect(Runtime& rt, Frame& f, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    Clipped c = clipToFrame(f, x, y, w, h);
    // Depths other than 8 and 32 leave the pixels alone but still get the notifications.
    if (c.w > 0 && c.h > 0) {
        for (int32_t r = c.y; r < c.y + c.h; ++r) {
            if (f.depth == 32)
                std::fill_n(f.row32(r) + c.x, c.w, colour);
            else if (f.depth == 8)
                std::fill_n(f.row(r) + c.x, c.w, static_cast<uint8_t>(colour));
        }
    }
    markFrameChanged(rt, f, c.x, c.y);
    // The second corner is one past the clipped rectangle; wrapAdd keeps the 32-bit wrap-around of
    // script arithmetic.
    markFrameChanged(rt, f, wrapAdd(c.x, c.w), wrapAdd(c.y, c.h));
}

void fillBlend(Runtime& rt, Frame& f, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    const uint32_t a = colour >> 24;
    // Alpha 0 means a raw store, so the work goes to fillRect, and the notifications after it
    // report the corners as given, unclipped.
    if (a == 0) {
        fillRect(rt, f, x, y, w, h, colour);
        markFrameChanged(rt, f, x, y);
        markFrameChanged(rt, f, wrapAdd(x, w), wrapAdd(y, h));
        return;
    }
    Clipped c = clipToFrame(f, x, y, w, h);
    if (c.w > 0 && c.h > 0) {
        // An 8-bit frame takes the low byte through plotPixel, with no blending.
        if (f.depth == 8) {
            for (int32_t r = c.y; r < c.y + c.h; ++r)
                for (int32_t col = c.x; col < c.x + c.w; ++col)
                    plotPixel(f, col, r, colour);
        } else if (f.depth == 32 && f.hasAlpha) {
            // Porter-Duff "over" on straight alpha.
            for (int32_t r = c.y; r < c.y + c.h; ++r) {
                uint32_t* p = f.row32(r) + c.x;
                for (int32_t i = 0; i < c.w; ++i) {
                    uint32_t d = p[i], m = d >> 24;
                    // o is 255 times the resulting alpha and is at least 255 because a is not 0
                    // here, so the division below is defined. With a = 255, o = 65025, the alpha
                    // is 255 and each channel is (cc * 65025) / 65025 = cc.
                    uint32_t o = a * 255 + (255 - a) * m;
                    uint32_t out = (o / 255) << 24;
                    for (int shift = 0; shift < 24; shift += 8) {
                        uint32_t cc = (colour >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                        out |= ((cc * a * 255 + dc * m * (255 - a)) / o) << shift;
                    }
                    p[i] = out;
                }
            }
        } else if (f.depth == 32) {
            // Weights a and 256 - a out of 256; the result's alpha byte is 0.
            std::array<std::array<uint32_t, 256>, 3> t;
            // A table per channel holds the blended value for every possible old byte, so each
            // pixel costs three lookups. With a = 128 and a colour channel of 200, an old 0 gives
            // 25600 / 256 = 100.
            for (int ch = 0; ch < 3; ++ch) {
                uint32_t cc = (colour >> (8 * ch)) & 0xFF;
                for (uint32_t v = 0; v < 256; ++v)
                    t[ch][v] = (cc * a + v * (256 - a)) / 256;
            }
            for (int32_t r = c.y; r < c.y + c.h; ++r) {
                uint32_t* p = f.row32(r) + c.x;
                for (int32_t i = 0; i < c.w; ++i) {
                    uint32_t d = p[i];
                    p[i] = (t[2][(d >> 16) & 0xFF] << 16) + (t[1][(d >> 8) & 0xFF] << 8) +
                           t[0][d & 0xFF];
                }
            }
        }
    }
    markFrameChanged(rt, f, c.x, c.y);
    markFrameChanged(rt, f, wrapAdd(c.x, c.w), wrapAdd(c.y, c.h));
}

void drawLine(Runtime& rt, Frame& f, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              uint32_t colour) {
    // The differences are taken in 64 bits because x2 - x1 can span up to 2^32 - 1.
    const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    // A zero-length line plots its single point.
    if (dx == 0 && dy == 0) {
        plotPixel(f, x1, y1, colour);
    } else {
        // n steps along the longer axis give n + 1 points, with i running from 0 to n.
        const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
        // Point i: the accumulator n / 2 + i * d divided by n, truncating toward zero.
        auto at = [n](int64_t origin, int64_t d, int64_t i) {
            // i * d can reach about 2^64, which is beyond int64, hence the 128-bit accumulator.
            // For (0, 0) to (3, 1): n = 3, and y for i = 0..3 is 1/3, 2/3, 3/3, 4/3, giving 0, 0,
            // 1, 1.
            __int128 acc = static_cast<__int128>(n / 2) + static_cast<__int128>(i) * d;
            return origin + static_cast<int64_t>(acc / n);
        };
        // Each coordinate moves monotonically with i, so the points inside the frame
        // form one run of i; find it by bisection rather than walking a line that may
        // reach far beyond the frame.
        auto firstWhere = [n](auto pred) {
            // Returns the smallest i in [0, n] where pred holds, or n + 1 when none does; pred
            // must switch from false to true at most once.
            int64_t lo = 0, hi = n + 1; // pred false before lo, true from hi
            while (lo < hi) {
                int64_t mid = lo + (hi - lo) / 2;
                if (pred(mid))
                    hi = mid;
                else
                    lo = mid + 1;
            }
            return lo;
        };
        // Narrows [from, to) to the i whose coordinate lies in [0, limit). A rising coordinate
        // enters at 0 and leaves at limit; a falling one enters below limit and leaves below 0.
        auto insideRun = [&](int64_t origin, int64_t d, int64_t limit, int64_t& from, int64_t& to) {
            if (d >= 0) {
                from = std::max(from, firstWhere([&](int64_t i) { return at(origin, d, i) >= 0; }));
                to = std::min(to, firstWhere([&](int64_t i) { return at(origin, d, i) >= limit; }));
            } else {
                from =
                    std::max(from, firstWhere([&](int64_t i) { return at(origin, d, i) < limit; }));
                to = std::min(to, firstWhere([&](int64_t i) { return at(origin, d, i) < 0; }));
            }
        };
        // Both axes narrow one shared range, so from >= to afterwards means the line misses the
        // frame and nothing is plotted.
        int64_t from = 0, to = n + 1;
        insideRun(x1, dx, f.width, from, to);
        insideRun(y1, dy, f.height, from, to);
        for (int64_t i = from; i < to; ++i)
            plotPixel(f, static_cast<int32_t>(at(x1, dx, i)), static_cast<int32_t>(at(y1, dy, i)),
                      colour);
    }
    // The notifications name the endpoints as given, unclipped.
    markFrameChanged(rt, f, x1, y1);
    markFrameChanged(rt, f, x2, y2);
}

ContentBounds contentBounds(const Frame& f) {
    // Any pixel that is found replaces these start values, so a frame with no non-zero value
    // returns them unchanged.
    ContentBounds b{f.width, f.height, -1, -1};
    if (!f.drawable()) return b;
    for (int32_t y = 0; y < f.height; ++y) {
        int32_t first = -1, last = -1;
        // Only depths 8 and 32 get this far, so the other branch compares 8-bit palette indices,
        // not colours.
        if (f.depth == 32) {
            const uint32_t* p = f.row32(y);
            for (int32_t x = 0; x < f.width; ++x)
                if (p[x]) {
                    if (first < 0) first = x;
                    last = x;
                }
        } else {
            const uint8_t* p = f.row(y);
            for (int32_t x = 0; x < f.width; ++x)
                if (p[x]) {
                    if (first < 0) first = x;
                    last = x;
                }
        }
        // Rows without a non-zero value change nothing, so minY and maxY come from the first and
        // last rows that have one.
        if (first < 0) continue;
        b.minX = std::min(b.minX, first);
        b.maxX = std::max(b.maxX, last);
        b.minY = std::min(b.minY, y);
        b.maxY = std::max(b.maxY, y);
    }
    return b;
}

} // namespace zelk::gfx
