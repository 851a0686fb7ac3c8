// The fast (SIMD) forms of the hot copies against their scalar forms: random frames of
// odd sizes, clipped and overlapping rectangles, alphas 0, 128, 255 and others, colour
// keys, and every pair of channel values at every alpha for the alpha blend; the
// results must be the same bytes.

#include "gfx/gfx_fixture.h"

#include "gfx/copy/blend_table.h"
#include "gfx/copy/copy_ops.h"
#include "gfx/copy/pixel_rows.h"
#include "gfx/geometric/geometric_ops.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

namespace zelk::test {
namespace {

using gfx::Frame;
using gfx::rows::RowForm;

// The SIMD forms this processor runs.
std::vector<RowForm> fastForms() {
    // Collects each SIMD form that is not above bestRowForm(), in ascending order. The `<=` relies
    // on RowForm values rising with capability, which the std::min in
    // FormsChosenFromTheEnvironment also assumes. On a processor whose best form is Scalar the
    // list is empty, and every comparison loop below runs zero times.
    std::vector<RowForm> forms;
    for (RowForm f : {RowForm::Sse2, RowForm::Avx2, RowForm::Avx512})
        if (f <= gfx::rows::bestRowForm()) forms.push_back(f);
    return forms;
}

class FastPixelOps : public GfxTest {
  protected:
    // A fixed seed makes every run draw the same frames, rows and geometry, so the trial number
    // and sizes in a failure message reproduce the failing case.
    std::mt19937 rng{20240611};

    // Starts from a random 32-bit value. One draw in eight turns its colour pure green and one in
    // eight pure blue, keeping the random top byte. Then, half the time, the top byte is forced to
    // 0, 128 or 255, the alphas a random byte would rarely hit.
    uint32_t randomPixel() {
        static constexpr uint32_t kAlphas[] = {0, 128, 255};
        uint32_t v = rng();
        switch (rng() % 8) {
        case 0:
            v = (v & 0xFF000000u) | 0x00FF00;
            break; // pure green
        case 1:
            v = (v & 0xFF000000u) | 0x0000FF;
            break; // pure blue
        default:
            break;
        }
        // The shift binds tighter than `|`, so the chosen alpha lands in the top byte while the
        // masked colour keeps the low 24 bits.
        if (rng() % 2) v = (v & 0x00FFFFFFu) | kAlphas[rng() % 3] << 24;
        return v;
    }
    // Writes through writeRaw, so the stored words are exactly the randomPixel values whatever the
    // frame's hasAlpha flag.
    void randomise(Frame& f) {
        for (int32_t y = 0; y < f.height; ++y)
            for (int32_t x = 0; x < f.width; ++x)
                gfx::writeRaw(f, x, y, randomPixel());
    }
    // Gives each run identical starting frames, so scalar and fast results can differ only through
    // the selected form. The copy keeps hasAlpha and palette as well as the pixel bytes.
    static std::unique_ptr<Frame> clone(const Frame& f) {
        auto c = std::make_unique<Frame>();
        gfx::allocateFrameStorage(*c, f.width, f.height, f.depth);
        c->hasAlpha = f.hasAlpha;
        c->palette = f.palette;
        // Copies pitch * height bytes of f into the clone, relying on allocateFrameStorage giving
        // the clone the same pitch for the same width, height and depth.
        std::memcpy(c->pixels, f.pixels, static_cast<size_t>(f.pitch() * f.height));
        return c;
    }
    // "" when equal, else where and what differs.
    static std::string firstDifference(const Frame& a, const Frame& b) {
        // Reads only the width * height visible pixels through px, so padding past the width in a
        // row may differ without failing. It reports the first mismatch in row order and takes
        // both sizes from a; compare's frames are clones of one frame.
        for (int32_t y = 0; y < a.height; ++y)
            for (int32_t x = 0; x < a.width; ++x)
                if (px(a, x, y) != px(b, x, y)) {
                    char text[128];
                    std::snprintf(text, sizeof text,
                                  "first difference at %d,%d: scalar %08X fast %08X", x, y,
                                  px(a, x, y), px(b, x, y));
                    return text;
                }
        return {};
    }

    using Operation = std::function<void(Runtime&, Frame& src, Frame& dst)>;

    // Runs op with the scalar forms, then with each fast form the processor has (SSE2,
    // AVX2, AVX-512) on identical frames - the same frame as source and destination
    // when `sameFrame` - and compares.
    void compare(const char* name, int32_t srcMode, int32_t dstMode, bool sameFrame,
                 const Operation& op) {
        // None of the widths is a multiple of 4, 8 or 16, the 32-bit lane counts of SSE2, AVX2 and
        // AVX-512. Every row therefore ends in a partial vector for each form; 17 and 33 also run
        // whole vectors first.
        for (int32_t w : {1, 3, 7, 17, 33}) {
            for (int32_t h : {1, 2, 5}) {
                Frame src, dst;
                gfx::allocateFrameStorage(src, w, h, 32);
                // The destination is 2 wider and 1 taller than the source, so clipping against the
                // two frames uses different limits.
                gfx::allocateFrameStorage(dst, w + 2, h + 1, 32);
                // Mode 2 means a frame with alpha, and any other mode value means none. The comma
                // evaluates both assignments.
                src.hasAlpha = srcMode == 2, dst.hasAlpha = dstMode == 2;
                randomise(src);
                randomise(dst);
                // When sameFrame holds, op receives the destination clone twice, so the
                // overlapping in-frame paths run, and the source clone is dropped unused.
                auto run = [&](RowForm form) {
                    auto s = clone(src), d = clone(dst);
                    // The form is selected again before every op, so each run uses exactly the
                    // form it names. After compare returns, the last fast form tried stays
                    // selected.
                    gfx::rows::usePixelForms(gfx(), form);
                    if (sameFrame)
                        op(t.rt, *d, *d);
                    else
                        op(t.rt, *s, *d);
                    return d;
                };
                // The scalar result is kept, and each fast form starts from fresh clones of the
                // same src and dst. ASSERT_EQ leaves compare at the first form that differs,
                // naming the operation, form and size.
                auto reference = run(RowForm::Scalar);
                for (RowForm form : fastForms())
                    ASSERT_EQ(firstDifference(*reference, *run(form)), "")
                        << name << " (" << gfx::rows::rowFormName(form) << ") on " << w << " x "
                        << h;
            }
        }
    }
};

// ZELK_NO_SIMD and ZELK_SIMD choose the form; the switches never ask for more than the
// processor has.
TEST_F(FastPixelOps, FormsChosenFromTheEnvironment) {
    struct Case {
        const char* noSimd;
        const char* simd;
        RowForm want;
    };
    // Each case gives ZELK_NO_SIMD, then ZELK_SIMD (nullptr means unset), then the form
    // pixelFormsFromEnvironment must return. "1" in ZELK_NO_SIMD gives Scalar even when ZELK_SIMD
    // asks for avx512, while "0" does not disable the fast forms. A ZELK_SIMD value that is not a
    // form name, such as "SSE2 please", leaves the default Avx512.
    const Case cases[] = {
        {nullptr, nullptr, RowForm::Avx512}, {"1", nullptr, RowForm::Scalar},
        {"0", nullptr, RowForm::Avx512},     {"", "sse2", RowForm::Sse2},
        {nullptr, "avx2", RowForm::Avx2},    {nullptr, "scalar", RowForm::Scalar},
        {"1", "avx512", RowForm::Scalar},    {nullptr, "SSE2 please", RowForm::Avx512},
    };
    // A null value unsets the variable; any other value overwrites it (the third argument is 1).
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    // getenv's pointers may not survive later setenv calls, so the values are copied into strings
    // before the loop. Whether each pointer was null is kept as well, so an originally unset
    // variable is unset again rather than set to an empty value.
    const char* oldNoSimd = std::getenv("ZELK_NO_SIMD");
    const char* oldSimd = std::getenv("ZELK_SIMD");
    const std::string savedNoSimd = oldNoSimd ? oldNoSimd : "", savedSimd = oldSimd ? oldSimd : "";
    for (const Case& c : cases) {
        set("ZELK_NO_SIMD", c.noSimd);
        set("ZELK_SIMD", c.simd);
        EXPECT_EQ(gfx::rows::pixelFormsFromEnvironment(), c.want)
            << (c.noSimd ? c.noSimd : "-") << " " << (c.simd ? c.simd : "-");
        // The environment may ask for more than the processor has. usePixelForms caps the request,
        // so rowForm afterwards is min(want, best): on a processor whose best is Avx2, a case
        // wanting Avx512 yields Avx2.
        gfx::rows::usePixelForms(gfx(), c.want);
        const RowForm chosen = gfx::rows::rowForm(gfx());
        EXPECT_EQ(chosen, std::min(c.want, gfx::rows::bestRowForm()));
    }
    set("ZELK_NO_SIMD", oldNoSimd ? savedNoSimd.c_str() : nullptr);
    set("ZELK_SIMD", oldSimd ? savedSimd.c_str() : nullptr);
}

// Rectangles: whole, clipped on every side, and shifted (overlapping in one frame).
struct Rect {
    // A source corner, a destination corner and a size. Negative corners and sizes wider than the
    // frames force clipping on each side.
    int32_t sx, sy, dx, dy, w, h;
};
// {-3, 1, 2, -1, 9, 3} starts 3 columns left of the source and 1 row above the destination. {0, 0,
// 1, 0, 40, 4} shifts one column right, so within one frame the source and destination rows
// overlap.
const Rect kRects[] = {{0, 0, 0, 0, 64, 64}, {1, 0, -2, 1, 64, 64}, {-3, 1, 2, -1, 9, 3},
                       {0, 0, 1, 0, 40, 4},  {2, 1, 0, 0, 30, 30},  {0, 0, 3, 1, 5, 5}};

TEST_F(FastPixelOps, CopyRectMatches) {
    for (const Rect& r : kRects)
        for (auto [sm, dm] : {std::pair{0, 2}, std::pair{2, 0}, std::pair{0, 0}})
            compare("copy", sm, dm, false, [&](Runtime& rt, Frame& s, Frame& d) {
                gfx::copyRect(rt, s, r.sx, r.sy, d, r.dx, r.dy, r.w, r.h);
            });
}

TEST_F(FastPixelOps, KeyCopyMatches) {
    for (const Rect& r : kRects)
        for (auto [sm, dm] : {std::pair{2, 0}, std::pair{0, 0}, std::pair{2, 2}, std::pair{0, 2}})
            for (bool same : {false, true})
                compare("ccopy", sm, same ? sm : dm, same, [&](Runtime& rt, Frame& s, Frame& d) {
                    gfx::keyCopy(rt, s, r.sx, r.sy, d, r.dx, r.dy, r.w, r.h);
                });
}

// Every source and destination channel value at every alpha, through each form's row
// kernels that blend by the source alpha: pixel j of row r pairs source channel r with
// destination channel j.
TEST_F(FastPixelOps, AlphaBlendRowsMatchForEveryChannelPairAndAlpha) {
    // Fetched once. alphaOverOpaque takes the table explicitly, while blendKeep's signature
    // already matches Kernel and needs none.
    const int32_t* table = gfx::blendTable(gfx());
    using Kernel = std::function<void(RowForm, uint32_t*, const uint32_t*, int32_t)>;
    const std::pair<const char*, Kernel> kernels[] = {
        {"alphaOverOpaque", [&](RowForm f, uint32_t* d, const uint32_t* s,
                                int32_t n) { gfx::rows::alphaOverOpaque(f, d, s, n, table); }},
        {"blendKeep", gfx::rows::blendKeep},
    };
    // Buffers are allocated once; plain and fast are refilled from dst by assignment before each
    // kernel call.
    std::vector<uint32_t> src(256), dst(256), plain(256), fast(256);
    for (const auto& [name, kernel] : kernels)
        for (uint32_t a = 0; a < 256; ++a)
            for (uint32_t r = 0; r < 256; ++r) {
                // The source row has alpha a and all three channels r (r * 0x010101 repeats the
                // byte). Destination pixel j has every byte j, with the top byte xored by 0x5A;
                // for j = 3 that is 0x03030303 ^ 0x5A000000 = 0x59030303. Each row thus meets
                // every destination channel value once, under varied destination alphas.
                for (uint32_t j = 0; j < 256; ++j) {
                    src[j] = a << 24 | r * 0x010101u;
                    dst[j] = (j * 0x01010101u) ^ 0x5A000000u;
                }
                plain = dst;
                kernel(RowForm::Scalar, plain.data(), src.data(), 256);
                for (RowForm form : fastForms()) {
                    fast = dst;
                    kernel(form, fast.data(), src.data(), 256);
                    // std::mismatch stops at the first unequal pair; reaching plain.end() means
                    // the rows match. The offset of the difference is also its destination channel
                    // value, since pixel j carries channel j.
                    const auto diff = std::mismatch(plain.begin(), plain.end(), fast.begin());
                    ASSERT_TRUE(diff.first == plain.end())
                        << name << " " << gfx::rows::rowFormName(form) << ": alpha " << a
                        << ", source " << r << ", destination " << (diff.first - plain.begin())
                        << std::hex << ": scalar " << *diff.first << " fast " << *diff.second;
                }
            }
}

// Rows of sprite-like runs - transparent, opaque and changing alphas of random lengths -
// through the shortcuts the fast forms take over runs of equal alpha, and back.
TEST_F(FastPixelOps, AlphaOverOpaqueMatchesOnRunsOfEqualAlpha) {
    const int32_t* table = gfx::blendTable(gfx());
    // 200 trials of widths 1 to 600, long enough for several whole vectors of every form plus a
    // partial tail.
    for (int trial = 0; trial < 200; ++trial) {
        const int32_t n = 1 + static_cast<int32_t>(rng() % 600);
        std::vector<uint32_t> src, dst(n), plain, fast;
        while (static_cast<int32_t>(src.size()) < n) {
            // Kind 0 gives transparent runs and kind 1 opaque runs, each 1 to 40 pixels long. Kind
            // 2 gives runs of 1 to 150 pixels with a random alpha per pixel. The last run may take
            // src past n, but the kernels read only the first n entries.
            const uint32_t kind = rng() % 3, run = 1 + rng() % (kind == 2 ? 150 : 40);
            for (uint32_t k = 0; k < run; ++k) {
                const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : rng() & 0xFF;
                src.push_back(a << 24 | (rng() & 0xFFFFFF));
            }
        }
        // The destination is wholly random, its top byte included.
        for (uint32_t& d : dst)
            d = rng();
        plain = dst;
        gfx::rows::alphaOverOpaque(RowForm::Scalar, plain.data(), src.data(), n, table);
        for (RowForm form : fastForms()) {
            fast = dst;
            gfx::rows::alphaOverOpaque(form, fast.data(), src.data(), n, table);
            const auto diff = std::mismatch(plain.begin(), plain.end(), fast.begin());
            ASSERT_TRUE(diff.first == plain.end())
                << gfx::rows::rowFormName(form) << ", width " << n << ": first difference at "
                << (diff.first - plain.begin()) << std::hex << ": scalar " << *diff.first
                << " fast " << *diff.second;
        }
    }
}

// Nearest-neighbour scaling in every direction and ratio, clipped on every side, raw and
// blended (a source with alpha onto a frame without), between two frames and within
// one (which the fast forms leave to the scalar form).
TEST_F(FastPixelOps, ZoomCopyMatchesForRandomGeometry) {
    // Returns a value in [lo, hi], both ends included; between(-100, 100) chooses among 201
    // values.
    auto between = [&](int32_t lo, int32_t hi) {
        return lo + static_cast<int32_t>(rng() % uint32_t(hi - lo + 1));
    };
    for (int trial = 0; trial < 300; ++trial) {
        Frame src, dst;
        gfx::allocateFrameStorage(src, between(1, 70), between(1, 12), 32);
        gfx::allocateFrameStorage(dst, between(1, 90), between(1, 12), 32);
        // The moduli spread the frame alpha combinations over the trials; trial 0 has both flags
        // set and also zooms within one frame.
        src.hasAlpha = trial % 3 == 0, dst.hasAlpha = trial % 5 == 0;
        randomise(src);
        randomise(dst);
        const bool same = trial % 7 == 0;
        // Sizes may be negative. A zero dw is replaced by 1, while dh, sw and sh may still be
        // zero.
        int32_t dw = between(-100, 100), dh = between(-15, 15);
        const int32_t dx = between(-20, 100), dy = between(-5, 15);
        const int32_t sx = between(-10, 70), sy = between(-3, 12);
        const int32_t sw = between(-30, 80), sh = between(-5, 14);
        if (dw == 0) dw = 1;
        auto run = [&](RowForm form) {
            auto s = clone(src), d = clone(dst);
            gfx::rows::usePixelForms(gfx(), form);
            // zoomCopy takes the destination before the source, the reverse of copyRect's order.
            // On every seventh trial both are d and the source clone is unused.
            gfx::zoomCopy(t.rt, *d, dx, dy, dw, dh, same ? *d : *s, sx, sy, sw, sh);
            return d;
        };
        auto reference = run(RowForm::Scalar);
        for (RowForm form : fastForms())
            ASSERT_EQ(firstDifference(*reference, *run(form)), "")
                << gfx::rows::rowFormName(form) << " trial " << trial << ": " << dx << "," << dy
                << " " << dw << "x" << dh << " from " << sx << "," << sy << " " << sw << "x" << sh;
    }
}

TEST_F(FastPixelOps, CrossFadeMatchesForEveryWeightAndMmxSetting) {
    // Weights 0 and 256 are the two ends, 1 and 255 their neighbours, and 128 the midpoint.
    for (const Rect& r : kRects)
        for (int32_t weight : {0, 1, 128, 255, 256})
            for (auto [sm, dm] :
                 {std::pair{0, 0}, std::pair{2, 0}, std::pair{0, 2}, std::pair{2, 2}}) {
                compare("blendcopy", sm, dm, false, [&](Runtime& rt, Frame& s, Frame& d) {
                    // d is passed as the frame written and also as the first input at the same
                    // corner, with s as the second input.
                    gfx::crossFade(rt, d, r.dx, r.dy, d, r.dx, r.dy, s, r.sx, r.sy, r.w, r.h,
                                   weight);
                });
                // With sameFrame, s and d are the one destination clone, so output and both inputs
                // share a frame of mode dm.
                compare("blendcopy onto itself", dm, dm, true,
                        [&](Runtime& rt, Frame& s, Frame& d) {
                            gfx::crossFade(rt, d, r.dx, r.dy, d, r.dx, r.dy, s, r.sx, r.sy, r.w,
                                           r.h, weight);
                        });
                for (int32_t mmx : {0, 1}) {
                    // The runtime's mmx setting is changed before compare, so the scalar and fast
                    // runs of that pass all see the same value.
                    t.rt.env.mmx = mmx;
                    compare("acopy", sm, dm, false, [&](Runtime& rt, Frame& s, Frame& d) {
                        // The third frame is built inside op, so each run makes an identical one.
                        // i * 0x10305 is at most 119 * 0x10305 = 0x786753, below 2^24, so every
                        // pixel keeps the top byte 0x9F.
                        Frame third;
                        gfx::allocateFrameStorage(third, 20, 6, 32);
                        for (int32_t i = 0; i < 20 * 6; ++i)
                            reinterpret_cast<uint32_t*>(third.pixels)[i] =
                                0x9F000000u | uint32_t(i * 0x10305);
                        // Here d is written, s is the first input at the source corner, and third
                        // is the second input, read from (r.sy, r.sx) with the two coordinates
                        // swapped.
                        gfx::crossFade(rt, d, r.dx, r.dy, s, r.sx, r.sy, third, r.sy, r.sx, r.w,
                                       r.h, weight);
                    });
                }
            }
}

} // namespace
} // namespace zelk::test
