// The zelk executable with its window under Xvfb: the picture it shows and its
// screenshot equal a run without window, input replayed from an event script reaches
// the game, and without a display the run falls back to no window.
#include "picture/png_file.h"
#include "support/game_folder.h"
#include "xvfb_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace zelk::test {
namespace {

// Two frames, three sprites, one of them moving for 20 ticks; then the game ends.
const char* kPictureGame = R"(
        var 99
        push 200
        push 150
        push 32
        push 4
        screen
        set
        eos
        var 1
        push 200
        push 150
        push 32
        push 0
        frame
        set
        eos
        var 2
        push 30
        push 20
        push 32
        push 0
        frame
        set
        eos
        var 1
        push 0
        push 0
        push 200
        push 150
        push 0x336699
        full
        var 1
        push 0
        push 149
        push 199
        push 0
        push 0xFFFF00
        line
        var 2
        push 0
        push 0
        push 30
        push 20
        push 0xE03010
        full
        var 3
        spget
        set
        eos
        var 4
        spget
        set
        eos
        var 3
        var 1
        push 0
        push 0
        push 0
        push 0
        spset
        var 4
        var 2
        push 0
        push 0
        push 0
        push 0
        spset
        var 3
        push 0
        push 0
        push 0
        push 0
        push 0
        push 0
        pushf 0.0
        spmove
        var 5
        push 0
        set
        eos
loop:   var 4
        push 0
        var 5
        var 5
        push 0
        push 0
        push 3
        pushf 0.0
        spmove
        var 5
        push 5
        addset
        eos
        var 99
        waitframe
        set
        eos
        pushl loop
        var 5
        push 100
        lt
        nifgoto
        end
)";

// Writes its tick count and what it reads of the mouse and the keyboard into its title;
// runs until closed.
const char* kInputGame = R"(
        var 99
        push 100
        push 80
        push 32
        push 4
        screen
        set
        eos
        imeon
        var 20
        push 0
        set
        eos
loop:   var 20
        inc
        eos
        var 10
        push 0
        mouse
        set
        eos
        var 11
        push 1
        mouse
        set
        eos
        var 12
        keyget
        set
        eos
        var 13
        push 2
        input
        set
        eos
        push "t\v{20} m\v{10},\v{11} c\v{12} z\v{13}"
        title
        var 99
        waitframe
        set
        eos
        pushl loop
        push 1
        nifgoto
        end
)";

class ZelkWindowRun : public ::testing::Test {
  protected:
    GameFolder game;

    void SetUp() override {
        std::string why;
        if (!useXvfb(why)) GTEST_SKIP() << why;
    }

    std::unique_ptr<picture::Image> screenshot(const std::string& name) {
        std::string error;
        auto image = std::make_unique<picture::Image>();
        const bool read = picture::readPng((game.path() / name).string(), *image, error);
        EXPECT_TRUE(read) << error;
        return read ? std::move(image) : nullptr;
    }

    static void expectSamePicture(const picture::Image& a, const picture::Image& b) {
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        int bad = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if ((a.row32(y)[x] & 0xFFFFFF) != (b.row32(y)[x] & 0xFFFFFF) && ++bad <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs";
    }

    // A windowed run of zelk on the game; `environment` is put before the command
    // ("NAME=value ...").  Each run holds its own single-copy lock, so that the tests
    // may run side by side (and beside a game someone plays).
    GameFolder::Result runWindowed(const std::vector<std::string>& options,
                                   const std::string& environment = "") {
        std::string command = "env " + environment +
                              " XDG_RUNTIME_DIR=" + shellQuote(game.path().string()) + " " +
                              shellQuote(zelkBinary());
        for (const auto& o : options)
            command += " " + shellQuote(o);
        return runCommand(command + " " + shellQuote(game.path().string()));
    }

    static bool has(const GameFolder::Result& r, const std::string& line) {
        for (const auto& l : r.errLines())
            if (l == line) return true;
        return false;
    }
    // The tick count of the last title line "title: t<ticks> ...", -1 when none.
    static int lastTick(const GameFolder::Result& r) {
        int tick = -1;
        for (const auto& l : r.errLines())
            if (l.rfind("title: t", 0) == 0) tick = std::atoi(l.c_str() + 8);
        return tick;
    }
    static bool hasEnding(const GameFolder::Result& r, const std::string& end) {
        for (const auto& l : r.errLines())
            if (l.size() >= end.size() && l.compare(l.size() - end.size(), end.size(), end) == 0)
                return true;
        return false;
    }
};

TEST_F(ZelkWindowRun, TheWindowShowsWhatARunWithoutWindowShows) {
    game.script("autoexec", kPictureGame);
    const std::string headless = (game.path() / "headless.png").string();
    auto r = game.run({"--headless", "--clock=virtual", "--screenshot=" + headless});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        const std::string shot = "window" + std::to_string(scale) + ".png";
        r = runWindowed({"--clock=virtual", "--no-setup", "--scale=" + std::to_string(scale),
                         "--screenshot=" + (game.path() / shot).string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("running headless"), std::string::npos) << r.err;
        auto windowed = screenshot(shot);
        auto reference = screenshot("headless.png");
        ASSERT_TRUE(windowed && reference);
        EXPECT_EQ(windowed->width, 200);
        expectSamePicture(*windowed, *reference);
    }
}

TEST_F(ZelkWindowRun, ReplayedInputReachesTheGameAndTheCloseBoxEndsIt) {
    game.script("autoexec", kInputGame);
    game.write("events.txt", "answer ok\n"
                             "50 move 60 30\n" // scale 2: game (30, 15)
                             "80 text Q\n"
                             "120 key Z down\n"
                             "160 key Z up\n"
                             "300 window close\n");
    // The game never ends by itself: the confirmed close ends the run long before the
    // time limit.
    auto r = runWindowed({"--clock=virtual", "--scale=2", "--run-ms=3000"},
                         "ZELK_EVENT_SCRIPT=" + shellQuote((game.path() / "events.txt").string()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // These need the window procedure: the executable attaches the display subsystem
    // (display::attachDisplay) and opens the main window (display::createMainWindow).
    EXPECT_TRUE(hasEnding(r, " m30,15 c81 z0")) << r.err;
    EXPECT_TRUE(hasEnding(r, " m30,15 c0 z1")) << r.err;
    EXPECT_TRUE(has(r, "[ホザメル] ホザメルを終了します")) << r.err;
    // A tick every 16 ms: the last one before the close at 300 ms.
    EXPECT_GT(lastTick(r), 10);
    EXPECT_LT(lastTick(r), 25);
}

TEST_F(ZelkWindowRun, APointerAtRestIsMappedWithThePlacementOfEachMoment) {
    game.script("autoexec", kInputGame);
    // The 100 x 80 game at --scale=2: a 200 x 160 client area centred on the 1024 x 768
    // display, at (412, 304).  The pointer rests at window pixel (60, 30), desktop
    // (472, 334).  Full screen draws the game at the scale 9 that fits, centred at
    // (6, 2) of a display of 113 x 85 game pixels: the same desktop point is then game
    // pixel (472 / 9 - 6, 334 / 9 - 2).
    game.write("events.txt", "answer ok\n"
                             "50 move 60 30\n"
                             "200 key Left_Alt down\n"
                             "200 key Return down alt\n"
                             "250 key Return up alt\n"
                             "250 key Left_Alt up\n"
                             "600 key Left_Alt down\n"
                             "600 key Return down alt\n"
                             "650 key Return up alt\n"
                             "650 key Left_Alt up\n"
                             "1000 window close\n");
    auto r = runWindowed({"--clock=virtual", "--scale=2", "--run-ms=3000"},
                         "ZELK_EVENT_SCRIPT=" + shellQuote((game.path() / "events.txt").string()));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The positions the script read, each change once, after the first move.
    std::vector<std::string> seen;
    for (const auto& l : r.errLines()) {
        const size_t m = l.find(" m");
        if (l.rfind("title: t", 0) != 0 || m == std::string::npos) continue;
        const std::string position = l.substr(m + 2, l.find(' ', m + 2) - m - 2);
        if (seen.empty() || seen.back() != position) seen.push_back(position);
    }
    const auto first = std::find(seen.begin(), seen.end(), "30,15");
    ASSERT_NE(first, seen.end()) << r.err;
    EXPECT_EQ(std::vector<std::string>(first, seen.end()),
              (std::vector<std::string>{"30,15", "46,35", "30,15"}))
        << r.err;
}

TEST_F(ZelkWindowRun, AWrongEventScriptIsRefused) {
    game.script("autoexec", kInputGame);
    game.write("events.txt", "10 dance\n");
    auto r = runWindowed({"--clock=virtual"},
                         "ZELK_EVENT_SCRIPT=" + shellQuote((game.path() / "events.txt").string()));
    EXPECT_EQ(r.exitCode, 64);
    EXPECT_NE(r.err.find("event script: line 1: unknown event dance"), std::string::npos) << r.err;
}

TEST_F(ZelkWindowRun, WithoutADisplayTheRunHasNoWindow) {
    game.script("autoexec", kPictureGame);
    auto r = runWindowed({"--clock=virtual", "--screenshot=" + (game.path() / "shot.png").string()},
                         "-u DISPLAY");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(has(r, "zelk: no window (neither DISPLAY nor WAYLAND_DISPLAY is set); running "
                       "headless"))
        << r.err;
    EXPECT_TRUE(screenshot("shot.png"));
}

} // namespace
} // namespace zelk::test
