// The hot copies the compositor uses - copy (copyRect), ccopy (keyCopy) of a frame with
// alpha onto an opaque frame (alphas at random, and a sheet of sprites) and of a keyed
// one, blendcopy and acopy (crossFade) - at
// 640 x 480 and 1280 x 720, in each of their forms (AVX-512, AVX2, SSE2, scalar), beside
// the comparable pixman operations (SRC, OVER, OVER with a constant mask) and memcpy of
// the same bytes.  A form the processor lacks is reported as skipped.
// Items are pixels: the items/s column reads as pixels per second.
#include "gfx/copy/copy_ops.h"
#include "gfx/copy/pixel_rows.h"
#include "gfx/gfx_state.h"
#include "paired.h"
#include "platform/clock.h"
#include "platform/headless/headless_ui.h"
#include "vm/runtime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#if ZELK_HAVE_PIXMAN
#include <pixman.h>
#endif

#include <memory>

namespace {

using zelk::gfx::Frame;
using zelk::gfx::rows::RowForm;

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

// Random colours; with `alpha`, alphas spread over 0-255 with a share of 0 and 255
// as in sprite pictures (transparent surroundings, opaque inside, soft edges), pixel by
// pixel at random: the hardest case for any shortcut over runs of equal alpha.
Frame randomFrame(int32_t w, int32_t h, bool alpha, uint32_t seed) {
    Frame f;
    zelk::gfx::allocateFrameStorage(f, w, h, 32);
    f.hasAlpha = alpha ? 1 : 0;
    std::mt19937 rng(seed);
    auto* p = reinterpret_cast<uint32_t*>(f.pixels);
    for (int64_t i = 0; i < int64_t(w) * h; ++i) {
        uint32_t v = rng() & 0x00FFFFFF;
        uint32_t r = rng() % 4;
        uint32_t a = !alpha ? 0xFF : r == 0 ? 0 : r == 1 ? 0xFF : rng() & 0xFF;
        p[i] = v | a << 24;
    }
    return f;
}

// Sprite pictures laid out as a sheet: in each 96 x 96 cell an opaque disc of radius 36
// whose alpha falls to 0 over the next 4 pixels, transparent around it; random colours.
Frame spriteFrame(int32_t w, int32_t h, uint32_t seed) {
    Frame f = randomFrame(w, h, true, seed);
    auto* p = reinterpret_cast<uint32_t*>(f.pixels);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double dx = x % 96 - 47.5, dy = y % 96 - 47.5;
            const double edge = std::clamp((40.0 - std::sqrt(dx * dx + dy * dy)) / 4.0, 0.0, 1.0);
            uint32_t& v = p[int64_t(y) * w + x];
            v = (v & 0x00FFFFFF) | static_cast<uint32_t>(edge * 255) << 24;
        }
    return f;
}

int32_t width(const benchmark::State& s) {
    return static_cast<int32_t>(s.range(0));
}
int32_t height(const benchmark::State& s) {
    return static_cast<int32_t>(s.range(1));
}
void countPixels(benchmark::State& s) {
    int64_t pixels = int64_t(width(s)) * height(s);
    s.SetItemsProcessed(s.iterations() * pixels);
    s.SetBytesProcessed(s.iterations() * pixels * 4);
}

void BM_Memcpy(benchmark::State& state) {
    Frame src = randomFrame(width(state), height(state), false, 1);
    Frame dst = randomFrame(width(state), height(state), false, 2);
    for (auto _ : state) {
        std::memcpy(dst.pixels, src.pixels, static_cast<size_t>(src.pitch() * src.height));
        benchmark::ClobberMemory();
    }
    countPixels(state);
}

// margin: columns left out on each side (0 copies whole rows, which go as one block).
void BM_Copy(benchmark::State& state, RowForm form, int32_t margin) {
    BenchRuntime b(form);
    Frame src = randomFrame(width(state), height(state), false, 1);
    Frame dst = randomFrame(width(state), height(state), false, 2);
    const int32_t w = src.width - 2 * margin;
    for (auto _ : state) {
        zelk::gfx::copyRect(b.rt, src, margin, 0, dst, margin, 0, w, src.height);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(w) * src.height);
    state.SetBytesProcessed(state.iterations() * int64_t(w) * src.height * 4);
}

// Between frames whose alpha flags differ: every pixel gets alpha 0xFF.
void BM_CopyOpaque(benchmark::State& state, RowForm form) {
    if (!formRuns(state, form)) return;
    BenchRuntime b(form);
    Frame src = randomFrame(width(state), height(state), false, 1);
    Frame dst = randomFrame(width(state), height(state), true, 2);
    for (auto _ : state) {
        zelk::gfx::copyRect(b.rt, src, 0, 0, dst, 0, 0, src.width, src.height);
        benchmark::ClobberMemory();
    }
    countPixels(state);
}

// An opaque source with a share of pure-green key pixels.
void BM_KeyCopyOpaque(benchmark::State& state, RowForm form) {
    if (!formRuns(state, form)) return;
    BenchRuntime b(form);
    Frame src = randomFrame(width(state), height(state), false, 3);
    Frame dst = randomFrame(width(state), height(state), false, 4);
    auto* p = reinterpret_cast<uint32_t*>(src.pixels);
    for (int64_t i = 0; i < int64_t(src.width) * src.height; i += 3)
        p[i] = 0xFF00FF00u;
    for (auto _ : state) {
        zelk::gfx::keyCopy(b.rt, src, 0, 0, dst, 0, 0, src.width, src.height);
        benchmark::ClobberMemory();
    }
    countPixels(state);
}

void BM_KeyCopyAlpha(benchmark::State& state, RowForm form) {
    if (!formRuns(state, form)) return;
    BenchRuntime b(form);
    Frame src = randomFrame(width(state), height(state), true, 3);
    Frame dst = randomFrame(width(state), height(state), false, 4);
    for (auto _ : state) {
        zelk::gfx::keyCopy(b.rt, src, 0, 0, dst, 0, 0, src.width, src.height);
        benchmark::ClobberMemory();
    }
    countPixels(state);
}

void BM_KeyCopySprites(benchmark::State& state, RowForm form) {
    if (!formRuns(state, form)) return;
    BenchRuntime b(form);
    Frame src = spriteFrame(width(state), height(state), 3);
    Frame dst = randomFrame(width(state), height(state), false, 4);
    for (auto _ : state) {
        zelk::gfx::keyCopy(b.rt, src, 0, 0, dst, 0, 0, src.width, src.height);
        benchmark::ClobberMemory();
    }
    countPixels(state);
}

void BM_BlendCopy(benchmark::State& state, RowForm form) {
    if (!formRuns(state, form)) return;
    BenchRuntime b(form);
    Frame src = randomFrame(width(state), height(state), false, 5);
    Frame dst = randomFrame(width(state), height(state), false, 6);
    for (auto _ : state) {
        zelk::gfx::crossFade(b.rt, dst, 0, 0, dst, 0, 0, src, 0, 0, src.width, src.height, 100);
        benchmark::ClobberMemory();
    }
    countPixels(state);
}

// blendcopy of a source with alpha into a frame without: the alpha scaled by the weight.
void BM_BlendCopyAlpha(benchmark::State& state, RowForm form) {
    if (!formRuns(state, form)) return;
    BenchRuntime b(form);
    Frame src = randomFrame(width(state), height(state), true, 5);
    Frame dst = randomFrame(width(state), height(state), false, 6);
    for (auto _ : state) {
        zelk::gfx::crossFade(b.rt, dst, 0, 0, dst, 0, 0, src, 0, 0, src.width, src.height, 100);
        benchmark::ClobberMemory();
    }
    countPixels(state);
}

// acopy: the mix of two opaque frames into a third.
void BM_FadeTwo(benchmark::State& state, RowForm form) {
    if (!formRuns(state, form)) return;
    BenchRuntime b(form);
    Frame a = randomFrame(width(state), height(state), false, 5);
    Frame c = randomFrame(width(state), height(state), false, 6);
    Frame dst = randomFrame(width(state), height(state), false, 7);
    for (auto _ : state) {
        zelk::gfx::crossFade(b.rt, dst, 0, 0, a, 0, 0, c, 0, 0, a.width, a.height, 100);
        benchmark::ClobberMemory();
    }
    countPixels(state);
}

#if ZELK_HAVE_PIXMAN
// A pixman composite of whole images: a source with alpha has its straight alpha turned
// into pixman's premultiplied form first (into its own copy); `maskAlpha` >= 0 adds a
// constant mask.  The destination frame is drawn on in place.
class PixmanComposite {
  public:
    PixmanComposite(pixman_op_t op, const Frame& srcFrame, Frame& dstFrame, int maskAlpha)
        : op_(op), w_(srcFrame.width), h_(srcFrame.height),
          premultiplied_(new uint32_t[static_cast<size_t>(int64_t(w_) * h_)]) {
        const auto* s = reinterpret_cast<const uint32_t*>(srcFrame.pixels);
        uint32_t* p = premultiplied_.get();
        for (int64_t i = 0; i < int64_t(w_) * h_; ++i) {
            uint32_t a = srcFrame.hasAlpha ? s[i] >> 24 : 0xFF, v = a << 24;
            for (int shift = 0; shift < 24; shift += 8)
                v |= (((s[i] >> shift) & 0xFF) * a / 255) << shift;
            p[i] = v;
        }
        src_ = pixman_image_create_bits(srcFrame.hasAlpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, w_,
                                        h_, p, w_ * 4);
        dst_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, w_, h_,
                                        reinterpret_cast<uint32_t*>(dstFrame.pixels), w_ * 4);
        if (maskAlpha >= 0) {
            pixman_color_t c{0, 0, 0, static_cast<uint16_t>(maskAlpha * 257)};
            mask_ = pixman_image_create_solid_fill(&c);
        }
    }
    PixmanComposite(const PixmanComposite&) = delete;
    PixmanComposite& operator=(const PixmanComposite&) = delete;
    ~PixmanComposite() {
        if (mask_) pixman_image_unref(mask_);
        pixman_image_unref(src_);
        pixman_image_unref(dst_);
    }
    void operator()() {
        pixman_image_composite32(op_, src_, mask_, dst_, 0, 0, 0, 0, 0, 0, w_, h_);
    }

  private:
    pixman_op_t op_;
    int32_t w_, h_;
    std::unique_ptr<uint32_t[]> premultiplied_;
    pixman_image_t *src_ = nullptr, *dst_ = nullptr, *mask_ = nullptr;
};

enum class Source { Opaque, RandomAlpha, Sprites };
void pixmanBench(benchmark::State& state, pixman_op_t op, Source source, int maskAlpha) {
    const int32_t w = width(state), h = height(state);
    Frame srcFrame = source == Source::Sprites ? spriteFrame(w, h, 7)
                                               : randomFrame(w, h, source != Source::Opaque, 7);
    Frame dstFrame = randomFrame(w, h, false, 8);
    PixmanComposite composite(op, srcFrame, dstFrame, maskAlpha);
    for (auto _ : state) {
        composite();
        benchmark::ClobberMemory();
    }
    countPixels(state);
}
void BM_PixmanSrc(benchmark::State& s) {
    pixmanBench(s, PIXMAN_OP_SRC, Source::Opaque, -1);
}
void BM_PixmanOver(benchmark::State& s) {
    pixmanBench(s, PIXMAN_OP_OVER, Source::RandomAlpha, -1);
}
void BM_PixmanOverSprites(benchmark::State& s) {
    pixmanBench(s, PIXMAN_OP_OVER, Source::Sprites, -1);
}
void BM_PixmanOverMask(benchmark::State& s) {
    pixmanBench(s, PIXMAN_OP_OVER, Source::Opaque, 100);
}
#endif

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_Memcpy)->Name("copy/memcpy (reference)")->Apply(sizes);
// Every form of each operation, fastest first (ZELK_FORMS_AVX2: operations without an
// AVX-512 form).
#define ZELK_FORMS_AVX2(fn, label, ...)                                                            \
    BENCHMARK_CAPTURE(fn, avx2, RowForm::Avx2 __VA_OPT__(, ) __VA_ARGS__)                          \
        ->Name(label " AVX2")                                                                      \
        ->Apply(sizes);                                                                            \
    BENCHMARK_CAPTURE(fn, sse2, RowForm::Sse2 __VA_OPT__(, ) __VA_ARGS__)                          \
        ->Name(label " SSE2")                                                                      \
        ->Apply(sizes);                                                                            \
    BENCHMARK_CAPTURE(fn, scalar, RowForm::Scalar __VA_OPT__(, ) __VA_ARGS__)                      \
        ->Name(label " scalar")                                                                    \
        ->Apply(sizes)
#define ZELK_FORMS(fn, label, ...)                                                                 \
    BENCHMARK_CAPTURE(fn, avx512, RowForm::Avx512 __VA_OPT__(, ) __VA_ARGS__)                      \
        ->Name(label " AVX-512")                                                                   \
        ->Apply(sizes);                                                                            \
    ZELK_FORMS_AVX2(fn, label __VA_OPT__(, ) __VA_ARGS__)

// Frames with the same flags copy raw bytes, the same in every form.
BENCHMARK_CAPTURE(BM_Copy, whole, RowForm::Avx512, 0)->Name("copy/copy whole rows")->Apply(sizes);
BENCHMARK_CAPTURE(BM_Copy, inner, RowForm::Avx512, 8)
    ->Name("copy/copy rows less 8 columns each side")
    ->Apply(sizes);
ZELK_FORMS_AVX2(BM_CopyOpaque, "copy/into a frame with alpha");
#if ZELK_HAVE_PIXMAN
BENCHMARK(BM_PixmanSrc)->Name("copy/pixman SRC (reference)")->Apply(sizes);
#endif
ZELK_FORMS(BM_KeyCopyAlpha, "ccopy/alpha onto opaque");
ZELK_FORMS_AVX2(BM_KeyCopyOpaque, "ccopy/green key");
#if ZELK_HAVE_PIXMAN
BENCHMARK(BM_PixmanOver)->Name("ccopy/pixman OVER (reference)")->Apply(sizes);
#endif
ZELK_FORMS(BM_KeyCopySprites, "ccopy/alpha sprites onto opaque");
#if ZELK_HAVE_PIXMAN
BENCHMARK(BM_PixmanOverSprites)->Name("ccopy/pixman OVER sprites (reference)")->Apply(sizes);
#endif
ZELK_FORMS_AVX2(BM_BlendCopy, "blendcopy/weight 100");
ZELK_FORMS(BM_BlendCopyAlpha, "blendcopy/alpha source weight 100");
ZELK_FORMS_AVX2(BM_FadeTwo, "acopy/three frames weight 100");
#if ZELK_HAVE_PIXMAN
BENCHMARK(BM_PixmanOverMask)->Name("blendcopy/pixman OVER constant mask (reference)")->Apply(sizes);
#endif

// Paired benchmarks behind the goals in bench/report_goals.txt: one form of an
// operation against another form, or against pixman, on the same frames and in turn
// (see paired.h).
enum class Scene { AlphaOntoOpaque, SpritesOntoOpaque, BlendAlpha };

struct SceneFrames {
    Frame src, dst;
};

SceneFrames sceneFrames(Scene scene, int32_t w, int32_t h) {
    switch (scene) {
    case Scene::AlphaOntoOpaque:
    case Scene::BlendAlpha:
        return {randomFrame(w, h, true, 3), randomFrame(w, h, false, 4)};
    case Scene::SpritesOntoOpaque:
        return {spriteFrame(w, h, 3), randomFrame(w, h, false, 4)};
    }
    return {};
}

void drawScene(zelk::Runtime& rt, Scene scene, SceneFrames& f) {
    const int32_t w = f.src.width, h = f.src.height;
    switch (scene) {
    case Scene::AlphaOntoOpaque:
    case Scene::SpritesOntoOpaque:
        zelk::gfx::keyCopy(rt, f.src, 0, 0, f.dst, 0, 0, w, h);
        break;
    case Scene::BlendAlpha:
        zelk::gfx::crossFade(rt, f.dst, 0, 0, f.dst, 0, 0, f.src, 0, 0, w, h, 100);
        break;
    }
}

void BM_PairForms(benchmark::State& state, Scene scene, RowForm ours, RowForm reference) {
    if (!formRuns(state, ours) || !formRuns(state, reference)) return;
    BenchRuntime a(ours), b(reference);
    SceneFrames f = sceneFrames(scene, width(state), height(state));
    zelk::bench::runPaired(
        state, int64_t(width(state)) * height(state), [&] { drawScene(a.rt, scene, f); },
        [&] { drawScene(b.rt, scene, f); });
}

#if ZELK_HAVE_PIXMAN
// ccopy of an alpha source onto an opaque frame against pixman's OVER of the same
// source (premultiplied) onto the same frame.
void BM_PairPixmanOver(benchmark::State& state, Scene scene, RowForm ours) {
    if (!formRuns(state, ours)) return;
    BenchRuntime a(ours);
    SceneFrames f = sceneFrames(scene, width(state), height(state));
    PixmanComposite over(PIXMAN_OP_OVER, f.src, f.dst, -1);
    zelk::bench::runPaired(
        state, int64_t(width(state)) * height(state), [&] { drawScene(a.rt, scene, f); }, over);
}

BENCHMARK_CAPTURE(BM_PairPixmanOver, sse2, Scene::AlphaOntoOpaque, RowForm::Sse2)
    ->Name("paired/ccopy alpha onto opaque SSE2 vs pixman OVER")
    ->Apply(sizes);
BENCHMARK_CAPTURE(BM_PairPixmanOver, sse2Sprites, Scene::SpritesOntoOpaque, RowForm::Sse2)
    ->Name("paired/ccopy alpha sprites onto opaque SSE2 vs pixman OVER")
    ->Apply(sizes);
BENCHMARK_CAPTURE(BM_PairPixmanOver, avx2, Scene::AlphaOntoOpaque, RowForm::Avx2)
    ->Name("paired/ccopy alpha onto opaque AVX2 vs pixman OVER")
    ->Apply(sizes);
#endif

BENCHMARK_CAPTURE(BM_PairForms, keyAlpha512, Scene::AlphaOntoOpaque, RowForm::Avx512, RowForm::Avx2)
    ->Name("paired/ccopy alpha onto opaque AVX-512 vs AVX2")
    ->Apply(sizes);
BENCHMARK_CAPTURE(BM_PairForms, sprites512, Scene::SpritesOntoOpaque, RowForm::Avx512,
                  RowForm::Avx2)
    ->Name("paired/ccopy alpha sprites onto opaque AVX-512 vs AVX2")
    ->Apply(sizes);
BENCHMARK_CAPTURE(BM_PairForms, blend512, Scene::BlendAlpha, RowForm::Avx512, RowForm::Avx2)
    ->Name("paired/blendcopy alpha source weight 100 AVX-512 vs AVX2")
    ->Apply(sizes);

} // namespace
