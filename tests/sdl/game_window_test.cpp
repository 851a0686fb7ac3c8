// Whole games in the real window under Xvfb: the runtime attached as the executable
// attaches it, the main window opened, input replayed from event scripts.  The window
// must show exactly the picture a run without window composes, at every scale and in
// full screen, and the replayed input must reach the scripts.
#include "display/display_state.h"
#include "gfx/gfx_state.h"
#include "platform/clock.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/headless_ui.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/text_codec.h"
#include "sprite/sprite_state.h"
#include "support/script.h"
#include "vm/builtins.h"
#include "vm/input_state.h"
#include "vm/main_loop.h"
#include "vm/statements.h"
#include "xvfb_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace zelk::test {
namespace {

// A game in this process over the given services: task 0 runs `code`, started the way
// the executable starts a game (held keys released, main window opened, input method
// closed).
class InProcessGame {
  public:
    InProcessGame(platform::Platform services, std::vector<uint8_t> code, int32_t wantedMode)
        : code_(std::move(code)), rtp_(std::make_unique<Runtime>(services)) {
        Runtime& rt = *rtp_;
        registerStatements(rt.commands);
        registerBuiltinFunctions(rt.commands);
        registerSystemCommands(rt.commands);
        gfx::attachGfx(rt);
        sprite::attachSprites(rt);
        display::attachDisplay(rt);
        releaseHeldKeys(rt);
        rt.env.wantedScreenMode = wantedMode;
        EXPECT_TRUE(display::createMainWindow(rt));
        ScriptTask* task = createTask(rt, 0);
        task->code.data = code_.data();
        task->code.size = static_cast<int32_t>(code_.size());
        task->name = "autoexec";
        task->halted = false;
        task->wakeTime = rt.nowMs();
        task->marker = -1;
        task->number = 0;
        task->next = -1;
        rt.platform.ui->imeClose();
    }

    // Runs the main loop until the game ends or `ms` of clock time passed; the window
    // then goes, as at the end of a run.
    void run(uint64_t ms) {
        Runtime& rt = *rtp_;
        MainLoopOptions options;
        options.runMs = ms;
        mainLoop(rt, options);
        if (rt.platform.ui->mainWindowExists() && rt.quitFlag < 2)
            rt.platform.ui->destroyMainWindow();
    }

    Runtime& rt() { return *rtp_; }

    std::vector<uint32_t> picture() {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(rtp_->platform.display->shownPicture(pixels, w, h));
        return pixels;
    }

  private:
    std::vector<uint8_t> code_;
    std::unique_ptr<Runtime> rtp_;
};

// Frames filled with boxes and lines, a background, a picture and a square that moves
// over the picture for 25 ticks, then the game ends.
const char* kPictureGame = R"(
.equ bg 1
.equ pic 2
.equ dot 3
.equ sbg 4
.equ spic 5
.equ sdot 6
.equ x 7
        var 99
        push 160
        push 120
        push 32
        push 8
        screen
        set
        eos
        var bg
        push 160
        push 120
        push 32
        push 0
        frame
        set
        eos
        var pic
        push 64
        push 48
        push 32
        push 0
        frame
        set
        eos
        var dot
        push 12
        push 12
        push 32
        push 0
        frame
        set
        eos
        var bg
        push 0
        push 0
        push 160
        push 120
        push 0x203040
        full
        var bg
        push 3
        push 110
        push 150
        push 7
        push 0xFFEE00
        line
        var pic
        push 0
        push 0
        push 64
        push 48
        push 0xC02020
        full
        var pic
        push 8
        push 8
        push 48
        push 32
        push 0x20C040
        full
        var dot
        push 0
        push 0
        push 12
        push 12
        push 0x4060FF
        full
        var dot
        push 5
        push 5
        push 0xFFFFFF
        pset
        var sbg
        spget
        set
        eos
        var spic
        spget
        set
        eos
        var sdot
        spget
        set
        eos
        var sbg
        var bg
        push 0
        push 0
        push 0
        push 0
        spset
        var spic
        var pic
        push 0
        push 0
        push 0
        push 0
        spset
        var sdot
        var dot
        push 0
        push 0
        push 0
        push 0
        spset
        var sbg
        push 0
        push 0
        push 0
        push 0
        push 0
        push 0
        pushf 0.0
        spmove
        var spic
        push 0
        push 30
        push 40
        push 0
        push 0
        push 5
        pushf 0.0
        spmove
        var x
        push 0
        set
        eos
loop:   var sdot
        push 0
        var x
        push 50
        push 0
        push 0
        push 6
        pushf 0.0
        spmove
        var x
        push 4
        addset
        eos
        var 99
        waitframe
        set
        eos
        pushl loop
        var x
        push 100
        lt
        nifgoto
        end
)";

// Reports the input the game sees in its title every tick.
const char* kInputGame = R"(
        var 99
        push 160
        push 120
        push 32
        push 8
        screen
        set
        eos
        imeon
        push "input game"
        title
loop:   var 10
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
        push 2
        mouse
        set
        eos
        var 13
        push 9
        input
        set
        eos
        var 14
        push 2
        input
        set
        eos
        var 15
        push 7
        input
        set
        eos
        var 16
        keyget
        set
        eos
        var 17
        push 321
        input
        set
        eos
        var 18
        push 2
        screenmode
        set
        eos
        push "m\v{10},\v{11} b\v{12} w\v{13} z\v{14} s\v{15} c\v{16} k\v{17} f\v{18}"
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

// Shows a 160 x 120 screen and waits; with close mode 1 it reports close requests.
const char* kWaitingGame = R"(
        var 99
        push 160
        push 120
        push 32
        push 8
        screen
        set
        eos
        push "waiting"
        title
loop:   waitframe
        eos
        pushl loop
        push 1
        nifgoto
        end
)";

const char* kCloseModeGame = R"(
        var 99
        push 2
        closemode
        set
        eos
loop:   var 1
        push 0
        closemode
        set
        eos
        push "close \v{1}"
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

class GameWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        if (!useXvfb(why)) GTEST_SKIP() << why;
    }

    // The picture a run without window shows at its end.
    static std::vector<uint32_t> headlessPicture(const char* source, uint64_t ms) {
        auto clock = platform::makeVirtualClock(0);
        platform::HeadlessUi ui(nullptr);
        platform::HeadlessInput input;
        platform::HeadlessDisplay display;
        InProcessGame game({clock.get(), &ui, &input, &display}, assembleOrFail(source), 0);
        game.run(ms);
        return game.picture();
    }

    struct WindowRun {
        std::unique_ptr<platform::Clock> clock = platform::makeVirtualClock(0);
        std::unique_ptr<platform::sdl::SdlPlatform> sdl;
        std::unique_ptr<InProcessGame> game;
        std::FILE* log = std::tmpfile();
        ~WindowRun() {
            game.reset();
            if (log) std::fclose(log);
        }
        // The lines written for boxes and titles, consecutive repeats left out.
        std::vector<std::string> lines() {
            std::vector<std::string> out;
            std::fflush(log);
            std::rewind(log);
            char buf[512];
            while (std::fgets(buf, sizeof buf, log)) {
                std::string line(buf);
                if (!line.empty() && line.back() == '\n') line.pop_back();
                if (out.empty() || out.back() != line) out.push_back(line);
            }
            return out;
        }
        bool saw(const std::string& line) {
            for (const auto& l : lines())
                if (l == line) return true;
            return false;
        }
    };

    // A game in the real window at `scale`, its input replayed from `events`.
    static void start(WindowRun& run, const char* source, const std::string& events, int scale = 1,
                      int32_t wantedMode = 0, bool softwareRenderer = false) {
        std::string error;
        // Mesa's GL under Xvfb reads back undefined pixels from a full-screen window.
        if (softwareRenderer) setenv("SDL_RENDER_DRIVER", "software", 1);
        run.sdl = platform::sdl::SdlPlatform::open(scale, error);
        ASSERT_TRUE(run.sdl) << error;
        ASSERT_TRUE(
            run.sdl->replay(events, *run.clock, platform::PresetAnswer::Default, error, run.log))
            << error;
        platform::Platform services{run.clock.get(), &run.sdl->ui(), &run.sdl->input(),
                                    &run.sdl->display()};
        run.game = std::make_unique<InProcessGame>(services, assembleOrFail(source), wantedMode);
        unsetenv("SDL_RENDER_DRIVER");
    }
};

TEST_F(GameWindow, TheWindowShowsTheHeadlessPictureAtEveryScaleAndInFullScreen) {
    const std::vector<uint32_t> expected = headlessPicture(kPictureGame, 2000);
    ASSERT_EQ(expected.size(), 160u * 120u);
    struct Case {
        int scale;
        int32_t wantedMode;
    } cases[] = {{1, 0}, {2, 0}, {3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " mode " + std::to_string(c.wantedMode));
        WindowRun run;
        start(run, kPictureGame, "", c.scale, c.wantedMode, c.wantedMode == 1);
        run.game->run(2000);
        EXPECT_EQ(run.game->rt().env.currentScreenMode, c.wantedMode);
        // 1024 x 768 holds 160 x 120 six times: the game screen stands at (5, 4) of a
        // display of 170 x 128 game pixels.
        EXPECT_EQ(run.game->rt().centringX, c.wantedMode == 1 ? 5 : 0);
        EXPECT_EQ(run.game->rt().centringY, c.wantedMode == 1 ? 4 : 0);
        const std::vector<uint32_t> shown = run.game->picture();
        ASSERT_EQ(shown.size(), expected.size());
        int bad = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != expected[i] && ++bad <= 5)
                ADD_FAILURE() << "pixel (" << i % 160 << ", " << i / 160 << "): " << std::hex
                              << shown[i] << " instead of " << expected[i];
    }
}

TEST_F(GameWindow, ReplayedInputReachesTheScripts) {
    WindowRun run;
    start(run, kInputGame,
          "40 move 40 20\n" // window pixels at scale 2: game (20, 10)
          "60 button left down\n"
          "100 button left up\n"
          "120 wheel 2\n"
          "140 key Z down\n"
          "180 key Z up\n"
          "200 key ScrollLock down\n"
          "210 key ScrollLock up\n"
          "220 text aあ\n" // two characters, read one per tick
          "300 key A down\n"
          "340 key A up\n"
          "400 window minimise\n"
          "440 window restore\n",
          2);
    run.game->run(600);
    EXPECT_TRUE(run.saw("title: m20,10 b1 w0 z0 s0 c0 k0 f0"));
    EXPECT_TRUE(run.saw("title: m20,10 b0 w240 z0 s0 c0 k0 f0"));
    EXPECT_TRUE(run.saw("title: m20,10 b0 w240 z1 s0 c0 k0 f0"));
    EXPECT_TRUE(run.saw("title: m20,10 b0 w240 z0 s1 c0 k0 f0"));
    EXPECT_TRUE(run.saw("title: m20,10 b0 w240 z0 s1 c97 k0 f0"));
    EXPECT_TRUE(run.saw("title: m20,10 b0 w240 z0 s1 c33440 k0 f0"));
    EXPECT_TRUE(run.saw("title: m20,10 b0 w240 z0 s1 c0 k1 f0"));
    EXPECT_TRUE(run.saw("title: pause"));
    EXPECT_EQ(run.game->rt().input.wheelTotal, 240);
}

TEST_F(GameWindow, AltEnterSwitchesToFullScreenWhereTheMouseIsCentred) {
    WindowRun run;
    start(run, kInputGame,
          "0 focus on\n"
          "100 key Left_Alt down\n"
          "100 key Return down alt\n"
          "150 key Return up alt\n"
          "150 key Left_Alt up\n"
          "250 move 60 48\n" // full screen at scale 6: client (10, 8), game (5, 4)
          "400 key Return down alt\n"
          "450 key Return up alt\n"
          "500 move 30 20\n",
          1, 0, true);
    run.game->run(700);
    EXPECT_TRUE(run.saw("title: m5,4 b0 w0 z0 s0 c0 k0 f1"));
    EXPECT_TRUE(run.saw("title: m30,20 b0 w0 z0 s0 c0 k0 f0"));
    EXPECT_EQ(run.game->rt().env.currentScreenMode, 0);
}

TEST_F(GameWindow, CloseAsksAndEndsTheRunOnlyWhenConfirmed) {
    WindowRun run;
    start(run, kWaitingGame,
          "answer cancel\n"
          "answer ok\n"
          "100 window close\n"
          "300 window close\n");
    run.game->run(5000);
    Runtime& rt = run.game->rt();
    EXPECT_EQ(rt.quitFlag, 2);
    EXPECT_FALSE(rt.platform.ui->mainWindowExists());
    // Ended by the second close, not by the time limit.
    EXPECT_LT(rt.platform.clock->nowMs(), 500u);
    int asked = 0;
    for (const auto& line : run.lines())
        asked += line == "[ホザメル] ホザメルを終了します";
    EXPECT_EQ(asked, 2);
}

TEST_F(GameWindow, InCloseMode1TheScriptsSeeTheRequest) {
    WindowRun run;
    start(run, kCloseModeGame, "100 window close\n");
    run.game->run(300);
    EXPECT_TRUE(run.saw("title: close 0"));
    EXPECT_TRUE(run.saw("title: close 1"));
    EXPECT_EQ(run.game->rt().quitFlag, 0);
    for (const auto& line : run.lines())
        EXPECT_EQ(line.rfind("[", 0), std::string::npos) << line;
}

} // namespace
} // namespace zelk::test
