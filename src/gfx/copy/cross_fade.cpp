#include "gfx/copy/copy_ops.h"
#include "gfx/copy/pixel_rows.h"
#include "gfx/frame/pixel.h"

#include <algorithm>
#include <utility>

namespace zelk::gfx {
namespace {

constexpr bool pureBlue(uint32_t v) {
    return (v & 0xFFFFFF) == 0x0000FF;
}
bool withAlpha(const Frame& f) {
    return f.depth == 32 && f.hasAlpha;
}

struct Origin {
    int64_t x, y;
};

// Moves the origins together until each of the first `constraining` lies inside its
// frame, and cuts the size to what fits in those frames (the two-frame rule of
// clipCopy extended to three origins).
void clipOrigins(const Frame* const* frames, Origin* o, int constraining, int64_t& w, int64_t& h) {
    for (int i = 0; i < constraining; ++i) {
        if (o[i].x < 0) {
            int64_t shift = -o[i].x;
            for (int k = 0; k < 3; ++k)
                o[k].x += shift;
            w -= shift;
        }
        if (o[i].y < 0) {
            int64_t shift = -o[i].y;
            for (int k = 0; k < 3; ++k)
                o[k].y += shift;
            h -= shift;
        }
    }
    for (int i = 0; i < constraining; ++i) {
        w = std::min(w, frames[i]->width - o[i].x);
        h = std::min(h, frames[i]->height - o[i].y);
    }
}

// Case 4a: both with alpha; the source's share is weight * alpha / 255 on the 255
// scale.  A share of 256 (weight 256 and an opaque source) would overflow the
// channels and the alpha byte, so it counts as 255: all of the source.
uint32_t fadeAlphaOverAlpha(uint32_t d, uint32_t u, int32_t weight) {
    int32_t ad = static_cast<int32_t>(d >> 24);
    int32_t share = std::min(weight * static_cast<int32_t>(u >> 24) / 255, 255);
    int32_t b = (255 - ad) * share + ad * 255;
    if (b <= 0) return d;
    uint32_t out = static_cast<uint32_t>(b / 255) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        int32_t dc = static_cast<int32_t>((d >> shift) & 0xFF);
        int32_t uc = static_cast<int32_t>((u >> shift) & 0xFF);
        out |= static_cast<uint32_t>((ad * dc * 255 + share * (255 * uc - ad * dc)) / b) << shift;
    }
    return out;
}

// Case 4: the destination is src1.
void fadeInto(Runtime& rt, Frame& dst, int32_t dx, int32_t dy, Frame& src2, int32_t x2, int32_t y2,
              int32_t w, int32_t h, int32_t weight) {
    // A frame faded into itself goes pixel by pixel (the scalar forms read each source
    // pixel before writing its destination).
    const rows::RowForm form =
        rt.gfx && &src2 != &dst ? rows::rowForm(gfxState(rt)) : rows::RowForm::Scalar;
    const bool dA = withAlpha(dst), uA = withAlpha(src2);
    // Rows of different frames go in storage order (bottom image row first), which
    // memory reads best; a frame faded into itself goes from the top.
    const bool independent = &src2 != &dst;
    for (int32_t k = 0; k < h; ++k) {
        const int32_t r = independent ? h - 1 - k : k;
        if (dA && uA) {
            for (int32_t j = 0; j < w; ++j) {
                uint32_t u = readColour(src2, x2 + j, y2 + r);
                uint32_t& d = dst.row32(dy + r)[dx + j];
                d = fadeAlphaOverAlpha(d, u, weight);
            }
        } else if (dA) {
            for (int32_t j = 0; j < w; ++j) {
                uint32_t u = readColour(src2, x2 + j, y2 + r);
                if (!pureBlue(u)) dst.row32(dy + r)[dx + j] = u | 0xFF000000u;
            }
        } else if (uA) {
            if (dst.depth == 32 && &src2 != &dst) {
                rows::fadeAlpha(form, dst.row32(dy + r) + dx, src2.row32(y2 + r) + x2, w, weight);
            } else {
                for (int32_t j = 0; j < w; ++j) {
                    uint32_t u = readColour(src2, x2 + j, y2 + r);
                    if (pureBlue(u)) continue;
                    uint32_t share = static_cast<uint32_t>(weight) * (u >> 24) / 255;
                    if (share != 0) plotPixel(dst, dx + j, dy + r, (share << 24) | (u & 0xFFFFFF));
                }
            }
        } else if (dst.depth == 32 && src2.depth == 32) {
            rows::fadeKeyed(form, dst.row32(dy + r) + dx, src2.row32(y2 + r) + x2, w, weight);
        }
        // Any other combination leaves the row.
    }
}

uint32_t mixTwoWithAlpha(uint32_t x, uint32_t y, int32_t weight) {
    uint32_t p = (x >> 24) * static_cast<uint32_t>(255 - weight);
    uint32_t q = (y >> 24) * static_cast<uint32_t>(weight);
    uint32_t d = p + q;
    if (d == 0) return 0;
    uint32_t k = 0x1000000u / d;
    uint32_t qs = (k * q) >> 16, ps = (k * p) >> 16;
    uint32_t rb = ((y & 0x00FF00FFu) * qs + (x & 0x00FF00FFu) * ps) & 0xFF00FF00u;
    uint32_t g = ((y & 0x0000FF00u) * qs + (x & 0x0000FF00u) * ps) & 0x00FF0000u;
    return ((rb + g) >> 8) | ((d / 255) << 24);
}

// Case 5b: all three with alpha; every destination pixel of the rectangle is written,
// also where a source lies outside its frame.  Weight 256 is taken as 255 (all of
// src2): the 255-based formula would give src1 a negative share and an alpha of 256.
void fadeThreeWithAlpha(Frame& dst, int64_t dx, int64_t dy, const Frame& s1, int64_t x1, int64_t y1,
                        const Frame& s2, int64_t x2, int64_t y2, int64_t w, int64_t h,
                        int32_t weight) {
    weight = std::min(weight, 255);
    auto at = [](const Frame& f, int64_t x, int64_t y, uint32_t& v) {
        if (x < 0 || y < 0 || x >= f.width || y >= f.height) return false;
        v = f.row32(static_cast<int32_t>(y))[x];
        return true;
    };
    for (int64_t r = 0; r < h; ++r) {
        uint32_t* d = dst.row32(static_cast<int32_t>(dy + r)) + dx;
        for (int64_t j = 0; j < w; ++j) {
            uint32_t x = 0, y = 0;
            bool in1 = at(s1, x1 + j, y1 + r, x), in2 = at(s2, x2 + j, y2 + r, y);
            uint32_t out = 0;
            if (in1 && in2)
                out = mixTwoWithAlpha(x, y, weight);
            else if (in1)
                out = (x & 0xFFFFFF) |
                      (((x >> 24) * static_cast<uint32_t>(255 - weight) / 255) << 24);
            else if (in2)
                out = (y & 0xFFFFFF) | (((y >> 24) * static_cast<uint32_t>(weight) / 255) << 24);
            d[j] = out;
        }
    }
}

} // namespace

void crossFade(Runtime& rt, Frame& dst, int32_t dx, int32_t dy, Frame& src1, int32_t x1, int32_t y1,
               Frame& src2, int32_t x2, int32_t y2, int32_t w, int32_t h, int32_t weight) {
    weight = std::clamp(weight, 0, 256);
    Frame* s1 = &src1;
    Frame* s2 = &src2;
    if (&dst == s2) {
        std::swap(s1, s2);
        std::swap(x1, x2);
        std::swap(y1, y2);
        weight = 256 - weight;
    }
    const Frame* frames[3] = {&dst, s1, s2};
    Origin o[3] = {{dx, dy}, {x1, y1}, {x2, y2}};
    int64_t cw = w, ch = h;

    if (&dst == s1) {
        clipOrigins(frames, o, 3, cw, ch);
        if (cw <= 0 || ch <= 0) return;
        auto cx = static_cast<int32_t>(o[0].x), cy = static_cast<int32_t>(o[0].y);
        fadeInto(rt, dst, cx, cy, *s2, static_cast<int32_t>(o[2].x), static_cast<int32_t>(o[2].y),
                 static_cast<int32_t>(cw), static_cast<int32_t>(ch), weight);
        markFrameChanged(rt, dst, cx, cy);
        markFrameChanged(rt, dst, static_cast<int32_t>(o[0].x + cw),
                         static_cast<int32_t>(o[0].y + ch));
        return;
    }

    const bool all32 = dst.depth == 32 && s1->depth == 32 && s2->depth == 32;
    if (all32 && dst.hasAlpha && s1->hasAlpha && s2->hasAlpha) {
        clipOrigins(frames, o, 1, cw, ch);
        if (cw > 0 && ch > 0)
            fadeThreeWithAlpha(dst, o[0].x, o[0].y, *s1, o[1].x, o[1].y, *s2, o[2].x, o[2].y, cw,
                               ch, weight);
    } else {
        clipOrigins(frames, o, 3, cw, ch);
        auto px = [&](int k) { return static_cast<int32_t>(o[k].x); };
        auto py = [&](int k) { return static_cast<int32_t>(o[k].y); };
        for (int32_t k = 0; k < ch; ++k) {
            const auto r = static_cast<int32_t>(ch - 1 - k); // storage order
            if (all32) {
                uint32_t* d = dst.row32(py(0) + r) + px(0);
                const uint32_t* a = s1->row32(py(1) + r) + px(1);
                const uint32_t* b = s2->row32(py(2) + r) + px(2);
                rows::fadeTwo(rt.gfx ? rows::rowForm(gfxState(rt)) : rows::RowForm::Scalar, d, a, b,
                              static_cast<int32_t>(cw), weight, rt.env.mmx != 0);
                continue;
            }
            for (int32_t j = 0; j < cw; ++j) {
                uint32_t c1 = readColour(*s1, px(1) + j, py(1) + r);
                uint32_t c2 = readColour(*s2, px(2) + j, py(2) + r);
                if (pureBlue(c2)) continue;
                uint32_t out = c1;
                if (c1 != c2) {
                    out = 0;
                    for (int shift = 0; shift < 24; shift += 8)
                        out |= ((((c1 >> shift) & 0xFF) * static_cast<uint32_t>(256 - weight) +
                                 ((c2 >> shift) & 0xFF) * static_cast<uint32_t>(weight)) >>
                                8)
                               << shift;
                }
                writeRaw(dst, px(0) + j, py(0) + r, out);
            }
        }
    }
    markFrameChanged(rt, dst, dx, dy);
    markFrameChanged(rt, dst, wrapAdd(dx, w), wrapAdd(dy, h));
}

} // namespace zelk::gfx
