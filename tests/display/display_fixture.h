#pragma once
#include "display/display_state.h"
#include "gfx/gfx_state.h"
#include "sprite/sprite_state.h"
#include "support/test_runtime.h"
#include "vm/commands.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zelk::test {

// A window display that records what the display subsystem asks of it.  Full screen
// covers a display of `displayWidth` x `displayHeight` game pixels.
class RecordingDisplay final : public platform::Display {
  public:
    bool setScreenSize(int width, int height) override {
        sizes.emplace_back(width, height);
        return true;
    }
    void present(const uint32_t*, int, int, int x0, int y0, int x1, int y1) override {
        presentedBoxes.push_back({x0, y0, x1, y1});
    }
    bool shownPicture(std::vector<uint32_t>&, int&, int&) override { return false; }
    void primaryDisplaySize(int& w, int& h) override { w = displayWidth, h = displayHeight; }
    void virtualScreenSize(int& w, int& h) override { w = displayWidth, h = displayHeight; }
    int desktopDepth() override { return depth; }
    bool setFullScreen(bool on) override {
        fullScreenRequests.push_back(on);
        if (on && refuseFullScreen) return false;
        full = on;
        return true;
    }
    bool fullScreen() override { return full; }
    void centringOffset(int& x, int& y) override { x = placedX, y = placedY; }
    void placeWindow(int x, int y) override {
        placedX = x, placedY = y;
        ++placements;
    }
    void fullScreenDisplaySize(int& w, int& h) override { w = displayWidth, h = displayHeight; }
    void setWindowIcon(Icon i) override { icon = i; }

    int displayWidth = 800, displayHeight = 600, depth = 32;
    bool refuseFullScreen = false;
    bool full = false;
    int placedX = -1, placedY = -1, placements = 0;
    Icon icon = Icon::Game;
    std::vector<std::pair<int, int>> sizes;
    std::vector<bool> fullScreenRequests;
    struct Box {
        int x0, y0, x1, y1;
        bool operator==(const Box&) const = default;
    };
    std::vector<Box> presentedBoxes;
};

// A test runtime with frames, sprites and the display subsystem over a recording
// display; the window procedure is the one the platform would call.
struct DisplayRig {
    // Before the runtime: the runtime's display subsystem still calls it when it ends.
    RecordingDisplay display;
    TestRuntime t;
    Runtime& rt = t.rt;

    DisplayRig() {
        rt.platform.display = &display;
        gfx::attachGfx(rt);
        sprite::attachSprites(rt);
        display::attachDisplay(rt);
        rt.env.useDirectX = 0;
    }

    display::WindowProcedure& window() { return display::displayState(rt).procedure; }

    // Runs a command with its arguments pushed in script order; returns its result.
    int32_t command(Cmd cmd, const std::vector<int32_t>& scriptOrder) {
        for (int32_t v : scriptOrder)
            t.pushInt(v);
        const int before = t.task().top - static_cast<int>(scriptOrder.size());
        dispatchCommand(rt, t.task(), static_cast<int32_t>(cmd));
        return t.task().top > before ? t.popInt() : -999;
    }
    int32_t makeScreen(int32_t w, int32_t h) { return command(Cmd::c_screen, {w, h, 32, 16}); }
};

class DisplayTest : public ::testing::Test, public DisplayRig {};

} // namespace zelk::test
