// A small game script run through the main loop with frames and sprites attached, as
// the executable runs it: the picture the display shows at the end, and that the
// passes without a task present nothing.
#include "support/script.h"

#include "gfx/gfx_state.h"
#include "sprite/sprite_state.h"
#include "vm/main_loop.h"

namespace zelk::test {
namespace {

// A 64 x 48 screen, a dark background frame and a white 16 x 16 square that moves
// right by 4 pixels per frame for five frames, then waits a while and ends.
const char* kMovingSquare = R"(
        var 1
        push 64
        push 48
        push 32
        push 4
        screen
        set
        var 2               ; background frame
        push 64
        push 48
        push 32
        push 0
        frame
        set
        var 2
        push 0
        push 0
        push 64
        push 48
        push 0x102030
        full
        var 3               ; square frame
        push 16
        push 16
        push 32
        push 0
        frame
        set
        var 3
        push 0
        push 0
        push 16
        push 16
        push 0xFFFFFF
        full
        var 4               ; background sprite
        spget
        set
        var 4
        var 2
        push 0
        push 0
        push 0
        push 0
        spset
        var 4
        push 0
        push 0
        push 0
        push 0
        push 0
        push 0
        pushf 0.0
        spmove
        var 5               ; square sprite
        spget
        set
        var 5
        var 3
        push 0
        push 0
        push 0
        push 0
        spset
        var 5
        push 0
        push 0
        push 8
        push 0
        push 0
        push 1
        pushf 0.0
        spmove
        var 6
        push 0
        set
loop:   var 6
        inc
        var 5
        var 6
        push 4
        mul
        push 8
        spmove2
        waitframe
        eos
        pushl loop
        var 6
        push 5
        lt
        nifgoto
        push 200
        wait
        end
)";

TEST(SpriteScript, MovingSquareThroughTheMainLoop) {
    ScriptRun run(kMovingSquare);
    // Time moves by the loop's sleeps and 1 ms per pass, as in --clock=virtual runs.
    auto clock = platform::makeVirtualClock(1000);
    run.rt.platform.clock = clock.get();
    run.task().wakeTime = run.rt.nowMs() - 1; // loaded just before the first pass
    gfx::attachGfx(run.rt);
    sprite::attachSprites(run.rt);
    run.rt.env.useDirectX = 0;
    MainLoopOptions options;
    options.runMs = 2000;
    mainLoop(run.rt, options);
    EXPECT_FALSE(run.rt.fatalRaised) << run.lastCaption() << " " << run.lastText();

    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(run.display.shownPicture(px, w, h));
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool square = x >= 20 && x < 36 && y >= 8 && y < 24;
            ASSERT_EQ(px[static_cast<size_t>(y * w + x)], square ? 0xFFFFFFu : 0x102030u)
                << x << "," << y;
        }
    // One present per pass that moved the square (the first also shows the set-up);
    // the pass that only starts the 200 ms wait has nothing dirty and presents nothing.
    EXPECT_EQ(run.display.presents(), 5);
}

} // namespace
} // namespace zelk::test
