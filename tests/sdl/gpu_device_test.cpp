// The Direct3D device on the GPU (SDL's renderer over Mesa's software OpenGL under
// Xvfb) against the reference rasterizer: the same scenes, every channel within 2, the
// same pixels covered; device loss through SDL's reset events.
#include "gfx/frame/pixel.h"
#include "gfx/gfx_state.h"
#include "platform/sdl/sdl_platform.h"
#include "raster/software_device.h"
#include "sprite/direct3d_device.h"
#include "sprite/sprite_state.h"
#include "support/test_runtime.h"
#include "xvfb_display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace zelk::test {
namespace {

// Every scene is 160 x 120, and backBuffer reads exactly this rectangle from both devices.
constexpr int32_t kW = 160, kH = 120;

// A runtime with frames and sprites over the given display, scenes built by the sprite
// commands as scripts call them.
struct SceneRun {
    TestRuntime t;
    // A null display keeps the TestRuntime's own display, so the same class builds both the GPU
    // side and the reference side.
    explicit SceneRun(platform::Display* display) {
        if (display) t.rt.platform.display = display;
        gfx::attachGfx(t.rt);
        sprite::attachSprites(t.rt);
    }
    // The integer arguments are pushed in order and the angle, when `real` is set, comes last. The
    // result is popped only if the command grew the task's stack, so a command that leaves nothing
    // yields 0 (spset here) while spget yields its new sprite.
    int32_t command(Cmd cmd, std::initializer_list<int32_t> args, float angle = 0,
                    bool real = false) {
        const int before = t.task().top;
        for (int32_t a : args)
            t.pushInt(a);
        if (real) t.pushReal(angle);
        dispatchCommand(t.rt, t.task(), static_cast<int32_t>(cmd));
        return t.task().top > before ? t.popInt() : 0;
    }
    gfx::Frame& frame(int32_t f) { return *gfx::frameAt(t.rt, f); }
    // Before the tick, the whole screen is marked dirty and a render is requested, so renderTick
    // has a request to serve and the full screen to redraw.
    void draw() {
        sprite::markWholeScreenDirty(t.rt);
        t.rt.renderRequested = true;
        t.rt.renderTick(t.rt);
    }
    platform::Direct3DDevice& device() { return *sprite::direct3DDevice(t.rt); }
    std::vector<uint32_t> backBuffer() {
        std::vector<uint32_t> px(static_cast<size_t>(kW * kH));
        EXPECT_TRUE(device().readBackBuffer(0, 0, kW, kH, px.data()));
        // Only the red, green and blue bytes take part in the comparisons; each pixel's alpha byte
        // is cleared.
        for (uint32_t& p : px)
            p &= 0x00FFFFFFu;
        return px;
    }
};

// The scene: a background, opaque, keyed and alpha sprites with opacity, enlarged and
// shrunk sprites, rotations, additive blends, unscaled masks of several bases and
// gains, and a hard-light sprite.
void buildScene(SceneRun& r, bool coverageOnly) {
    // Each buildScene call seeds its own generator with 99 and draws from it in the same order, so
    // the GPU and reference runs get identical noisy pictures.
    std::mt19937 rng(99);
    EXPECT_EQ(r.command(Cmd::c_screen, {kW, kH, 32, 64}), 2);
    auto picture = [&](int32_t w, int32_t h, int32_t mode, bool smooth) {
        // The frame command returns the new frame's number, which the sprites below refer to.
        const int32_t f = r.command(Cmd::c_frame, {w, h, 32, mode});
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // The smooth picture is a gradient with full alpha: at (10, 5) red is 40 + 30 =
                // 70, green 30 + 20 = 50 and blue 50, giving 0xFF463232.
                uint32_t c = smooth ? 0xFF000000u | uint32_t(40 + 3 * x) << 16 |
                                          uint32_t(30 + 4 * y) << 8 | uint32_t((x * y) & 0xFF)
                                    : static_cast<uint32_t>(rng());
                // In the coverage pass every source pixel is white, so the comparison can only
                // show where sprites land.
                if (coverageOnly) c = 0xFFFFFFFFu;
                // In mode-0 noisy pictures about one pixel in five becomes 0x00FF00, whose alpha
                // byte is zero.
                if (!coverageOnly && mode == 0 && !smooth && rng() % 5 == 0) c = 0x00FF00u;
                gfx::writeRaw(r.frame(f), x, y, c);
            }
        return f;
    };
    // Priorities rise in creation order, so later sprites get higher numbers.
    int32_t prio = 0;
    auto sprite = [&](int32_t f, int32_t sx, int32_t sy, int32_t sw, int32_t sh, int32_t attr,
                      int32_t x, int32_t y, int32_t w, int32_t h, float angle) {
        const int32_t s = r.command(Cmd::c_spget, {});
        r.command(Cmd::c_spset, {s, f, sx, sy, sw, sh});
        r.command(Cmd::c_spmove, {s, attr, x, y, w, h, prio++}, angle, true);
        return s;
    };
    // The full-screen background is left out of the coverage pass; painted white, it would make
    // every pixel count as covered.
    if (!coverageOnly) sprite(picture(kW, kH, 0, true), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f);
    const int32_t noisy = picture(24, 24, 0, false);
    const int32_t soft = picture(24, 24, 2, false);
    const int32_t smooth = picture(40, 40, 0, true);
    sprite(noisy, 0, 0, 0, 0, 0, 4, 4, 0, 0, 0.0f);
    sprite(soft, 0, 0, 0, 0, 8 | 180 << 8, 30, 4, 0, 0, 0.0f);
    sprite(smooth, 2, 2, 20, 20, 0, 60, 2, 50, 37, 0.0f); // enlarged
    sprite(noisy, 0, 0, 24, 24, 0, 115, 4, 11, 9, 0.0f);  // shrunk: by point
    // Rotations sample inside the picture only (a margin around the source rectangle).
    for (int i = 0; i < 5; ++i)
        sprite(smooth, 6, 6, 28 - 2 * (i % 2), 22, 0, 8 + 30 * i, 48, 0, 0, 0.3f + 1.1f * i);
    if (!coverageOnly) {
        sprite(soft, 0, 0, 0, 0, 1 << 16 | 8 | 200 << 8, 40, 20, 0, 0, 0.0f);  // additive
        sprite(noisy, 0, 0, 0, 0, 8 << 16, 50, 25, 0, 0, 0.0f);                // additive (type 8)
        sprite(soft, 0, 0, 0, 0, 7 << 16 | 8 | 160 << 8, 130, 90, 0, 0, 0.0f); // hard light
        // The mask is an 8-bit frame written byte by byte as x * 10 + y: (3, 5) holds 35, and the
        // largest, (23, 23), holds 253, still inside a byte.
        const int32_t mask = r.command(Cmd::c_frame, {24, 24, 8, 0});
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 24; ++x)
                r.frame(mask).row(y)[x] = static_cast<uint8_t>(x * 10 + y);
        // Mask sprite i takes base[i] and gain[i] as its spatr arguments; only the fourth one (i
        // == 3) also passes 30 in the middle slot.
        const int32_t base[] = {0, 60, -40, 0, -10};
        const int32_t gain[] = {1, 2, 4, 14, 7};
        for (int i = 0; i < 5; ++i) {
            const int32_t s = sprite(soft, 0, 0, 0, 0, 0, 4 + 30 * i, 88, 0, 0, 0.0f);
            r.command(Cmd::c_spatr, {s, mask, base[i], i == 3 ? 30 : 0, gain[i]});
        }
    }
}

class GpuDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!test::useXvfb(why)) GTEST_SKIP() << why;
        std::string error;
        // Without a GPU the window would take SDL's software renderer; naming OpenGL
        // keeps the device on Mesa's software OpenGL.
        setenv("SDL_RENDER_DRIVER", "opengl", 1);
        sdl_ = platform::sdl::SdlPlatform::open(1, error);
        ASSERT_TRUE(sdl_) << error;
        // The variable is removed before the assertion, so a failed open cannot leave the OpenGL
        // driver forced for later tests.
        const bool opened = sdl_->display().openMainWindow("gpu", kW, kH);
        unsetenv("SDL_RENDER_DRIVER");
        ASSERT_TRUE(opened);
        // Without a Direct3D device on the display there is nothing to compare, so the test is
        // skipped rather than failed.
        if (!sdl_->display().direct3DDevice()) GTEST_SKIP() << "no accelerated renderer here";
    }
    std::unique_ptr<platform::sdl::SdlPlatform> sdl_;
};

TEST_F(GpuDevice, DrawsTheReferencePictureWithinTwoStepsPerChannel) {
    for (bool coverageOnly : {false, true}) {
        SCOPED_TRACE(coverageOnly ? "coverage" : "colours");
        // Both runs build the scene from scratch; only the GPU one draws through the SDL display.
        SceneRun gpu(&sdl_->display()), ref(nullptr);
        buildScene(gpu, coverageOnly);
        buildScene(ref, coverageOnly);
        gpu.draw();
        ref.draw();
        // Confirms that the GPU run really drew through the display's device and did not fall back
        // to another one.
        ASSERT_EQ(&gpu.device(), sdl_->display().direct3DDevice()) << "drawn on the GPU";
        ASSERT_NE(&ref.device(), nullptr);
        const auto g = gpu.backBuffer(), e = ref.backBuffer();
        int bad = 0, covered = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint32_t a = g[static_cast<size_t>(y * kW + x)],
                               b = e[static_cast<size_t>(y * kW + x)];
                // Covered counts the reference pixels that are not black; more than 19200 / 8 =
                // 2400 must be, so a nearly empty scene cannot pass.
                covered += b != 0;
                bool close = true;
                // The shifts 0, 8 and 16 pick blue, green and red: 0x102030 against 0x112232
                // differs by 1, 2 and 2, which counts as close.
                for (int s = 0; s < 24; s += 8)
                    close &= std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) <= 2;
                // Covered on one side only: a black pixel against a drawn one.
                if (coverageOnly) close &= (a == 0) == (b == 0);
                // Only the first 8 mismatches are reported; `bad` still counts them all.
                if (!close && ++bad <= 8)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): GPU " << std::hex << a
                                  << ", reference " << b;
            }
        EXPECT_EQ(bad, 0);
        EXPECT_GT(covered, kW * kH / 8);
    }
}

TEST_F(GpuDevice, TheWindowShowsTheDevicesPictureAndALostDeviceIsRecovered) {
    SceneRun gpu(&sdl_->display());
    buildScene(gpu, false);
    gpu.draw();
    std::vector<uint32_t> shown;
    int w = 0, h = 0;
    ASSERT_TRUE(sdl_->display().shownPicture(shown, w, h));
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    // The window shows the device's back buffer pixel for pixel, once alpha is cleared.
    EXPECT_EQ(shown, gpu.backBuffer());

    // A device-reset event is queued and pumped, so the SDL UI handles the loss before the next
    // draw.
    SDL_Event reset{};
    reset.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&reset);
    sdl_->ui().pumpMessages();
    gpu.draw();
    // The draw after the reset records one recovery, releases every frame texture and leaves a
    // render requested.
    EXPECT_EQ(sprite::spriteState(gpu.t.rt).d3d.recoveries, 1);
    EXPECT_TRUE(gpu.t.rt.renderRequested) << "drawn again on the next tick";
    for (const auto& f : gfx::gfxState(gpu.t.rt).frames)
        if (f) {
            EXPECT_EQ(f->texture, nullptr) << "every texture released";
        }
    // The next tick serves that request, clearing the flag, and the window again shows the back
    // buffer.
    gpu.t.rt.renderTick(gpu.t.rt);
    EXPECT_FALSE(gpu.t.rt.renderRequested);
    ASSERT_TRUE(sdl_->display().shownPicture(shown, w, h));
    EXPECT_EQ(shown, gpu.backBuffer());
}

} // namespace
} // namespace zelk::test
