// A full software composition of a 640 x 480 scene of 64 sprites - an opaque
// background, 16 opaque, 16 keyed and 24 alpha sprites of 96 x 96, 4 half-transparent
// ones, one masked, one scaled and one rotated - with the whole screen dirty, in the
// SIMD and the scalar pixel forms.  Beside it the layers pixman can compose as well
// (background and opaque sprites as SRC, keyed and alpha sprites as OVER of
// premultiplied images) through our compositor and through pixman, in the same run.
// The whole scene also goes through the Direct3D composition on the reference
// rasterizer.  Items are compositor ticks: the items/s column reads as ticks per second.
//
// The display is a null display: the time measured is the composition, not the copy
// to a window.
#include "gfx/gfx_state.h"
#include "platform/clock.h"
#include "platform/headless/headless_ui.h"
#if ZELK_HAVE_SDL
#include "platform/sdl/sdl_platform.h"
#endif
#include "sprite/sprite_state.h"
#include "vm/interpreter.h"
#include "vm/runtime.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#if ZELK_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

constexpr int32_t kWidth = 640, kHeight = 480, kSide = 96;

class NullDisplay final : public zelk::platform::Display {
  public:
    bool setScreenSize(int, int) override { return true; }
    void present(const uint32_t*, int, int, int, int, int, int) override { ++presents; }
    bool shownPicture(std::vector<uint32_t>&, int&, int&) override { return false; }
    void primaryDisplaySize(int& w, int& h) override { w = 1920, h = 1080; }
    void virtualScreenSize(int& w, int& h) override { w = 1920, h = 1080; }
    int desktopDepth() override { return 32; }
    bool setFullScreen(bool on) override { return !on; }
    bool fullScreen() override { return false; }
    void centringOffset(int& x, int& y) override { x = y = 0; }
    int64_t presents = 0;
};

enum class Kind { Opaque, Keyed, Alpha };

// One sprite of the scene: what its frame holds and how it is placed.
struct Layer {
    Kind kind;
    int32_t w, h;       // frame size
    int32_t x, y;       // screen position
    int32_t attributes; // opacity bits
    int32_t dw, dh;     // screen size (0: the frame's)
    float angle;
    bool masked;
};

// The scene, background first.  `common` leaves out the layers pixman cannot compose.
std::vector<Layer> scene(bool common) {
    std::mt19937 rng(42);
    auto pos = [&](int32_t range) {
        return static_cast<int32_t>(rng() % static_cast<uint32_t>(range));
    };
    std::vector<Layer> layers{{Kind::Opaque, kWidth, kHeight, 0, 0, 0, 0, 0, 0.0f, false}};
    auto add = [&](Kind kind, int n) {
        for (int i = 0; i < n; ++i)
            layers.push_back({kind, kSide, kSide, pos(kWidth - kSide), pos(kHeight - kSide), 0, 0,
                              0, 0.0f, false});
    };
    add(Kind::Opaque, 16);
    add(Kind::Keyed, 16);
    add(Kind::Alpha, 24);
    if (common) return layers;
    for (int i = 0; i < 4; ++i) // half-transparent: own opacity 128
        layers.push_back({Kind::Opaque, kSide, kSide, pos(kWidth - kSide), pos(kHeight - kSide),
                          8 | (128 << 8), 0, 0, 0.0f, false});
    layers.push_back({Kind::Opaque, 128, 128, 300, 200, 0, 0, 0, 0.0f, true});
    layers.push_back({Kind::Alpha, kSide, kSide, 40, 300, 0, 160, 120, 0.0f, false});
    layers.push_back({Kind::Alpha, kSide, kSide, 480, 60, 0, 0, 0, 0.5f, false});
    return layers;
}

// Pixels as sprite pictures have them: keyed frames with pure-green surroundings,
// alpha frames with transparent, opaque and soft pixels.
void paint(zelk::gfx::Frame& f, Kind kind, std::mt19937& rng) {
    auto* p = reinterpret_cast<uint32_t*>(f.pixels);
    for (int64_t i = 0; i < int64_t(f.width) * f.height; ++i) {
        const uint32_t c = rng() & 0x00FFFFFFu, r = rng() % 4;
        if (kind == Kind::Keyed)
            p[i] = r == 0 ? 0xFF00FF00u : c | 0xFF000000u;
        else if (kind == Kind::Alpha)
            p[i] = c | (r == 0 ? 0u : r == 1 ? 0xFFu : rng() & 0xFFu) << 24;
        else
            p[i] = (c == 0x00FF00u ? 0x00FF01u : c) | 0xFF000000u;
    }
}

// A runtime with frames, sprites, a screen and the scene built by the script commands.
struct SceneRuntime {
    zelk::platform::ManualClock clock{1000};
    zelk::platform::HeadlessUi ui{nullptr};
    zelk::platform::HeadlessInput input;
    NullDisplay display;
    zelk::Runtime rt{zelk::platform::Platform{&clock, &ui, &input, &display}};
    std::vector<int32_t> frames;

    int32_t command(zelk::Cmd cmd, std::initializer_list<int32_t> args, float angle = 0.0f,
                    bool real = false, bool result = false) {
        zelk::ScriptTask& task = *rt.tasks[0];
        for (int32_t a : args)
            zelk::pushInt(rt, task, a);
        if (real) zelk::pushReal(rt, task, angle);
        zelk::dispatchCommand(rt, task, static_cast<int32_t>(cmd));
        return result ? zelk::ngetint(rt, task) : 0;
    }

    // `window`: the display to draw on instead of the null display (its GPU device).
    SceneRuntime(const std::vector<Layer>& layers, bool fast, bool direct3D = false,
                 zelk::platform::Display* window = nullptr) {
        if (window) rt.platform.display = window;
        zelk::createTask(rt, 0);
        zelk::gfx::attachGfx(rt);
        zelk::gfx::gfxState(rt).fastPixelOps = fast && zelk::gfx::gfxState(rt).fastPixelOps;
        zelk::gfx::gfxState(rt).avx2PixelOps = fast && zelk::gfx::gfxState(rt).avx2PixelOps;
        zelk::sprite::attachSprites(rt);
        rt.env.useDirectX = 1;
        rt.env.useDirect3D = direct3D ? 1 : 0;
        command(zelk::Cmd::c_screen, {kWidth, kHeight, 32, 64}, 0, false, true);
        std::mt19937 rng(7);
        int32_t prio = 0;
        for (const Layer& l : layers) {
            const int32_t f = command(
                zelk::Cmd::c_frame, {l.w, l.h, 32, l.kind == Kind::Alpha ? 2 : 0}, 0, false, true);
            paint(*zelk::gfx::frameAt(rt, f), l.kind, rng);
            frames.push_back(f);
            const int32_t s = command(zelk::Cmd::c_spget, {}, 0, false, true);
            command(zelk::Cmd::c_spset, {s, f, 0, 0, 0, 0});
            command(zelk::Cmd::c_spmove, {s, l.attributes, l.x, l.y, l.dw, l.dh, prio++}, l.angle,
                    true);
            if (l.masked) {
                const int32_t m = command(zelk::Cmd::c_frame, {l.w, l.h, 8, 0}, 0, false, true);
                zelk::gfx::Frame& mask = *zelk::gfx::frameAt(rt, m);
                for (int64_t i = 0; i < mask.pitch() * mask.height; ++i)
                    mask.pixels[i] = static_cast<uint8_t>(rng());
                command(zelk::Cmd::c_spatr, {s, m, 0, 0, 2});
            }
        }
    }

    void tick() {
        zelk::sprite::markWholeScreenDirty(rt);
        rt.renderRequested = true;
        rt.renderTick(rt);
    }
};

void composeBench(benchmark::State& state, bool common, bool fast) {
    SceneRuntime s(scene(common), fast);
    for (auto _ : state) {
        s.tick();
        benchmark::ClobberMemory();
    }
    if (s.display.presents != state.iterations()) state.SkipWithError("a tick did not present");
    state.SetItemsProcessed(state.iterations());
}

// The same scene through the Direct3D composition drawn by the reference rasterizer:
// every sprite redrawn per tick, textures uploaded once.
void direct3DBench(benchmark::State& state, bool fast) {
    SceneRuntime s(scene(false), fast, true);
    s.tick(); // uploads the textures
    const int64_t before = s.display.presents;
    for (auto _ : state) {
        s.tick();
        benchmark::ClobberMemory();
    }
    if (s.display.presents - before != state.iterations())
        state.SkipWithError("a tick did not present");
    state.SetItemsProcessed(state.iterations());
}

#if ZELK_HAVE_SDL
// The scene on the GPU device of a real window (under Xvfb: Mesa's software OpenGL),
// for information.  Each tick ends with the window's present; reading one pixel back
// makes the renderer finish its work inside the timed loop.
void gpuBench(benchmark::State& state) {
    std::string error;
    auto sdl = zelk::platform::sdl::displayNamed()
                   ? zelk::platform::sdl::SdlPlatform::open(1, error)
                   : nullptr;
    if (!sdl || !sdl->display().openMainWindow("bench", kWidth, kHeight) ||
        !sdl->display().direct3DDevice()) {
        state.SkipWithError("no window with an accelerated renderer (set DISPLAY)");
        return;
    }
    SceneRuntime s(scene(false), true, true, &sdl->display());
    s.tick();
    uint32_t pixel = 0;
    for (auto _ : state) {
        s.tick();
        zelk::sprite::spriteState(s.rt).d3d.device->readBackBuffer(0, 0, 1, 1, &pixel);
        benchmark::DoNotOptimize(pixel);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(gpuBench)
    ->Name("direct3d/64-sprite scene, GPU device (SDL renderer)")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
#endif

BENCHMARK_CAPTURE(direct3DBench, simd, true)
    ->Name("direct3d/64-sprite scene, reference rasterizer, SIMD forms")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(direct3DBench, scalar, false)
    ->Name("direct3d/64-sprite scene, reference rasterizer, scalar forms")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(composeBench, scene_simd, false, true)
    ->Name("compose/64-sprite scene, SIMD forms")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(composeBench, scene_scalar, false, false)
    ->Name("compose/64-sprite scene, scalar forms")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(composeBench, common_simd, true, true)
    ->Name("layers/opaque, keyed, alpha through the compositor, SIMD forms")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(composeBench, common_scalar, true, false)
    ->Name("layers/opaque, keyed, alpha through the compositor, scalar forms")
    ->Unit(benchmark::kMicrosecond);

#if ZELK_HAVE_PIXMAN
// The same layers composed by pixman: the background and the opaque sprites with SRC,
// keyed and alpha sprites with OVER of premultiplied copies (a key pixel becomes alpha
// 0), made once before timing.
void BM_PixmanLayers(benchmark::State& state) {
    const std::vector<Layer> layers = scene(true);
    std::mt19937 rng(7);
    std::vector<std::vector<uint32_t>> pixels;
    std::vector<pixman_image_t*> images;
    for (const Layer& l : layers) {
        zelk::gfx::Frame f;
        zelk::gfx::allocateFrameStorage(f, l.w, l.h, 32);
        paint(f, l.kind, rng);
        std::vector<uint32_t> top(static_cast<size_t>(l.w) * static_cast<size_t>(l.h));
        for (int32_t y = 0; y < l.h; ++y)
            for (int32_t x = 0; x < l.w; ++x) {
                uint32_t c = f.row32(y)[x];
                if (l.kind == Kind::Keyed) c = (c & 0xFFFFFF) == 0x00FF00u ? 0u : c | 0xFF000000u;
                const uint32_t a = c >> 24;
                uint32_t v = a << 24;
                for (int shift = 0; shift < 24; shift += 8)
                    v |= (((c >> shift) & 0xFF) * a / 255) << shift;
                top[static_cast<size_t>(y * l.w + x)] = l.kind == Kind::Opaque ? c : v;
            }
        pixels.push_back(std::move(top));
        images.push_back(
            pixman_image_create_bits(l.kind == Kind::Opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8,
                                     l.w, l.h, pixels.back().data(), l.w * 4));
    }
    std::vector<uint32_t> screen(static_cast<size_t>(kWidth) * kHeight);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, screen.data(), kWidth * 4);
    for (auto _ : state) {
        for (size_t i = 0; i < layers.size(); ++i) {
            const Layer& l = layers[i];
            pixman_image_composite32(l.kind == Kind::Opaque ? PIXMAN_OP_SRC : PIXMAN_OP_OVER,
                                     images[i], nullptr, dst, 0, 0, 0, 0, l.x, l.y, l.w, l.h);
        }
        benchmark::ClobberMemory();
    }
    for (pixman_image_t* img : images)
        pixman_image_unref(img);
    pixman_image_unref(dst);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PixmanLayers)
    ->Name("layers/opaque, keyed, alpha through pixman (reference)")
    ->Unit(benchmark::kMicrosecond);
#endif

} // namespace
