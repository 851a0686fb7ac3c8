// The geometric copies the compositor and scripts use most - copyrot (rotateCopy) and
// zcopy (zoomCopy) - on 640 x 480 destinations, in each of their forms: the scalar form
// (the readable reference; for zcopy the form before the fast rows), the SSE2 rows (for
// copyrot the form before the AVX2 row), the AVX2 rows, and for the blending zcopy the
// AVX-512 blend.  Items are destination pixels: the items/s column reads as pixels per
// second.
#include "gfx/copy/pixel_rows.h"
#include "gfx/geometric/geometric_ops.h"
#include "gfx/gfx_state.h"
#include "paired.h"
#include "platform/clock.h"
#include "platform/headless/headless_ui.h"
#include "vm/runtime.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

using zelk::gfx::Frame;
using zelk::gfx::rows::RowForm;

// A runtime with the gfx subsystem held to one form of the pixel operations.
struct BenchRuntime {
    zelk::platform::ManualClock clock;
    zelk::platform::HeadlessUi ui{nullptr};
    zelk::platform::HeadlessInput input;
    zelk::Runtime rt{zelk::platform::Platform{&clock, &ui, &input}};
    explicit BenchRuntime(RowForm form) {
        zelk::gfx::attachGfx(rt);
        zelk::gfx::rows::usePixelForms(zelk::gfx::gfxState(rt), form);
    }
};

// False (and the benchmark marked as skipped) when the processor lacks the form.
bool formRuns(benchmark::State& state, RowForm form) {
    if (form <= zelk::gfx::rows::bestRowForm()) return true;
    state.SkipWithError("the processor lacks this instruction set");
    return false;
}

Frame randomFrame(int32_t w, int32_t h, bool alpha, uint32_t seed) {
    Frame f;
    zelk::gfx::allocateFrameStorage(f, w, h, 32);
    f.hasAlpha = alpha ? 1 : 0;
    std::mt19937 rng(seed);
    auto* p = reinterpret_cast<uint32_t*>(f.pixels);
    for (int64_t i = 0; i < int64_t(w) * h; ++i)
        p[i] = rng();
    return f;
}

void countPixels(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetBytesProcessed(state.iterations() * kPixels * 4);
}

// Every case of the geometric copies: the source size, and for copyrot the angle and
// scale, for zcopy whether mirrored and whether the source has alpha.
struct Case {
    bool rotate;
    float angle, scale;
    int32_t sw, sh;
    bool mirror, alpha;
};
constexpr Case rotation(float angle, float scale) {
    return {true, angle, scale, kWidth, kHeight, false, false};
}
constexpr Case zoom(int32_t sw, int32_t sh, bool mirror, bool alpha) {
    return {false, 0, 0, sw, sh, mirror, alpha};
}

// One draw of the case onto dst.
void draw(zelk::Runtime& rt, const Case& c, const Frame& src, Frame& dst) {
    if (c.rotate)
        zelk::gfx::rotateCopy(rt, src, 0, 0, kWidth * c.scale, kHeight * c.scale, dst, 0, 0, kWidth,
                              kHeight, c.angle);
    else if (c.mirror)
        zelk::gfx::zoomCopy(rt, dst, kWidth, 0, -kWidth, kHeight, src, 0, 0, c.sw, c.sh);
    else
        zelk::gfx::zoomCopy(rt, dst, 0, 0, kWidth, kHeight, src, 0, 0, c.sw, c.sh);
}

// The case in two forms, in turn on the same frames (see paired.h).
void BM_PairForms(benchmark::State& state, Case c, RowForm ours, RowForm reference) {
    if (!formRuns(state, ours) || !formRuns(state, reference)) return;
    BenchRuntime a(ours), b(reference);
    Frame src = randomFrame(c.sw, c.sh, c.alpha, 9), dst = randomFrame(kWidth, kHeight, false, 10);
    zelk::bench::runPaired(
        state, kPixels, [&] { draw(a.rt, c, src, dst); }, [&] { draw(b.rt, c, src, dst); });
}

// The whole 640 x 480 source rotated by angle and scaled by scale onto the destination.
void BM_Rotate(benchmark::State& state, RowForm form, float angle, float scale) {
    if (!formRuns(state, form)) return;
    BenchRuntime b(form);
    Frame src = randomFrame(kWidth, kHeight, false, 7),
          dst = randomFrame(kWidth, kHeight, false, 8);
    for (auto _ : state) {
        zelk::gfx::rotateCopy(b.rt, src, 0, 0, kWidth * scale, kHeight * scale, dst, 0, 0, kWidth,
                              kHeight, angle);
        benchmark::ClobberMemory();
    }
    countPixels(state);
}

// A sw x sh source scaled onto the whole destination (mirrored when `mirror`); a source
// with alpha is blended over the opaque destination.
void BM_Zoom(benchmark::State& state, RowForm form, int32_t sw, int32_t sh, bool mirror,
             bool alpha) {
    if (!formRuns(state, form)) return;
    BenchRuntime b(form);
    Frame src = randomFrame(sw, sh, alpha, 9), dst = randomFrame(kWidth, kHeight, false, 10);
    for (auto _ : state) {
        if (mirror)
            zelk::gfx::zoomCopy(b.rt, dst, kWidth, 0, -kWidth, kHeight, src, 0, 0, sw, sh);
        else
            zelk::gfx::zoomCopy(b.rt, dst, 0, 0, kWidth, kHeight, src, 0, 0, sw, sh);
        benchmark::ClobberMemory();
    }
    countPixels(state);
}

#define ZELK_GEOMETRIC_FORMS(fn, label, ...)                                                       \
    BENCHMARK_CAPTURE(fn, avx2, RowForm::Avx2, __VA_ARGS__)->Name(label " (AVX2)");                \
    BENCHMARK_CAPTURE(fn, sse2, RowForm::Sse2, __VA_ARGS__)->Name(label " (SSE2)");                \
    BENCHMARK_CAPTURE(fn, scalar, RowForm::Scalar, __VA_ARGS__)->Name(label " (scalar)")

ZELK_GEOMETRIC_FORMS(BM_Rotate, "copyrot/angle 0", 0.0f, 1.0f);
ZELK_GEOMETRIC_FORMS(BM_Rotate, "copyrot/angle 0.5, scale 0.8", 0.5f, 0.8f);
ZELK_GEOMETRIC_FORMS(BM_Zoom, "zcopy/enlarge 1.5", 427, 320, false, false);
ZELK_GEOMETRIC_FORMS(BM_Zoom, "zcopy/shrink 1.5", 960, 720, false, false);
ZELK_GEOMETRIC_FORMS(BM_Zoom, "zcopy/mirror", kWidth, kHeight, true, false);
BENCHMARK_CAPTURE(BM_Zoom, avx512, RowForm::Avx512, 427, 320, false, true)
    ->Name("zcopy/enlarge 1.5, alpha source (AVX-512)");
ZELK_GEOMETRIC_FORMS(BM_Zoom, "zcopy/enlarge 1.5, alpha source", 427, 320, false, true);

// The goals: copyrot's AVX2 row against the SSE2 row it replaced, zcopy's fast rows
// against the scalar form it had before them.
#define ZELK_PAIR(label, c, ours, reference)                                                       \
    BENCHMARK_CAPTURE(BM_PairForms, pair, c, ours, reference)->Name("paired/" label)
ZELK_PAIR("copyrot angle 0 AVX2 vs SSE2", rotation(0.0f, 1.0f), RowForm::Avx2, RowForm::Sse2);
ZELK_PAIR("copyrot angle 0.5, scale 0.8 AVX2 vs SSE2", rotation(0.5f, 0.8f), RowForm::Avx2,
          RowForm::Sse2);
ZELK_PAIR("zcopy enlarge 1.5 AVX2 vs scalar", zoom(427, 320, false, false), RowForm::Avx2,
          RowForm::Scalar);
ZELK_PAIR("zcopy shrink 1.5 AVX2 vs scalar", zoom(960, 720, false, false), RowForm::Avx2,
          RowForm::Scalar);
ZELK_PAIR("zcopy mirror AVX2 vs scalar", zoom(kWidth, kHeight, true, false), RowForm::Avx2,
          RowForm::Scalar);
ZELK_PAIR("zcopy enlarge 1.5, alpha source AVX2 vs scalar", zoom(427, 320, false, true),
          RowForm::Avx2, RowForm::Scalar);
ZELK_PAIR("zcopy enlarge 1.5, alpha source AVX-512 vs AVX2", zoom(427, 320, false, true),
          RowForm::Avx512, RowForm::Avx2);

} // namespace
