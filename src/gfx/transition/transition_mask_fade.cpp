/*
 * Cross-fades two frames into a destination, pixel by pixel, weighted by a byte read from a rule
 * mask. maskFade clips one rectangle against all four frames. When all three colour frames are
 * 32-bit, it builds a MaskWeights table once and runs a row function on each row; that function
 * depends on the MMX switch and the instruction form. Other depths go pixel by pixel through
 * ruleWeight and fadeColours. maskFadeScaled samples a source and a mask by integer scaling and
 * blends them over the destination's own pixels in place. Only maskFade ends by reporting the
 * changed rectangle.
 */
#include "gfx/transition/transition_mask_fade.h"

#include "gfx/copy/pixel_rows.h"
#include "gfx/frame/pixel.h"
#include "gfx/transition/transition_area.h"
#include "gfx/transition/transition_mask_fade_rows.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zelk::gfx {
namespace {

// The per-pixel rule of frames that are not all 32-bit (and of the scaled form): the
// unclamped weight picks one colour outright at either end and blends red, green and
// blue out of 255 in between, leaving alpha 0.
uint32_t fadeColours(uint32_t c1, uint32_t c2, int64_t u) {
    // Here each end returns a whole input pixel, top byte included. Between the ends, with u = 128
    // and channels 200 and 100: (100 × 127 + 200 × 128) / 255 = 38300 / 255 = 150.
    if (u <= 0) return c2;
    if (u >= 255) return c1;
    // Past the two tests, u lies in 1-254, so the narrowing keeps its value.
    const auto weight = static_cast<uint32_t>(u);
    uint32_t out = 0;
    // Shifts 0, 8 and 16 visit only the low three bytes, so the top byte of out stays 0.
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
        out |= ((b * (255 - weight) + a * weight) / 255) << shift;
    }
    return out;
}

using FadeRow = void (*)(uint32_t*, const uint32_t*, const uint32_t*, const uint8_t*, int32_t,
                         const MaskWeights&);

// With the MMX switch on, the paired form is always chosen: the scalar one for the Scalar form,
// SSE2 for every wider form. With it off, the table form follows the instruction level, and
// AVX-512 reuses the AVX2 rows.
FadeRow chooseRow(const Runtime& rt, rows::RowForm form) {
    if (rt.env.mmx)
        return form == rows::RowForm::Scalar ? maskFadeRowPaired : maskFadeRowPairedSse2;
    switch (form) {
    case rows::RowForm::Scalar:
        return maskFadeRowTable;
    case rows::RowForm::Sse2:
        return maskFadeRowTableSse2;
    case rows::RowForm::Avx2:
    case rows::RowForm::Avx512:
        return maskFadeRowTableAvx2;
    }
    // Reached only for a value outside the listed enumerators; it falls back to the scalar table
    // form.
    return maskFadeRowTable;
}

// The table form's fast rows read a group of pixels before writing it: the destination
// row must be either row it reads or lie clear of both.
bool rowsApart(const uint32_t* d, const uint32_t* p, const uint32_t* q, int32_t n) {
    // Compares byte spans of n pixels. With n = 16 (64 bytes), d at 0x1000 and p at 0x1020
    // overlap, so this gives false and maskFade uses the scalar table row.
    auto apart = [n](const uint32_t* a, const uint32_t* b) {
        const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
        const auto bytes = static_cast<uintptr_t>(n) * 4;
        // Exact equality passes, because the vector rows read a whole group before storing it.
        return x == y || x + bytes <= y || y + bytes <= x;
    };
    return apart(d, p) && apart(d, q);
}

} // namespace

void maskFade(Runtime& rt, Frame& src1, int32_t x1, int32_t y1, Frame& src2, int32_t x2, int32_t y2,
              const Frame* mask, int32_t mx, int32_t my, Frame& dst, int32_t dx, int32_t dy,
              int32_t w, int32_t h, int32_t base, int32_t shift, int32_t gain) {
    // Returning here skips the change notification too.
    if (!mask || !mask->drawable()) return;
    FrameOrigin d{&dst, dx, dy}, p{&src1, x1, y1}, q{&src2, x2, y2}, m{mask, mx, my};
    clipToFrames({&d, &p, &q, &m}, w, h);

    // An empty clipped rectangle draws nothing but still reaches the change notification below.
    if (w > 0 && h > 0) {
        if (dst.depth == 32 && src1.depth == 32 && src2.depth == 32) {
            // Built once per call for all 256 mask bytes, so each pixel's weight in the rows is a
            // lookup.
            const MaskWeights weights = maskWeights(base, shift, gain);
            const FadeRow row = chooseRow(rt, rows::rowForm(gfxState(rt)));
            // Only a 32-bit mask needs this buffer; an 8-bit mask row is passed to the row
            // function directly.
            std::vector<uint8_t> maskBytes(mask->depth == 32 ? static_cast<size_t>(w) : 0);
            for (int32_t i = 0; i < h; ++i) {
                const uint8_t* rule = mask->row(m.y + i) + m.x;
                if (mask->depth == 32) {
                    for (int32_t j = 0; j < w; ++j)
                        maskBytes[j] = ruleByte(*mask, m.x + j, m.y + i);
                    rule = maskBytes.data();
                }
                uint32_t* out = dst.row32(d.y + i) + d.x;
                const uint32_t* a = src1.row32(p.y + i) + p.x;
                const uint32_t* b = src2.row32(q.y + i) + q.x;
                // The overlap check guards only the table forms. The paired forms are used
                // whenever the MMX switch is on. Partly overlapping rows fall back to the scalar
                // table form.
                const FadeRow form = rt.env.mmx || rowsApart(out, a, b, w) ? row : maskFadeRowTable;
                form(out, a, b, rule, w, weights);
            }
        } else {
            // Without 32-bit frames there is no table: the unclamped weight is computed for every
            // pixel.
            for (int32_t i = 0; i < h; ++i)
                for (int32_t j = 0; j < w; ++j) {
                    const int64_t u =
                        ruleWeight(ruleByte(*mask, m.x + j, m.y + i), base, shift, gain);
                    const uint32_t c = fadeColours(readColour(src1, p.x + j, p.y + i),
                                                   readColour(src2, q.x + j, q.y + i), u);
                    writeRaw(dst, d.x + j, d.y + i, c);
                }
        }
    }
    // Reports the top-left corner of the clipped rectangle, then the corner cornerOf derives from
    // w and h.
    markFrameChanged(rt, dst, d.x, d.y);
    markFrameChanged(rt, dst, cornerOf(d.x, w), cornerOf(d.y, h));
}

void maskFadeScaled(Frame& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const Frame& src,
                    int32_t sx, int32_t sy, int32_t sw, int32_t sh, const Frame& mask, int32_t mx,
                    int32_t my, int32_t base, int32_t shift, int32_t gain) {
    // Only dst and the mask are tested here; the source is bounded per pixel by inside().
    if (dw <= 0 || dh <= 0 || !mask.drawable() || !dst.drawable()) return;
    // Only the destination columns and rows that lie inside dst are visited.
    const int64_t j0 = std::max<int64_t>(0, -static_cast<int64_t>(dx));
    const int64_t j1 = std::min<int64_t>(dw, static_cast<int64_t>(dst.width) - dx);
    const int64_t i0 = std::max<int64_t>(0, -static_cast<int64_t>(dy));
    const int64_t i1 = std::min<int64_t>(dh, static_cast<int64_t>(dst.height) - dy);
    auto inside = [](const Frame& f, int64_t x, int64_t y) {
        return x >= 0 && y >= 0 && x < f.width && y < f.height;
    };
    for (int64_t i = i0; i < i1; ++i) {
        // Rounds down, in 64 bits so i × sh cannot overflow. With sh = 4 and dh = 8, rows 0-1
        // sample step 0 and rows 2-3 sample step 1.
        const int64_t step = (i * sh) / dh;
        const int64_t srcY = sy + step, maskY = my + step;
        for (int64_t j = j0; j < j1; ++j) {
            const int64_t across = (j * sw) / dw;
            const int64_t srcX = sx + across, maskX = mx + across;
            // A skipped pixel keeps its destination colour.
            if (!inside(src, srcX, srcY) || !inside(mask, maskX, maskY)) continue;
            const auto tx = static_cast<int32_t>(dx + j), ty = static_cast<int32_t>(dy + i);
            const int64_t u =
                ruleWeight(ruleByte(mask, static_cast<int32_t>(maskX), static_cast<int32_t>(maskY)),
                           base, shift, gain);
            // The destination pixel is read before it is overwritten, so it acts as the second
            // colour and takes weight 255 - u.
            const uint32_t c =
                fadeColours(readColour(src, static_cast<int32_t>(srcX), static_cast<int32_t>(srcY)),
                            readColour(dst, tx, ty), u);
            writeRaw(dst, tx, ty, c);
        }
    }
}

} // namespace zelk::gfx
