// The real window under Xvfb: what the renderer shows after presents, at every scale
// and in full screen.
#include "platform/sdl/renderer_choice.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/text_codec.h"
#include "xvfb_display.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zelk::platform::sdl {
namespace {

// A screen-image colour that differs from pixel to pixel and from one salt to another.
uint32_t colour(int x, int y, uint32_t salt) {
    return (static_cast<uint32_t>(x * 37 + salt * 11) & 0xFF) << 16 |
           (static_cast<uint32_t>(y * 53 + salt * 3) & 0xFF) << 8 |
           (static_cast<uint32_t>(x * y + salt) & 0xFF);
}

// A screen image in frame layout (rows bottom-up) with alpha bytes the window ignores.
std::vector<uint32_t> screenImage(int w, int h, uint32_t salt) {
    std::vector<uint32_t> image(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image[static_cast<size_t>((h - 1 - y) * w + x)] = 0x80000000u | colour(x, y, salt);
    return image;
}

class RealWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!test::useXvfb(why)) GTEST_SKIP() << why;
    }
    std::unique_ptr<SdlPlatform> open(int scale) {
        std::string error;
        auto platform = SdlPlatform::open(scale, error);
        EXPECT_TRUE(platform) << error;
        return platform;
    }
    // The window system resizes windows in its own time: pumps messages (which redraw
    // the window once its new size is known) until the client area has the size.
    static void settle(SdlPlatform& platform, int width, int height) {
        for (int i = 0; i < 200; ++i) {
            platform.ui().pumpMessages();
            int w = 0, h = 0;
            SDL_GetWindowSize(platform.window().handle(), &w, &h);
            if (w == width && h == height) break;
            SDL_Delay(10);
        }
        platform.ui().pumpMessages();
    }
    // Checks the client area against the game screen drawn at (left, top) and scale.
    static void expectClientArea(SdlWindow& window, int gameW, int gameH, int scale, int left,
                                 int top, int clientW, int clientH,
                                 const std::function<uint32_t(int, int)>& expected) {
        std::vector<uint32_t> shown;
        int w = 0, h = 0;
        ASSERT_TRUE(window.readClientArea(shown, w, h));
        ASSERT_EQ(w, clientW);
        ASSERT_EQ(h, clientH);
        int bad = 0;
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px) {
                const int x = px - left, y = py - top;
                const bool inside = x >= 0 && y >= 0 && x < gameW * scale && y < gameH * scale;
                const uint32_t want = inside ? expected(x / scale, y / scale) : 0;
                const uint32_t got = shown[static_cast<size_t>(py * w + px)];
                if (got != want && ++bad <= 5)
                    ADD_FAILURE() << "window pixel (" << px << ", " << py << "): " << std::hex
                                  << got << " instead of " << want;
            }
    }
};

// The same pixels with SDL's software renderer and with OpenGL (Mesa's under Xvfb).
TEST_F(RealWindow, PresentedBoxesShowPixelExactAtEveryScale) {
    constexpr int kW = 40, kH = 30;
    for (const char* driver : {"software", "opengl"})
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(std::string(driver) + " " + std::to_string(scale));
        auto platform = open(scale);
        ASSERT_TRUE(platform);
        SdlWindow& window = platform->window();
        setenv("SDL_RENDER_DRIVER", driver, 1);
        const bool opened = window.openMainWindow(utf8ToCp932("画面の題"), 210, 49);
        unsetenv("SDL_RENDER_DRIVER");
        ASSERT_TRUE(opened);
        ASSERT_NE(window.describe().find(std::string("renderer ") + driver), std::string::npos)
            << window.describe();
        EXPECT_STREQ(SDL_GetWindowTitle(window.handle()), "画面の題");
        std::vector<uint32_t> picture;
        int w, h;
        EXPECT_FALSE(window.shownPicture(picture, w, h)) << "nothing presented yet";

        ASSERT_TRUE(window.setScreenSize(kW, kH));
        const auto first = screenImage(kW, kH, 1);
        window.present(first.data(), kW, kH, 0, 0, kW - 1, kH - 1);
        expectClientArea(window, kW, kH, scale, 0, 0, kW * scale, kH * scale,
                         [](int x, int y) { return colour(x, y, 1); });

        // Only the box handed over changes, though the whole image did.
        const auto second = screenImage(kW, kH, 2);
        window.present(second.data(), kW, kH, 5, 6, 9, 8);
        auto expected = [](int x, int y) {
            return colour(x, y, x >= 5 && x <= 9 && y >= 6 && y <= 8 ? 2 : 1);
        };
        expectClientArea(window, kW, kH, scale, 0, 0, kW * scale, kH * scale, expected);

        // The game-sized picture, also once the window is gone.
        for (bool destroyed : {false, true}) {
            if (destroyed) window.destroy();
            ASSERT_TRUE(window.shownPicture(picture, w, h)) << destroyed;
            ASSERT_EQ(w, kW);
            ASSERT_EQ(h, kH);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    ASSERT_EQ(picture[static_cast<size_t>(y * kW + x)], expected(x, y))
                        << x << ", " << y << (destroyed ? " after destruction" : "");
        }
        EXPECT_FALSE(window.exists());
        EXPECT_FALSE(window.active());
    }
}

// Without a GPU, OpenGL would be Mesa's software rasterizer, slow to start: the window
// takes SDL's software renderer (and Direct3D goes to the reference rasterizer) unless
// a render driver is named.
TEST_F(RealWindow, WithoutAGpuTheWindowTakesTheSoftwareRendererUnlessADriverIsNamed) {
    if (!openGlIsSoftwareOnly()) GTEST_SKIP() << "this machine has a GPU";
    struct Case {
        const char* driver;
        const char* shown;
        bool gpuDevice;
    };
    for (const Case& c :
         {Case{nullptr,
               "renderer software (software), Direct3D drawn by the reference rasterizer (no "
               "GPU: OpenGL would be software only)",
               false},
          Case{"opengl", "renderer opengl (accelerated), Direct3D drawn on the GPU", true}}) {
        SCOPED_TRACE(c.driver ? c.driver : "no driver named");
        auto platform = open(1);
        ASSERT_TRUE(platform);
        if (c.driver) setenv("SDL_RENDER_DRIVER", c.driver, 1);
        const bool opened = platform->window().openMainWindow("t", 40, 30);
        unsetenv("SDL_RENDER_DRIVER");
        ASSERT_TRUE(opened);
        EXPECT_NE(platform->window().describe().find(c.shown), std::string::npos)
            << platform->window().describe();
        EXPECT_EQ(platform->window().direct3DDevice() != nullptr, c.gpuDevice);
    }
}

// Mesa's own switches to its software rasterizer count as no GPU, whatever the machine.
TEST(RendererChoice, MesasSoftwareSwitchesMeanSoftwareOnly) {
    struct Case {
        const char* variable;
        const char* value;
    };
    for (const Case& c : {Case{"LIBGL_ALWAYS_SOFTWARE", "1"}, Case{"GALLIUM_DRIVER", "llvmpipe"},
                          Case{"GALLIUM_DRIVER", "softpipe"}}) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        setenv(c.variable, c.value, 1);
        EXPECT_TRUE(openGlIsSoftwareOnly());
        EXPECT_TRUE(preferSoftwareRenderer());
        setenv("SDL_RENDER_DRIVER", "opengl", 1);
        EXPECT_FALSE(preferSoftwareRenderer()) << "a named driver wins";
        unsetenv("SDL_RENDER_DRIVER");
        unsetenv(c.variable);
    }
}

// The movie layer covers the game screen at its rectangle (client coordinates in game
// pixels), enlarged with the window's scale, across later presents, until it is hidden.
TEST_F(RealWindow, TheMovieLayerCoversItsRectangleAtEveryScaleUntilHidden) {
    constexpr int kW = 40, kH = 30, kMovieX = 7, kMovieY = 5, kMovieW = 12, kMovieH = 9;
    std::vector<uint32_t> movie(static_cast<size_t>(kMovieW * kMovieH));
    for (int y = 0; y < kMovieH; ++y)
        for (int x = 0; x < kMovieW; ++x)
            movie[static_cast<size_t>(y * kMovieW + x)] = colour(x, y, 9); // top row first
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        auto platform = open(scale);
        ASSERT_TRUE(platform);
        SdlWindow& window = platform->window();
        ASSERT_TRUE(window.openMainWindow("t", kW, kH));
        ASSERT_TRUE(window.setScreenSize(kW, kH));
        const auto first = screenImage(kW, kH, 1);
        window.present(first.data(), kW, kH, 0, 0, kW - 1, kH - 1);
        window.showMovie(movie.data(), kMovieX, kMovieY, kMovieW, kMovieH);
        // A later present of the whole screen leaves the movie on top.
        const auto second = screenImage(kW, kH, 2);
        window.present(second.data(), kW, kH, 0, 0, kW - 1, kH - 1);
        expectClientArea(window, kW, kH, scale, 0, 0, kW * scale, kH * scale, [](int x, int y) {
            const bool inMovie = x >= kMovieX && x < kMovieX + kMovieW && y >= kMovieY &&
                                 y < kMovieY + kMovieH;
            return inMovie ? colour(x - kMovieX, y - kMovieY, 9) : colour(x, y, 2);
        });
        window.hideMovie();
        expectClientArea(window, kW, kH, scale, 0, 0, kW * scale, kH * scale,
                         [](int x, int y) { return colour(x, y, 2); });
    }
}

TEST_F(RealWindow, FullScreenShowsTheGameScreenCentredAtTheLargestScaleThatFits) {
    // Mesa's GL under Xvfb reads back undefined pixels from a full-screen window; the
    // software renderer shows what the window holds.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    auto platform = open(1);
    ASSERT_TRUE(platform);
    SdlWindow& window = platform->window();
    constexpr int kW = 200, kH = 150;
    const bool opened = window.openMainWindow("t", kW, kH);
    unsetenv("SDL_RENDER_DRIVER");
    ASSERT_TRUE(opened);
    ASSERT_TRUE(window.setScreenSize(kW, kH));
    const auto image = screenImage(kW, kH, 5);
    window.present(image.data(), kW, kH, 0, 0, kW - 1, kH - 1);

    // 1024 x 768 holds the game screen five times: a display of 204 x 153 game pixels.
    int dw = 0, dh = 0;
    window.fullScreenDisplaySize(dw, dh);
    EXPECT_EQ(dw, 204);
    EXPECT_EQ(dh, 153);
    ASSERT_TRUE(window.setFullScreen(true));
    EXPECT_TRUE(window.fullScreen());
    EXPECT_EQ(window.scale(), 5);
    window.placeWindow(2, 1);
    settle(*platform, 1024, 768);
    auto expected = [](int x, int y) { return colour(x, y, 5); };
    expectClientArea(window, kW, kH, 5, 10, 5, 1024, 768, expected);
    std::vector<uint32_t> picture;
    int w, h;
    ASSERT_TRUE(window.shownPicture(picture, w, h));
    EXPECT_EQ(picture[static_cast<size_t>(7 * kW + 9)], expected(9, 7));

    ASSERT_TRUE(window.setFullScreen(false));
    window.placeWindow(0, 0);
    EXPECT_EQ(window.scale(), 1);
    int cx, cy;
    window.centringOffset(cx, cy);
    EXPECT_EQ(cx, 0);
    settle(*platform, kW, kH);
    expectClientArea(window, kW, kH, 1, 0, 0, kW, kH, expected);
}

TEST_F(RealWindow, DesktopFactsComeFromTheDisplay) {
    auto platform = open(1);
    ASSERT_TRUE(platform);
    SdlWindow& window = platform->window();
    int w = 0, h = 0;
    window.primaryDisplaySize(w, h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    window.virtualScreenSize(w, h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    EXPECT_EQ(window.desktopDepth(), 32);
}

TEST_F(RealWindow, APointerAtRestIsReadWithTheWindowsPlacementOfTheMoment) {
    auto platform = open(2);
    ASSERT_TRUE(platform);
    SdlWindow& window = platform->window();
    ASSERT_TRUE(window.openMainWindow("t", 200, 150));
    ASSERT_TRUE(window.setScreenSize(200, 150));
    // The window system's pointer rests at the display's centre; the window moves
    // around it.
    ASSERT_EQ(SDL_WarpMouseGlobal(512, 384), 0) << SDL_GetError();
    // Pumps until the window system has placed the client area at (x, y), w x h.
    auto settleAt = [&](int x, int y, int w, int h) {
        for (int i = 0; i < 200; ++i) {
            platform->ui().pumpMessages();
            int px = 0, py = 0, pw = 0, ph = 0;
            SDL_GetWindowPosition(window.handle(), &px, &py);
            SDL_GetWindowSize(window.handle(), &pw, &ph);
            if (px == x && py == y && pw == w && ph == h) return;
            SDL_Delay(10);
        }
        ADD_FAILURE() << "the window did not reach (" << x << ", " << y << ") " << w << "x" << h;
    };
    auto cursor = [&] {
        int x = 0, y = 0;
        platform->input().cursorPosition(x, y);
        return std::to_string(x) + "," + std::to_string(y);
    };
    // 400 x 300 at scale 2, centred at (312, 234): window pixel (200, 150).
    settleAt(312, 234, 400, 300);
    EXPECT_EQ(cursor(), "100,75");
    // Full screen at scale 5 from (0, 0).
    ASSERT_TRUE(window.setFullScreen(true));
    window.placeWindow(2, 1);
    settleAt(0, 0, 1024, 768);
    EXPECT_EQ(cursor(), "102,76");
    ASSERT_TRUE(window.setFullScreen(false));
    window.placeWindow(0, 0);
    settleAt(312, 234, 400, 300);
    EXPECT_EQ(cursor(), "100,75");
    // The window system moves the window and resizes it; the picture keeps its scale.
    SDL_SetWindowPosition(window.handle(), 0, 0);
    SDL_SetWindowSize(window.handle(), 300, 200);
    settleAt(0, 0, 300, 200);
    EXPECT_EQ(cursor(), "256,192");
    // A new game size: 200 x 160 centred at (412, 304).
    ASSERT_TRUE(window.setScreenSize(100, 80));
    settleAt(412, 304, 200, 160);
    EXPECT_EQ(cursor(), "50,40");
}

TEST_F(RealWindow, CursorShapesSwitchBetweenTheirCursors) {
    auto platform = open(1);
    ASSERT_TRUE(platform);
    ASSERT_TRUE(platform->window().openMainWindow("t", 64, 48));
    UserInterface& ui = platform->ui();
    std::vector<SDL_Cursor*> seen;
    for (int shape = 0; shape <= 12; ++shape) {
        ui.setCursorShape(shape);
        SDL_Cursor* now = SDL_GetCursor();
        ASSERT_NE(now, nullptr) << shape;
        for (SDL_Cursor* before : seen)
            EXPECT_NE(now, before) << "shape " << shape;
        seen.push_back(now);
    }
    for (int other : {-1, 13, 100}) {
        ui.setCursorShape(other);
        EXPECT_EQ(SDL_GetCursor(), seen.back()) << other;
    }
    ui.setCursorShape(4);
    EXPECT_EQ(SDL_GetCursor(), seen[4]) << "each shape is made once";
    ui.setCursorVisible(false);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    // Over an inactive window the cursor shows.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    platform->router().route(focus);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    platform->router().route(focus);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    ui.setCursorVisible(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

} // namespace
} // namespace zelk::platform::sdl
