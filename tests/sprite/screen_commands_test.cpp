// screen and screenmode: creation and re-creation of the screen, the back end each
// setting gives, display metrics and the window / full-screen requests.
#include "sprite_fixture.h"

#include "sprite/screen_state.h"

namespace zelk::test {
namespace {

// A display that can switch to full screen (centring a 640 x 480 game on 800 x 600)
// and records what it was asked.
class FullScreenDisplay final : public platform::Display {
  public:
    // Records each requested size in call order, so a test can compare the whole sequence, and
    // always reports success.
    bool setScreenSize(int width, int height) override {
        sizes.emplace_back(width, height);
        return true;
    }
    // Only counts presents: no pixels are kept, and shownPicture reports no picture by returning
    // false.
    void present(const uint32_t*, int, int, int, int, int, int) override { ++presents; }
    bool shownPicture(std::vector<uint32_t>&, int&, int&) override { return false; }
    // Fixed metrics that screenmode -2 to -5 read back: a 1600 x 900 primary display inside a 3520
    // x 1200 virtual screen.
    void primaryDisplaySize(int& w, int& h) override { w = 1600, h = 900; }
    void virtualScreenSize(int& w, int& h) override { w = 3520, h = 1200; }
    int desktopDepth() override { return depth; }
    // The request is logged before the refusal check, so a refused full-screen request still shows
    // in requests while full stays unchanged.
    bool setFullScreen(bool on) override {
        requests.push_back(on);
        if (on && !allowFullScreen) return false;
        full = on;
        return true;
    }
    bool fullScreen() override { return full; }
    // 80 and 60 centre a 640 x 480 game on 800 x 600: (800 - 640) / 2 = 80 and (600 - 480) / 2 =
    // 60. Window mode gives no offset.
    void centringOffset(int& x, int& y) override {
        x = full ? 80 : 0;
        y = full ? 60 : 0;
    }

    std::vector<std::pair<int, int>> sizes;
    std::vector<bool> requests;
    int presents = 0;
    // Returned by desktopDepth; a test sets it to 8 to stand for a 256-colour desktop.
    int depth = 32;
    // When false, setFullScreen(true) fails but the request is still recorded.
    bool allowFullScreen = true;
    bool full = false;
};

class ScreenCommands : public SpriteTest {
  protected:
    FullScreenDisplay display;
    // Must run before the screen is made, or the size and mode requests of screen creation go to
    // the default display and are not recorded here.
    void useFakeDisplay() { t.rt.platform.display = &display; }
};

TEST_F(ScreenCommands, BackEndFollowsTheDisplaySettings) {
    struct Case {
        int32_t useDirectX, useDirect3D, result;
    } cases[] = {{0, 1, 0}, {0, 0, 0}, {-1, 0, 0}, {-1, 1, 0}, {1, 0, 1}, {1, 1, 2}};
    for (const auto& c : cases) {
        // Each case builds its own runtime with gfx and sprites attached, so no screen carries
        // over between cases.
        TestRuntime fresh;
        gfx::attachGfx(fresh.rt);
        sprite::attachSprites(fresh.rt);
        fresh.rt.env.useDirectX = c.useDirectX;
        fresh.rt.env.useDirect3D = c.useDirect3D;
        for (int32_t v : {320, 200, 32, 8})
            fresh.pushInt(v);
        dispatchCommand(fresh.rt, fresh.task(), static_cast<int32_t>(Cmd::c_screen));
        EXPECT_EQ(fresh.popInt(), c.result) << c.useDirectX << "/" << c.useDirect3D;
        const auto& image = sprite::screenState(fresh.rt)->image;
        // Acceleration follows only whether useDirectX is positive, so the Direct3D case also has
        // mode 1.
        EXPECT_EQ(image.accelerationMode, c.useDirectX > 0 ? 1 : 0);
        EXPECT_EQ(image.depth, 32);
        EXPECT_EQ(image.hasAlpha, 0);
        // Direct3D draws on its device: the screen image has its size but no storage.
        EXPECT_EQ(image.pixels == nullptr, c.result == 2);
        EXPECT_EQ(image.width, 320);
    }
}

TEST_F(ScreenCommands, FirstScreenMakesImageTableAndWindowSize) {
    useFakeDisplay();
    EXPECT_EQ(callInt(Cmd::c_screenmode, {-6}), 210) << "the initial game screen size";
    EXPECT_EQ(makeScreen(640, 480, 12), 2) << "the default settings ask for Direct3D";
    EXPECT_EQ(screen().sprites.size(), 12u);
    EXPECT_EQ(screen().image.width, 640);
    EXPECT_EQ(screen().image.height, 480);
    EXPECT_EQ(display.sizes, (std::vector<std::pair<int, int>>{{640, 480}}));
    EXPECT_EQ(callInt(Cmd::c_screenmode, {-6}), 640);
    EXPECT_EQ(callInt(Cmd::c_screenmode, {-7}), 480);
    EXPECT_EQ(rt().env.currentScreenMode, -1) << "wanted mode -1 is only recorded";
    // Every slot of a new table starts unused, with -1 as priority, mask frame and frame slot.
    for (const auto& s : screen().sprites) {
        EXPECT_EQ(s.inUse, 0);
        EXPECT_EQ(s.priority, -1);
        EXPECT_EQ(s.maskFrame, -1);
        EXPECT_EQ(s.frameSlot, -1);
    }
}

TEST_F(ScreenCommands, ScreensThatCannotBeMadeGiveMinusOne) {
    struct Case {
        int32_t w, h, count;
    } cases[] = {{0, 480, 4},
                 {640, -1, 4},
                 {640, 480, -1},
                 {1 << 20, 1 << 20, 4},
                 {64, 64, sprite::kMaxSprites + 1}};
    // Each rejected size or count leaves no screen state at all, not a half-made one.
    for (const auto& c : cases) {
        EXPECT_EQ(makeScreen(c.w, c.h, c.count), -1) << c.w << "x" << c.h << " " << c.count;
        EXPECT_EQ(sprite::screenState(rt()), nullptr);
    }
    // A count of zero is accepted and gives an empty sprite table.
    EXPECT_EQ(makeScreen(64, 64, 0), 2);
    EXPECT_TRUE(screen().sprites.empty());
}

TEST_F(ScreenCommands, LaterScreensKeepTheSpritesAndReportFailedRecreation) {
    rt().env.useDirectX = 0;
    EXPECT_EQ(makeScreen(640, 480, 4), 0);
    const int32_t f = newFrame(10, 10);
    const int32_t s = place(f, 3, 4, 9);
    // Re-creation resizes the image but keeps the existing table, so the sprite with priority 9
    // survives and is still the only listed one.
    EXPECT_EQ(makeScreen(800, 600, 99), 0);
    EXPECT_EQ(screen().sprites.size(), 4u) << "the count of a later screen is ignored";
    EXPECT_EQ(screen().image.width, 800);
    EXPECT_EQ(sprite(s).priority, 9);
    EXPECT_EQ(listOrder(), std::vector<int32_t>{s});
    EXPECT_EQ(callInt(Cmd::c_screenmode, {-7}), 600);

    // Failed re-creation returns -2, unlike the -1 of a failed first screen.
    EXPECT_EQ(makeScreen(-5, 600), -2);
    EXPECT_EQ(screen().image.width, 800) << "the old image stays";
    EXPECT_EQ(callInt(Cmd::c_screenmode, {-6}), 800);
}

// Before any screen, screenmode -8 reports 32. A depth of 0 keeps the previous 16, and with
// useDirectX at 1 the asked 24 is ignored.
TEST_F(ScreenCommands, DepthCountsOnlyWithoutDirectXAndWhenNotZero) {
    rt().env.useDirectX = 0;
    EXPECT_EQ(callInt(Cmd::c_screenmode, {-8}), 32);
    makeScreen(64, 64, 1, 16);
    EXPECT_EQ(callInt(Cmd::c_screenmode, {-8}), 16);
    makeScreen(64, 64, 1, 0);
    EXPECT_EQ(callInt(Cmd::c_screenmode, {-8}), 16);
    rt().env.useDirectX = 1;
    makeScreen(64, 64, 1, 24);
    EXPECT_EQ(callInt(Cmd::c_screenmode, {-8}), 16);
}

TEST_F(ScreenCommands, ScreenmodeReportsDisplayMetrics) {
    useFakeDisplay();
    // Values come straight from the display's metrics; mode 7 returns 0 and sends the display no
    // request.
    EXPECT_EQ(callInt(Cmd::c_screenmode, {-2}), 1600);
    EXPECT_EQ(callInt(Cmd::c_screenmode, {-3}), 900);
    EXPECT_EQ(callInt(Cmd::c_screenmode, {-4}), 3520);
    EXPECT_EQ(callInt(Cmd::c_screenmode, {-5}), 1200);
    EXPECT_EQ(callInt(Cmd::c_screenmode, {7}), 0);
    EXPECT_TRUE(display.requests.empty());
}

TEST_F(ScreenCommands, WindowAndFullScreenRequests) {
    useFakeDisplay();
    // Wanted mode 0 makes the first screen start in window mode.
    rt().env.wantedScreenMode = 0;
    makeScreen(640, 480);
    EXPECT_EQ(rt().env.currentScreenMode, 0);
    EXPECT_EQ(callInt(Cmd::c_screenmode, {0}), 0) << "window mode stays";

    // Entering full screen copies the display's centring offset into the runtime's centringX and
    // centringY.
    EXPECT_EQ(callInt(Cmd::c_screenmode, {1}), 1);
    EXPECT_EQ(rt().centringX, 80);
    EXPECT_EQ(rt().centringY, 60);
    EXPECT_EQ(callInt(Cmd::c_screenmode, {1}), 1) << "already in full screen";
    // screenmode -9 reports the current mode without changing it.
    EXPECT_EQ(callInt(Cmd::c_screenmode, {-9}), 1);

    // A later screen leaves full screen first.
    makeScreen(640, 480);
    EXPECT_EQ(rt().env.currentScreenMode, 0);
    EXPECT_EQ(rt().centringX, 0);
    // The log ends with false: re-creating the screen asked the display to leave full screen.
    EXPECT_EQ(display.requests, (std::vector<bool>{false, true, false}));

    EXPECT_EQ(callInt(Cmd::c_screenmode, {1}), 1);
    EXPECT_EQ(callInt(Cmd::c_screenmode, {0}), 0);
    EXPECT_FALSE(display.full);
}

TEST_F(ScreenCommands, FullScreenWantedAtStartAndRefusedFullScreen) {
    useFakeDisplay();
    rt().env.wantedScreenMode = 1;
    makeScreen(640, 480);
    EXPECT_EQ(rt().env.currentScreenMode, 1);
    EXPECT_EQ(rt().centringX, 80);

    // A second runtime whose display refuses full screen: screen creation still returns 2, and the
    // run falls back to window mode.
    TestRuntime fresh;
    gfx::attachGfx(fresh.rt);
    sprite::attachSprites(fresh.rt);
    FullScreenDisplay refusing;
    refusing.allowFullScreen = false;
    fresh.rt.platform.display = &refusing;
    fresh.rt.env.wantedScreenMode = 1;
    for (int32_t v : {640, 480, 32, 4})
        fresh.pushInt(v);
    dispatchCommand(fresh.rt, fresh.task(), static_cast<int32_t>(Cmd::c_screen));
    EXPECT_EQ(fresh.popInt(), 2);
    EXPECT_EQ(fresh.rt.env.currentScreenMode, 0) << "the run stays in window mode";
    fresh.pushInt(1);
    dispatchCommand(fresh.rt, fresh.task(), static_cast<int32_t>(Cmd::c_screenmode));
    // A later full-screen request is refused too, so screenmode returns the unchanged mode 0.
    EXPECT_EQ(fresh.popInt(), 0);
}

TEST_F(ScreenCommands, WindowModeIsRefusedOnA256ColourDesktop) {
    useFakeDisplay();
    rt().env.wantedScreenMode = 1;
    makeScreen(640, 480);
    // The depth drops only after the screen exists, so the refusal comes from the screenmode call,
    // which shows the message box and stays in full screen.
    display.depth = 8;
    EXPECT_EQ(callInt(Cmd::c_screenmode, {0}), 1);
    EXPECT_EQ(lastBox(),
              "モード切替失敗|デスクトップが２５６色なのでウィンドウモード切替は出来ません");
    EXPECT_TRUE(display.full);
}

TEST_F(ScreenCommands, ShutDownReleasesTheScreen) {
    makeScreen(64, 64);
    // Making a screen installs the frameChanged hook; shutdown removes it together with the screen
    // state.
    EXPECT_NE(gfx::gfxState(rt()).frameChanged, nullptr);
    rt().shutdown();
    EXPECT_EQ(sprite::screenState(rt()), nullptr);
    EXPECT_EQ(gfx::gfxState(rt()).frameChanged, nullptr);
}

} // namespace
} // namespace zelk::test
