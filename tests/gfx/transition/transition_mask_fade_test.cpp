/*
 * Tests the masked cross-fade. Each pixel mixes src1 and src2 by a weight from its mask byte: u =
 * gain × (base + ((shift + mask) & 0xFF)), clamped to 0-255 for 32-bit frames. The runtime's MMX
 * flag picks one of two 32-bit forms. The local tableForm and pairedForm state them per pixel, and
 * the tests compare maskFade with these functions. Further tests cover other depths, mask
 * clipping, a null mask and the scaled variant. The SIMD rows and row forms are checked against
 * the scalar ones over a table of rule parameters that reaches the int32 extremes.
 */
#include "gfx/gfx_fixture.h"

#include "gfx/copy/pixel_rows.h"
#include "gfx/transition/transition_mask_fade_rows.h"
#include "gfx/transition/transition_ops.h"

#include <algorithm>
#include <climits>
#include <random>
#include <tuple>

namespace zelk::test {
namespace {

using gfx::Frame;

// Frames for a masked cross-fade: src1, src2, the mask and the destination.
class MaskFade : public GfxTest {
  protected:
    // The fixed seed makes the random frames repeat from run to run, so a failure can be
    // reproduced.
    std::mt19937 rng{20240611};

    void randomise(Frame& f) {
        for (int32_t y = 0; y < f.height; ++y)
            for (int32_t x = 0; x < f.width; ++x)
                gfx::writeRaw(f, x, y, rng());
    }
    // Every origin is 0, so only the size and the rule vary.
    void fade(Frame& a, Frame& b, const Frame* mask, Frame& d, int32_t w, int32_t h, int32_t base,
              int32_t shift, int32_t gain) {
        gfx::maskFade(t.rt, a, 0, 0, b, 0, 0, mask, 0, 0, d, 0, 0, w, h, base, shift, gain);
    }
    // The expected values in these tests depend on this flag alone to choose between the table and
    // paired forms.
    void setMmx(bool on) { t.rt.env.mmx = on ? 1 : 0; }
};

// The table form, stated per pixel: packed red+blue and green with 32-bit wrap-around.
uint32_t tableForm(uint32_t P, uint32_t Q, uint32_t u) {
    // Red and blue are mixed together in one word and green on its own; a negative difference
    // wraps, and the final mask keeps only the channel bits. Alpha is never produced, so results
    // have alpha 0. Example: P blue 0xFF, Q blue 0, u 255 gives 0xFF × 255 >> 8 = 0xFE.
    const uint32_t rb = (Q + (((P & 0x00FF00FFu) - (Q & 0x00FF00FFu)) * u >> 8)) & 0x00FF00FFu;
    const uint32_t g = (Q + (((P & 0x0000FF00u) - (Q & 0x0000FF00u)) * u >> 8)) & 0x0000FF00u;
    return rb + g;
}

// The paired form, stated per byte.
uint32_t pairedForm(uint32_t P, uint32_t Q, uint32_t u) {
    // All four bytes, alpha included, are mixed with weights that sum to 255 and then shifted by
    // 8. At u = 0, byte 0xFF becomes 0xFE and 0x80 becomes 0x7F.
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8)
        out |= std::min<uint32_t>((((Q >> s) & 0xFF) * (255 - u) + ((P >> s) & 0xFF) * u) >> 8, 255)
               << s;
    return out;
}

// Each switch state is run both with and without fastPixelOps, and the expected value depends only
// on the switch. The odd width of 19 leaves a remainder past any group of pixels.
TEST_F(MaskFade, ThirtyTwoBitFramesFollowTheSwitchFormula) {
    for (bool mmx : {false, true})
        for (bool fast : {false, true}) {
            setMmx(mmx);
            gfx().fastPixelOps = fast;
            Frame& a = frame(newFrame(19, 5));
            Frame& b = frame(newFrame(19, 5));
            Frame& m = frame(newFrame(19, 5, 8));
            Frame& d = frame(newFrame(19, 5));
            randomise(a), randomise(b), randomise(m);
            const int32_t base = -40, shift = 77, gain = 3;
            fade(a, b, &m, d, 19, 5, base, shift, gain);
            for (int32_t y = 0; y < 5; ++y)
                for (int32_t x = 0; x < 19; ++x) {
                    // With base -40, shift 77, gain 3 and mask 200: (77 + 200) & 0xFF = 21, and 3
                    // × (-40 + 21) = -57, which clamps to 0.
                    const int32_t u =
                        gain * (base + ((shift + static_cast<int32_t>(px(m, x, y))) & 0xFF));
                    const auto cu = static_cast<uint32_t>(std::clamp(u, 0, 255));
                    const uint32_t want = mmx ? pairedForm(px(a, x, y), px(b, x, y), cu)
                                              : tableForm(px(a, x, y), px(b, x, y), cu);
                    ASSERT_EQ(px(d, x, y), want)
                        << "mmx " << mmx << " fast " << fast << " at " << x << "," << y;
                }
        }
}

TEST_F(MaskFade, EdgeWeightsOfTheTwoSwitchForms) {
    struct Case {
        const char* what;
        bool mmx;
        int32_t gain;
        uint8_t mask;
        uint32_t src1, src2, want;
    } cases[] = {
        {"gain 0 keeps the src2 colour, alpha 0", false, 0, 200, 0xFF00FF00u, 0xFF8090A0u,
         0x008090A0u},
        {"gain 0 scales every byte of src2 by 255/256", true, 0, 200, 0xFF00FF00u, 0xFFFF80FFu,
         0xFEFE7FFEu},
        {"mask 0 as weight gives src2", false, 1, 0, 0xFFFFFFFFu, 0xFF102030u, 0x00102030u},
        {"mask 255 as weight, table", false, 1, 255, 0x00FFFFFFu, 0x00000000u, 0x00FEFEFEu},
        {"mask 255 as weight, paired", true, 1, 255, 0x00FFFFFFu, 0x00000000u, 0x00FEFEFEu},
    };
    // Base and shift are both 0, so u = gain × mask.
    for (const auto& c : cases) {
        setMmx(c.mmx);
        Frame& a = frame(newFrame(3, 1));
        Frame& b = frame(newFrame(3, 1));
        Frame& m = frame(newFrame(3, 1, 8));
        Frame& d = frame(newFrame(3, 1));
        fill(a, c.src1), fill(b, c.src2), fill(m, c.mask);
        fade(a, b, &m, d, 3, 1, 0, 0, c.gain);
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(px(d, x, 0), c.want) << c.what;
    }
}

TEST_F(MaskFade, RaisingTheBaseWipesInOrderOfDecreasingMask) {
    // Gain 8: a pixel with mask m shows src2 while base <= -m and is saturated to src1's
    // full weight from base = 32 - m on.
    setMmx(false);
    Frame& a = frame(newFrame(256, 1));
    Frame& b = frame(newFrame(256, 1));
    Frame& m = frame(newFrame(256, 1, 8));
    Frame& d = frame(newFrame(256, 1));
    fill(a, 0xFFFFFFFFu), fill(b, 0xFF000000u);
    for (int32_t x = 0; x < 256; ++x)
        gfx::writeRaw(m, x, 0, static_cast<uint32_t>(x));
    // The full weight through the table form is 0x00FEFEFE, not src1 itself.
    const uint32_t full = tableForm(0xFFFFFFFFu, 0xFF000000u, 255);
    for (int32_t mask : {0, 1, 31, 128, 255}) {
        fade(a, b, &m, d, 256, 1, -mask, 0, 8);
        // At base -m, u = 0 for mask m, which gives black with alpha 0. Mask m + 1 already has u =
        // 8.
        EXPECT_EQ(px(d, mask, 0), 0u) << "mask " << mask << " at base -mask";
        if (mask < 255) {
            EXPECT_NE(px(d, mask + 1, 0), 0u) << "higher masks already move";
        }
        fade(a, b, &m, d, 256, 1, 32 - mask, 0, 8);
        // At base 32 - m, u = 256 clamps to 255. Mask m - 1 reaches only u = 248.
        EXPECT_EQ(px(d, mask, 0), full) << "mask " << mask << " at base 32 - mask";
        if (mask > 0) {
            EXPECT_NE(px(d, mask - 1, 0), full) << "lower masks are not there yet";
        }
    }
}

TEST_F(MaskFade, OtherDepthsBlendPerPixelWithTheUnclampedWeight) {
    // Destination 8-bit: each pixel takes src2 at u <= 0, src1 at u >= 255, else
    // (src2 × (255 - u) + src1 × u) / 255 per channel, stored as its low byte.
    struct Case {
        int32_t base;
        uint32_t want;
    } cases[] = {
        {-5, 0x40}, {0, 0x40}, {255, 0xC8}, {300, 0xC8}, {100, (0x40 * 155 + 0xC8 * 100) / 255}};
    for (bool mmx : {false, true})
        for (const Case& c : cases) {
            setMmx(mmx);
            Frame& a = frame(newFrame(2, 2));
            Frame& b = frame(newFrame(2, 2));
            Frame& m = frame(newFrame(2, 2, 8));
            Frame& d = frame(newFrame(2, 2, 8));
            fill(a, 0xFF0000C8u), fill(b, 0xFF000040u);
            // The mask is left as made, and the expected values take its bytes as 0, so u = base.
            // Src1's blue is 0xC8 and src2's blue is 0x40.
            fade(a, b, &m, d, 2, 2, c.base, 0, 1);
            EXPECT_EQ(px(d, 1, 1), c.want) << "base " << c.base << " mmx " << mmx;
        }
}

TEST_F(MaskFade, MaskLimitsTheRectangleAndAMissingMaskDrawsNothing) {
    Frame& a = frame(newFrame(8, 8));
    Frame& b = frame(newFrame(8, 8));
    Frame& m = frame(newFrame(3, 2, 8));
    Frame& d = frame(newFrame(8, 8));
    fill(a, 0xFFFFFFFFu), fill(b, 0xFF000000u), fill(m, 255), fill(d, 0x11111111u);
    changes.clear();
    // From column 1, the 3×2 mask holds only 2×2 pixels, and they limit the area written.
    gfx::maskFade(t.rt, a, 0, 0, b, 0, 0, &m, 1, 0, d, 0, 0, 8, 8, 0, 0, 1);
    // The mask from (1, 0) holds 2 × 2 pixels: only those are written.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(px(d, x, y) == 0x11111111u, x >= 2 || y >= 2) << x << "," << y;
    EXPECT_EQ(changes, (std::vector<Change>{{&d, 0, 0}, {&d, 2, 2}}));

    fill(d, 0x11111111u);
    changes.clear();
    // With a null mask, nothing is written and nothing is reported.
    gfx::maskFade(t.rt, a, 0, 0, b, 0, 0, nullptr, 0, 0, d, 0, 0, 8, 8, 0, 0, 1);
    EXPECT_EQ(px(d, 0, 0), 0x11111111u);
    EXPECT_TRUE(changes.empty());
}

TEST_F(MaskFade, ThirtyTwoBitMaskIsReadThroughItsLowByte) {
    setMmx(false);
    Frame& a = frame(newFrame(2, 1));
    Frame& b = frame(newFrame(2, 1));
    Frame& m = frame(newFrame(2, 1));
    Frame& d = frame(newFrame(2, 1));
    fill(a, 0xFFFFFFFFu), fill(b, 0xFF000000u);
    gfx::writeRaw(m, 0, 0, 0xFFFFFF00u); // low byte 0: src2
    gfx::writeRaw(m, 1, 0, 0x000000FFu); // low byte 255: src1's full weight
    // Gain 1 and base 0 make u equal the low byte of the 32-bit mask, 0 or 255.
    fade(a, b, &m, d, 2, 1, 0, 0, 1);
    EXPECT_EQ(px(d, 0, 0), 0u);
    EXPECT_EQ(px(d, 1, 0), tableForm(0xFFFFFFFFu, 0xFF000000u, 255));
}

// Rule parameters from the ordinary to the extreme, for the weight line and the rows.
const int32_t kRules[][3] = {
    // base, shift, gain
    {-30, 11, 2},
    {0, 0, 1},
    {-64, 0, 2},
    {10, 3, 8},
    {-255, 0, 8},
    {32, -7, 8},
    {100, 200, -3},
    {-100, 5, -1},
    {0, 0, 0},
    {300, 0, 1},
    {-300, 0, 1},
    {511, 0, -1},
    {-2, 0, -255},
    {1, 255, 256},
    {7, -1, -256},
    {INT32_MAX, INT32_MIN, INT32_MAX},
    {INT32_MIN, 3, INT32_MIN},
    {INT32_MIN, 0, 1},
    {INT32_MAX, 0, -1},
    {-1, 0, INT32_MIN},
};

// The line the SIMD rows evaluate gives the clamped table weight of every mask byte.
TEST_F(MaskFade, WeightLineMatchesTheTableForEveryMaskByte) {
    for (const auto& [base, shift, gain] : kRules) {
        // The test asks that the line and the 256-entry table agree for every rule, including
        // those where gain times the sum leaves the int32 range.
        const gfx::MaskWeights w = gfx::maskWeights(base, shift, gain);
        for (int m = 0; m < 256; ++m)
            ASSERT_EQ(gfx::maskLineWeight(w.line, static_cast<uint8_t>(m)), w.u[m])
                << "base " << base << " shift " << shift << " gain " << gain << " mask " << m;
    }
}

// The SIMD rows of both forms against the scalar statement, on random rows of odd
// lengths, written apart from the sources and over the second source (the compositor's
// use).
TEST_F(MaskFade, FastRowsMatchTheScalarForm) {
    using Row = void (*)(uint32_t*, const uint32_t*, const uint32_t*, const uint8_t*, int32_t,
                         const gfx::MaskWeights&);
    // Each pair gives a scalar row and its SIMD form. AVX2 is tested only for the table form.
    const std::tuple<const char*, Row, Row> forms[] = {
        {"paired SSE2", gfx::maskFadeRowPaired, gfx::maskFadeRowPairedSse2},
        {"table SSE2", gfx::maskFadeRowTable, gfx::maskFadeRowTableSse2},
        {"table AVX2", gfx::maskFadeRowTable, gfx::maskFadeRowTableAvx2},
    };
    for (const auto& [base, shift, gain] : kRules) {
        const gfx::MaskWeights w = gfx::maskWeights(base, shift, gain);
        // Widths just below, at and above multiples of 16 and 32, plus small ones, test the pixels
        // left over after full groups.
        for (int32_t n : {1, 2, 3, 7, 15, 16, 17, 31, 64, 127}) {
            std::vector<uint32_t> p(n), q(n);
            std::vector<uint8_t> m(n);
            for (int32_t i = 0; i < n; ++i)
                p[i] = rng(), q[i] = rng(), m[i] = static_cast<uint8_t>(rng());
            for (const auto& [name, plainRow, fastRow] : forms)
                for (bool overQ : {false, true}) {
                    // Both buffers start as copies of q. In the overQ case the row writes into the
                    // buffer it reads as the second source.
                    std::vector<uint32_t> plain = q, fast = q;
                    if (overQ) {
                        plainRow(plain.data(), p.data(), plain.data(), m.data(), n, w);
                        fastRow(fast.data(), p.data(), fast.data(), m.data(), n, w);
                    } else {
                        plainRow(plain.data(), p.data(), q.data(), m.data(), n, w);
                        fastRow(fast.data(), p.data(), q.data(), m.data(), n, w);
                    }
                    const auto diff = std::mismatch(plain.begin(), plain.end(), fast.begin());
                    // The streamed message is built only when the assertion fails, so the mismatch
                    // iterators are read only when a difference exists.
                    ASSERT_TRUE(diff.first == plain.end())
                        << name << (overQ ? " over q" : "") << ", base " << base << " shift "
                        << shift << " gain " << gain << ", width " << n
                        << ": first difference at pixel " << (diff.first - plain.begin())
                        << std::hex << " scalar " << *diff.first << " fast " << *diff.second;
                }
        }
    }
}

// Whole frames of odd sizes in both switch states and every form the processor has,
// with the destination as the second source (the compositor's use) and as a shifted
// rectangle of the same frame, whose rows overlap the sources.
TEST_F(MaskFade, FastFormsMatchOnWholeFramesOfOddSizes) {
    std::vector<gfx::rows::RowForm> forms;
    // This keeps every form up to the best the processor supports, which relies on RowForm values
    // ranking Sse2 < Avx2 < Avx512.
    for (auto f : {gfx::rows::RowForm::Sse2, gfx::rows::RowForm::Avx2, gfx::rows::RowForm::Avx512})
        if (f <= gfx::rows::bestRowForm()) forms.push_back(f);
    for (bool mmx : {false, true})
        for (auto size : {std::pair{1, 1}, {3, 2}, {7, 5}, {17, 3}, {33, 9}, {70, 4}})
            for (int32_t shiftX : {0, 3}) {
                // Plain names, not a structured binding: the lambda below uses them.
                const int32_t w = size.first, h = size.second;
                setMmx(mmx);
                // Frames are three pixels wider than the rectangle, so the shift of 3 still fits.
                Frame& a = frame(newFrame(w + 3, h));
                Frame& m = frame(newFrame(w + 3, h, 8));
                Frame& start = frame(newFrame(w + 3, h));
                randomise(a), randomise(m), randomise(start);
                // Each run starts a new destination from the same copy of start and picks the row
                // form on the gfx state. It then fades with d as both the second source and the
                // destination, moved by shiftX so that read and written rows overlap. The frames
                // stay in their slots, so the returned pointers remain valid.
                auto run = [&](gfx::rows::RowForm form) {
                    Frame& d = frame(newFrame(w + 3, h));
                    // The copy takes pitch() × h elements per frame, padding included, so every
                    // run starts with identical bytes.
                    std::copy_n(start.pixels, start.pitch() * h, d.pixels);
                    gfx::rows::usePixelForms(gfx(), form);
                    gfx::maskFade(t.rt, a, 0, 0, d, 0, 0, &m, 0, 0, d, shiftX, 0, w, h, -20, 9, 3);
                    return &d;
                };
                // The scalar run gives the reference for every faster form.
                const Frame* plain = run(gfx::rows::RowForm::Scalar);
                for (auto form : forms) {
                    const Frame* fast = run(form);
                    for (int32_t y = 0; y < h; ++y)
                        for (int32_t x = 0; x < w + 3; ++x)
                            ASSERT_EQ(px(*plain, x, y), px(*fast, x, y))
                                << gfx::rows::rowFormName(form) << (mmx ? " MMX on " : " MMX off ")
                                << w << "x" << h << " shifted " << shiftX
                                << ": first difference at " << x << "," << y;
                }
            }
}

TEST_F(MaskFade, ScaledFormSamplesSourceAndMaskAndBlendsOverTheDestination) {
    Frame& src = frame(newFrame(2, 1));
    Frame& mask = frame(newFrame(2, 1, 8));
    Frame& dst = frame(newFrame(5, 2));
    gfx::writeRaw(src, 0, 0, 0xFF0000FFu);
    gfx::writeRaw(src, 1, 0, 0xFF00FF00u);
    gfx::writeRaw(mask, 0, 0, 255); // weight 255: the source
    gfx::writeRaw(mask, 1, 0, 51);  // weight 51: a fifth of the source
    fill(dst, 0xFF000000u | 0x000A0000u);
    // The 4×2 destination area stretches the 2×1 source and mask, so each source column covers two
    // destination columns in both rows. Column 4 lies outside the area and keeps its colour.
    gfx::maskFadeScaled(dst, 0, 0, 4, 2, src, 0, 0, 2, 1, mask, 0, 0, 0, 0, 1);
    // Weight 51 keeps 204/255 of the destination: red 0x0A × 204 / 255 = 8, and green 255 × 51 /
    // 255 = 51.
    const uint32_t fifth = (0x0Au * 204 / 255) << 16 | (255u * 51 / 255) << 8;
    const uint32_t want[2][5] = {{0xFF0000FFu, 0xFF0000FFu, fifth, fifth, 0xFF0A0000u},
                                 {0xFF0000FFu, 0xFF0000FFu, fifth, fifth, 0xFF0A0000u}};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(px(dst, x, y), want[y][x]) << x << "," << y;
    // Samples beyond the source or the mask leave the destination.
    fill(dst, 0x01020304u);
    // Destination x -1 and width 6 over a given source width of 3 put two destination columns on
    // each source column. The frames have only 2 columns, so samples of column 2 fall outside.
    gfx::maskFadeScaled(dst, -1, 0, 6, 1, src, 0, 0, 3, 1, mask, 0, 0, 0, 0, 1);
    EXPECT_EQ(px(dst, 0, 0), 0xFF0000FFu); // offset 1 samples column 0
    EXPECT_EQ(px(dst, 3, 0), 0x01020304u); // offset 4 samples column 2, outside
}

} // namespace
} // namespace zelk::test
