// The compositor tick: when it draws and presents, what it presents, and how frame
// changes and sprite commands grow the dirty rectangle.
#include "sprite_fixture.h"

#include "gfx/draw/draw_ops.h"
#include "sprite/compositor.h"

namespace zelk::test {
namespace {

using gfx::Frame;

class Tick : public SpriteTest {
  protected:
    int32_t bg = -1;
    void screenWith(int32_t useDirectX, int32_t w = 640, int32_t h = 480) {
        rt().env.useDirectX = useDirectX;
        makeScreen(w, h, 8);
        bg = newFrame(w, h);
        fill(frame(bg), 0xFF203040u);
        place(bg, 0, 0, 0);
    }
    uint32_t at(const std::vector<uint32_t>& px, int32_t x, int32_t y) {
        return px[static_cast<size_t>(y * screen().image.width + x)];
    }
};

TEST_F(Tick, NothingIsDrawnOrPresentedWithoutARequest) {
    screenWith(0);
    EXPECT_FALSE(dirty().empty());
    rt().renderTick(rt());
    rt().renderTick(rt());
    EXPECT_EQ(t.display.presents(), 0);
    // The rectangle keeps growing until a tick with a request.
    call(Cmd::c_spmove2, {0, 700, 0});
    EXPECT_EQ(dirty(), box(0, 0, 1340, 480)) << "clamped by the ticks, then grown";
    tick();
    EXPECT_EQ(t.display.presents(), 1);
    EXPECT_FALSE(rt().renderRequested);
    EXPECT_TRUE(dirty().empty());
    tick();
    EXPECT_EQ(t.display.presents(), 1) << "an empty rectangle presents nothing";
}

TEST_F(Tick, SkipChecksQuitFlagAndInactiveWindow) {
    screenWith(0);
    rt().quitFlag = 1;
    tick();
    EXPECT_EQ(t.display.presents(), 0);
    EXPECT_TRUE(rt().renderRequested);
    rt().quitFlag = 0;

    // Without a request the tick only records its time; while another window is
    // active that happens at most once a second.
    rt().renderRequested = false;
    t.clock.set(5000);
    rt().renderTick(rt());
    EXPECT_EQ(st().lastAttemptMs, 5000u);
    t.ui.destroyMainWindow(); // the main window is no longer the active one
    t.clock.set(5999);
    rt().renderTick(rt());
    EXPECT_EQ(st().lastAttemptMs, 5000u);
    t.clock.set(6000);
    rt().renderTick(rt());
    EXPECT_EQ(st().lastAttemptMs, 6000u);
    // A request is never skipped for that.
    t.clock.set(6001);
    tick();
    EXPECT_EQ(st().lastAttemptMs, 6001u);
    EXPECT_EQ(t.display.presents(), 1);
}

TEST_F(Tick, OnlyTheDirtyBoxIsRedrawnAndPresented) {
    screenWith(0);
    const int32_t f = newFrame(100, 100);
    fill(frame(f), 0xFFFFFFFFu);
    const int32_t s = place(f, 0, 0, 1);
    tick();
    // Change the background behind the display's back: only redrawn parts show it.
    fill(frame(bg), 0xFF0000FFu);
    spmove(s, 0, 10, 0, 100, 100, 1);
    EXPECT_EQ(dirty(), box(0, 0, 110, 100));
    tick();
    EXPECT_EQ(t.display.presents(), 2);
    const auto px = shown();
    EXPECT_EQ(at(px, 0, 0), 0x0000FFu) << "uncovered, redrawn";
    EXPECT_EQ(at(px, 9, 100), 0x0000FFu);
    EXPECT_EQ(at(px, 10, 0), 0xFFFFFFu);
    EXPECT_EQ(at(px, 109, 99), 0xFFFFFFu);
    EXPECT_EQ(at(px, 110, 50), 0x0000FFu);
    EXPECT_EQ(at(px, 111, 50), 0x203040u) << "outside the box: untouched";
    EXPECT_EQ(at(px, 50, 101), 0x203040u);
    EXPECT_EQ(at(px, 639, 479), 0x203040u);
}

TEST_F(Tick, CommonCaseDrawsOnlyInsideTheDirtyBoxOtherCasesWhole) {
    screenWith(0, 64, 48);
    const int32_t f = newFrame(20, 20);
    fill(frame(f), 0xFF00AA00u);
    place(f, 0, 0, 1);
    const int32_t scaled = place(f, 30, 0, 2);
    spmove(scaled, 0, 30, 0, 30, 30, 2);
    tick();
    dirty().clear();
    dirty().add(5, 6);
    dirty().add(40, 10);
    tick();
    const Frame& image = screen().image;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const bool inBox = x >= 5 && x <= 40 && y >= 6 && y <= 10;
            uint32_t want = inBox ? 0xFF203040u : 0u;
            if (x < 20 && y < 20 && inBox) want = 0xFF00AA00u;
            if (x >= 30 && x < 60 && y < 30) want = 0xFF00AA00u; // scaled: drawn whole
            ASSERT_EQ(image.row32(y)[x], want) << x << "," << y;
        }
}

// GDI leaves out a box of one column or row; DirectDraw presents it.  Both empty the
// rectangle.
TEST_F(Tick, SingleColumnBoxesByBackEnd) {
    struct Case {
        int32_t useDirectX;
        int presents;
    } cases[] = {{0, 1}, {1, 2}};
    for (const auto& c : cases) {
        TestRuntime fresh;
        gfx::attachGfx(fresh.rt);
        sprite::attachSprites(fresh.rt);
        fresh.rt.env.useDirectX = c.useDirectX;
        for (int32_t v : {64, 48, 32, 4})
            fresh.pushInt(v);
        dispatchCommand(fresh.rt, fresh.task(), static_cast<int32_t>(Cmd::c_screen));
        auto& d = sprite::spriteState(fresh.rt).dirty;
        d.add(0, 0), d.add(63, 47);
        fresh.rt.renderRequested = true;
        fresh.rt.renderTick(fresh.rt);
        d.add(10, 5), d.add(10, 30); // one column
        fresh.rt.renderRequested = true;
        fresh.rt.renderTick(fresh.rt);
        EXPECT_EQ(fresh.display.presents(), c.presents) << c.useDirectX;
        EXPECT_TRUE(d.empty());
    }
}

TEST_F(Tick, WaveRedrawsItsBandAcrossTheWholeWidthEveryRequest) {
    screenWith(0);
    call(Cmd::c_spwave, {10, 100, 200, 2.0f, 1.5f, 0.1f});
    tick();
    EXPECT_EQ(t.display.presents(), 1);
    dirty().add(5, 5), dirty().add(6, 6);
    // The band's rows join the box, which stays inside the image.
    rt().renderRequested = true;
    sprite::composeScreen(rt(), screen());
    EXPECT_EQ(dirty(), box(0, 5, 639, 200));
    call(Cmd::c_spwave, {10, 400, 600, 2.0f, 1.5f, 0.1f});
    sprite::composeScreen(rt(), screen());
    EXPECT_EQ(dirty(), box(0, 5, 639, 479));
    // An empty band adds nothing.
    dirty().clear();
    call(Cmd::c_spwave, {10, 200, 100, 2.0f, 1.5f, 0.1f});
    tick();
    EXPECT_EQ(t.display.presents(), 1);
}

TEST_F(Tick, ALinkLoopStopsTheWalkSetsTheTitleAndKeepsTheRequest) {
    screenWith(0);
    const int32_t s = place(bg, 0, 0, 1);
    sprite(s).next = &sprite(s); // never made by the commands
    tick();
    EXPECT_EQ(t.display.presents(), 0);
    EXPECT_TRUE(rt().renderRequested);
    EXPECT_EQ(utf8(t.ui.title()), "スプライトリンクがループしています");
    // The frame-change walk stops there too.
    dirty().clear();
    gfx::fillRect(rt(), frame(bg), 0, 0, 1, 1, 0);
    EXPECT_EQ(dirty(), box(0, 0, 1, 1)) << "the head was still visited";
}

TEST_F(Tick, FrameChangesMarkThePointsOfEverySpriteThatShowsTheFrame) {
    screenWith(0);
    const int32_t f = newFrame(100, 50);
    const int32_t a = spget();
    spset(a, f, 10, 10, 40, 20);
    spmove(a, 0, 100, 200, 80, 60, 1); // scaled 2 × 3
    place(f, 0, 0, -1);                // hidden: not notified
    call(Cmd::c_spgroup, {0, 1, 2, 255});
    dirty().clear();
    gfx::markFrameChanged(rt(), frame(f), 15, 12);
    EXPECT_EQ(dirty(), box(101 + 2 * 5, 202 + 3 * 2, 101 + 2 * 5, 202 + 3 * 2));
    // Points are clamped to the source rectangle.
    dirty().clear();
    gfx::markFrameChanged(rt(), frame(f), 0, 99);
    EXPECT_EQ(dirty(), box(101, 202 + 60 * 19 / 20, 101, 202 + 60 * 19 / 20));
    // Another frame, and the screen image itself, mark nothing.
    dirty().clear();
    gfx::markFrameChanged(rt(), frame(newFrame(4, 4)), 1, 1);
    gfx::markFrameChanged(rt(), screen().image, 1, 1);
    EXPECT_TRUE(dirty().empty());
    // No source size to scale by: the whole sprite.
    sprite(a).sourceWidth = 0;
    dirty().clear();
    gfx::markFrameChanged(rt(), frame(f), 1, 1);
    EXPECT_EQ(dirty(), box(101, 202, 181, 262));
}

TEST_F(Tick, DrawingIntoAShownFrameAndAFrameInTheSlotLaterAreShown) {
    screenWith(0, 64, 48);
    const int32_t slot = 7;
    const int32_t s = spget();
    spset(s, slot, 0, 0, 16, 16); // the slot is still empty
    spmove(s, 0, 8, 8, 16, 16, 1);
    tick();
    EXPECT_EQ(at(shown(), 10, 10), 0x203040u);
    // Frames take the lowest free slot: fill slots up to 7.
    int32_t f = -1;
    while (f < slot)
        f = newFrame(16, 16);
    ASSERT_EQ(f, slot);
    gfx::fillRect(rt(), frame(f), 0, 0, 16, 16, 0xFFABCDEFu); // notifies the sprite
    tick();
    EXPECT_EQ(at(shown(), 10, 10), 0xABCDEFu);
    EXPECT_EQ(at(shown(), 23, 23), 0xABCDEFu);
    EXPECT_EQ(at(shown(), 24, 24), 0x203040u);
}

} // namespace
} // namespace zelk::test
