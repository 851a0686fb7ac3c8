// The masked cross-fade (acmcopy) in both forms the MMX switch chooses - the packed
// table form and the paired form, each in plain C++ and with SIMD - on 640 x 480 frames,
// beside a plain memcpy of the same 32-bit pixels.  Items are pixels: the items/s column
// reads as pixels per second.
#include "gfx/copy/pixel_rows.h"
#include "gfx/geometric/geometric_ops.h"
#include "gfx/gfx_state.h"
#include "gfx/transition/transition_ops.h"
#include "paired.h"
#include "platform/clock.h"
#include "platform/headless/headless_ui.h"
#include "vm/runtime.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int64_t kPixels = int64_t(kWidth) * kHeight;

using zelk::gfx::Frame;
using zelk::gfx::rows::RowForm;

// A runtime with the gfx subsystem (tables, switches) over the headless platform.
struct BenchRuntime {
    zelk::platform::ManualClock clock;
    zelk::platform::HeadlessUi ui{nullptr};
    zelk::platform::HeadlessInput input;
    zelk::Runtime rt{zelk::platform::Platform{&clock, &ui, &input}};
    BenchRuntime() { zelk::gfx::attachGfx(rt); }
};

Frame randomFrame(int32_t depth, uint32_t seed) {
    Frame f;
    zelk::gfx::allocateFrameStorage(f, kWidth, kHeight, depth);
    std::mt19937 rng(seed);
    for (int64_t i = 0; i < f.pitch() * kHeight; ++i)
        f.pixels[i] = static_cast<uint8_t>(rng());
    return f;
}

void BM_Memcpy(benchmark::State& state) {
    Frame src = randomFrame(32, 1), dst = randomFrame(32, 2);
    for (auto _ : state) {
        std::memcpy(dst.pixels, src.pixels, static_cast<size_t>(kPixels * 4));
        benchmark::DoNotOptimize(dst.pixels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetBytesProcessed(state.iterations() * kPixels * 4);
}
BENCHMARK(BM_Memcpy)->Name("memcpy of 640x480x4 bytes (reference)");

// False (and the benchmark marked as skipped) when the processor lacks the form.
bool formRuns(benchmark::State& state, RowForm form) {
    if (form <= zelk::gfx::rows::bestRowForm()) return true;
    state.SkipWithError("the processor lacks this instruction set");
    return false;
}

// The frames of one masked cross-fade.
struct FadeFrames {
    Frame src1 = randomFrame(32, 3), src2 = randomFrame(32, 4), mask = randomFrame(8, 5),
          dst = randomFrame(32, 6);
};

// A runtime with the MMX switch set to mmx and the rows held to form.
struct FadeRuntime : BenchRuntime {
    FadeRuntime(bool mmx, RowForm form) {
        rt.env.mmx = mmx ? 1 : 0;
        zelk::gfx::rows::usePixelForms(zelk::gfx::gfxState(rt), form);
    }
};

void maskFade(zelk::Runtime& rt, FadeFrames& f) {
    zelk::gfx::maskFade(rt, f.src1, 0, 0, f.src2, 0, 0, &f.mask, 0, 0, f.dst, 0, 0, kWidth, kHeight,
                        -64, 0, 2);
}

// mmx: the switch; form: the instruction set the rows may use.
void maskFadeBench(benchmark::State& state, bool mmx, RowForm form) {
    if (!formRuns(state, form)) return;
    FadeRuntime b(mmx, form);
    FadeFrames f;
    for (auto _ : state) {
        maskFade(b.rt, f);
        benchmark::DoNotOptimize(f.dst.pixels);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    state.SetBytesProcessed(state.iterations() * kPixels * 4);
}

// The table form (MMX switch off) in a SIMD form against its scalar form, in turn on the
// same frames (see paired.h).
void maskFadePair(benchmark::State& state, RowForm ours) {
    if (!formRuns(state, ours)) return;
    FadeRuntime a(false, ours), b(false, RowForm::Scalar);
    FadeFrames f;
    zelk::bench::runPaired(
        state, kPixels, [&] { maskFade(a.rt, f); }, [&] { maskFade(b.rt, f); });
}
BENCHMARK_CAPTURE(maskFadeBench, tableAvx2, false, RowForm::Avx2)
    ->Name("acmcopy, MMX switch off (table form, AVX2)");
BENCHMARK_CAPTURE(maskFadeBench, tableSse2, false, RowForm::Sse2)
    ->Name("acmcopy, MMX switch off (table form, SSE2)");
BENCHMARK_CAPTURE(maskFadeBench, table, false, RowForm::Scalar)
    ->Name("acmcopy, MMX switch off (table form, scalar)");
BENCHMARK_CAPTURE(maskFadeBench, pairedSse2, true, RowForm::Sse2)
    ->Name("acmcopy, MMX switch on (paired form, SSE2)");
BENCHMARK_CAPTURE(maskFadeBench, paired, true, RowForm::Scalar)
    ->Name("acmcopy, MMX switch on (paired form, scalar)");
BENCHMARK_CAPTURE(maskFadePair, sse2, RowForm::Sse2)
    ->Name("paired/acmcopy table form SSE2 vs scalar");
BENCHMARK_CAPTURE(maskFadePair, avx2, RowForm::Avx2)
    ->Name("paired/acmcopy table form AVX2 vs scalar");

} // namespace
