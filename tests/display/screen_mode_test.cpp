// Window and full-screen switching over the platform's display.
#include "display_fixture.h"

#include "display/screen_mode.h"

namespace zelk::test {
namespace {

// Each axis separately takes (display - game) / 2 with integer division, or 0 when the display is
// smaller. For example, 643 x 481 gives 3 / 2 = 1 and 1 / 2 = 0, 1920 x 1080 gives 640 and 300,
// and 700 x 400 gives 30 across but 0 down because 400 < 480.
TEST(CentringOffset, HalfTheSpareRoomRoundedDownAndNoneWhenTheDisplayIsSmaller) {
    struct Case {
        int32_t displayW, displayH, gameW, gameH, x, y;
    } cases[] = {
        {800, 600, 640, 480, 80, 60},     {640, 480, 640, 480, 0, 0}, {643, 481, 640, 480, 1, 0},
        {1920, 1080, 640, 480, 640, 300}, {600, 400, 640, 480, 0, 0}, {700, 400, 640, 480, 30, 0},
    };
    for (const auto& c : cases) {
        const auto got = display::centringOffset(c.displayW, c.displayH, c.gameW, c.gameH);
        EXPECT_EQ(got.x, c.x) << c.displayW << "x" << c.displayH;
        EXPECT_EQ(got.y, c.y) << c.displayW << "x" << c.displayH;
    }
}

class ScreenModeTest : public DisplayTest {};

// Until c_screen has made a screen, requestScreenMode returns 0, leaves the current mode at -1 and
// never touches the display.
TEST_F(ScreenModeTest, NothingHappensBeforeTheFirstScreen) {
    EXPECT_EQ(display::requestScreenMode(rt, 1), 0);
    EXPECT_EQ(rt.env.currentScreenMode, -1);
    EXPECT_TRUE(display.fullScreenRequests.empty());
    EXPECT_EQ(display.placements, 0);
}

TEST_F(ScreenModeTest, TheFirstScreenEntersTheWantedMode) {
    for (int32_t wanted : {0, 1}) {
        SCOPED_TRACE(wanted);
        // A new rig per pass makes each c_screen that runtime's first. On the default 800 x 600
        // display, full-screen centring is (800 - 640) / 2 = 80 and (600 - 480) / 2 = 60.
        DisplayRig fresh;
        fresh.rt.env.wantedScreenMode = wanted;
        fresh.makeScreen(640, 480);
        EXPECT_EQ(fresh.rt.env.currentScreenMode, wanted);
        EXPECT_EQ(fresh.display.full, wanted == 1);
        EXPECT_EQ(fresh.rt.centringX, wanted == 1 ? 80 : 0);
        EXPECT_EQ(fresh.rt.centringY, wanted == 1 ? 60 : 0);
        EXPECT_EQ(fresh.display.placedX, fresh.rt.centringX);
        EXPECT_TRUE(fresh.t.boxes().empty());
    }
}

TEST_F(ScreenModeTest, FullScreenRecordsTheDisplaySizeAndScreenmodeLeavesIt) {
    rt.env.wantedScreenMode = 0;
    makeScreen(640, 480);
    // c_screenmode leaves the requested mode as its result, and entering full screen stores the
    // display size in the sprite screen state.
    EXPECT_EQ(command(Cmd::c_screenmode, {1}), 1);
    const sprite::ScreenState* screen = sprite::screenState(rt);
    EXPECT_EQ(screen->displayWidth, 800);
    EXPECT_EQ(screen->displayHeight, 600);
    EXPECT_EQ(command(Cmd::c_screenmode, {0}), 0);
    EXPECT_EQ(rt.centringX, 0);
    EXPECT_FALSE(display.full);
    // A later screen starts from window mode.
    command(Cmd::c_screenmode, {1});
    makeScreen(320, 240);
    EXPECT_EQ(rt.env.currentScreenMode, 0);
    EXPECT_EQ(display.sizes.back(), std::make_pair(320, 240));
}

// Whether the display is too narrow (600 < 640) or refuses, requestScreenMode still returns the
// requested 1. The mode stays 0, centring and placement fall back to 0, one box names the cause by
// its number, and the switching flag is cleared afterwards.
TEST_F(ScreenModeTest, FailedFullScreenReportsAndStaysInAWindow) {
    struct Case {
        const char* what;
        int displayWidth;
        bool refuse;
        const char* box;
    } cases[] = {
        {"display too small", 600, false,
         "画面切り替え時のエラー(3)|ビデオカードに一致する画面モードがありませんので\n"
         "画面切り替えは行いません"},
        {"refused", 800, true, "画面切り替え時のエラー(2)|解像度変更に失敗しました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DisplayRig fresh;
        fresh.rt.env.wantedScreenMode = 0;
        fresh.display.displayWidth = c.displayWidth;
        fresh.display.refuseFullScreen = c.refuse;
        fresh.makeScreen(640, 480);
        EXPECT_EQ(display::requestScreenMode(fresh.rt, 1), 1);
        EXPECT_EQ(fresh.rt.env.currentScreenMode, 0);
        EXPECT_FALSE(fresh.display.full);
        EXPECT_EQ(fresh.rt.centringX, 0);
        EXPECT_EQ(fresh.display.placedX, 0);
        ASSERT_EQ(fresh.t.boxes().size(), 1u);
        EXPECT_EQ(fresh.t.boxes()[0], c.box);
        EXPECT_FALSE(display::displayState(fresh.rt).switching);
    }
}

TEST(ScreenModeDepth, WindowModeIsRefusedOnA256ColourDesktop) {
    // The desktop depth is measured when the subsystem is attached.
    RecordingDisplay display;  // outlives the runtime, which calls it when it ends
    TestRuntime t;
    // The depth is set before attachDisplay, which measures it. Full screen entered by the first
    // screen still succeeds, but the switch back to a window is refused with a box while still
    // returning 1.
    display.depth = 8;
    t.rt.platform.display = &display;
    gfx::attachGfx(t.rt);
    sprite::attachSprites(t.rt);
    display::attachDisplay(t.rt);
    t.rt.env.wantedScreenMode = 1;
    for (int32_t v : {640, 480, 32, 16})
        t.pushInt(v);
    dispatchCommand(t.rt, t.task(), static_cast<int32_t>(Cmd::c_screen));
    ASSERT_EQ(t.rt.env.currentScreenMode, 1);
    EXPECT_EQ(display::requestScreenMode(t.rt, 0), 1);
    EXPECT_EQ(t.rt.env.currentScreenMode, 1);
    EXPECT_TRUE(display.full);
    ASSERT_EQ(t.boxes().size(), 1u);
    EXPECT_EQ(t.boxes()[0],
              "モード切替失敗|デスクトップが２５６色なのでウィンドウモード切替は出来ません");
}

// refreshFullScreenPlacement does nothing in window mode. In full screen it calls placeWindow only
// when the display's reported offset differs from the runtime's centring.
TEST_F(ScreenModeTest, RefreshFollowsTheCentringInFullScreenOnly) {
    rt.env.wantedScreenMode = 0;
    makeScreen(640, 480);
    const int placements = display.placements;
    display::refreshFullScreenPlacement(rt);
    EXPECT_EQ(display.placements, placements);
    display::requestScreenMode(rt, 1);
    // The display's picture already stands at the offset: nothing to move.
    const int fullPlacements = display.placements;
    display::refreshFullScreenPlacement(rt);
    EXPECT_EQ(display.placements, fullPlacements);
    EXPECT_EQ(rt.centringX, 80);
    // A picture that stands elsewhere is moved to the offset the mouse uses.
    display.placedX = 0;
    display::refreshFullScreenPlacement(rt);
    EXPECT_EQ(display.placements, fullPlacements + 1);
    EXPECT_EQ(display.placedX, 80);
}

} // namespace
} // namespace zelk::test
