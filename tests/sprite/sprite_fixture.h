#pragma once
#include "gfx/frame/frame_table.h"
#include "gfx/frame/pixel.h"
#include "gfx/gfx_state.h"
#include "sprite/sprite_state.h"
#include "support/test_runtime.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace zelk::test {

// A test runtime with frames and sprites attached.  Commands are called the way
// scripts call them: arguments pushed in script order (the reverse of pop order), then
// dispatched by number, so argument order and labels are part of what is tested.
class SpriteTest : public ::testing::Test {
  protected:
    using Arg = std::variant<int32_t, float>;

    TestRuntime t;
    std::mt19937 rng{2024};

    SpriteTest() {
        gfx::attachGfx(t.rt);
        sprite::attachSprites(t.rt);
    }

    Runtime& rt() { return t.rt; }
    sprite::SpriteState& st() { return sprite::spriteState(t.rt); }
    sprite::ScreenState& screen() { return *st().screen; }
    sprite::DirtyRect& dirty() { return st().dirty; }
    sprite::Sprite& sprite(int32_t n) { return screen().sprites.at(static_cast<size_t>(n)); }

    void call(Cmd command, const std::vector<Arg>& scriptOrder) {
        for (const Arg& a : scriptOrder) {
            if (auto* i = std::get_if<int32_t>(&a))
                t.pushInt(*i);
            else
                t.pushReal(std::get<float>(a));
        }
        dispatchCommand(t.rt, t.task(), static_cast<int32_t>(command));
    }
    int32_t callInt(Cmd command, const std::vector<Arg>& scriptOrder) {
        const int before = t.task().top;
        call(command, scriptOrder);
        EXPECT_EQ(t.task().top, before + 1) << "the command should push one result";
        return t.task().top > before ? t.popInt() : -999;
    }

    int32_t makeScreen(int32_t w, int32_t h, int32_t count = 16, int32_t depth = 32) {
        return callInt(Cmd::c_screen, {w, h, depth, count});
    }
    int32_t newFrame(int32_t w, int32_t h, int32_t depth = 32, int32_t mode = 0) {
        return callInt(Cmd::c_frame, {w, h, depth, mode});
    }
    gfx::Frame& frame(int32_t slot) {
        gfx::Frame* f = gfx::frameAt(t.rt, slot);
        if (!f) throw std::runtime_error("no frame in slot " + std::to_string(slot));
        return *f;
    }
    int32_t spget() { return callInt(Cmd::c_spget, {}); }
    void spset(int32_t s, int32_t f, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
        call(Cmd::c_spset, {s, f, sx, sy, sw, sh});
    }
    void spmove(int32_t s, int32_t attr, int32_t x, int32_t y, int32_t w, int32_t h, int32_t prio,
                float angle = 0.0f) {
        call(Cmd::c_spmove, {s, attr, x, y, w, h, prio, angle});
    }
    // A sprite showing the whole frame at (x, y), unscaled.
    int32_t place(int32_t f, int32_t x, int32_t y, int32_t prio, int32_t attr = 0) {
        const int32_t s = spget();
        spset(s, f, 0, 0, 0, 0);
        spmove(s, attr, x, y, 0, 0, prio);
        return s;
    }

    // The display list from the head, as sprite numbers.
    std::vector<int32_t> listOrder() {
        std::vector<int32_t> out;
        for (const sprite::Sprite* s = screen().head; s; s = s->next)
            out.push_back(static_cast<int32_t>(s - screen().sprites.data()));
        return out;
    }
    sprite::DirtyRect box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        sprite::DirtyRect d;
        d.minX = x0, d.minY = y0, d.maxX = x1, d.maxY = y1;
        return d;
    }

    // One compositor tick, as after a pass in which a task ran.
    void tick() {
        t.rt.renderRequested = true;
        t.rt.renderTick(t.rt);
    }

    static void fill(gfx::Frame& f, uint32_t v) {
        for (int32_t y = 0; y < f.height; ++y)
            for (int32_t x = 0; x < f.width; ++x)
                gfx::writeRaw(f, x, y, v);
    }
    void randomFill(gfx::Frame& f, uint32_t alphaMask = 0xFFFFFFFFu) {
        for (int32_t y = 0; y < f.height; ++y)
            for (int32_t x = 0; x < f.width; ++x)
                gfx::writeRaw(f, x, y, static_cast<uint32_t>(rng()) & alphaMask);
    }

    // The picture the display shows (0x00RRGGBB, top row first).
    std::vector<uint32_t> shown() {
        std::vector<uint32_t> px;
        int w = 0, h = 0;
        if (!t.display.shownPicture(px, w, h)) ADD_FAILURE() << "nothing was presented";
        return px;
    }

    // Last message box as "caption|text" (UTF-8), and the caption a script error makes.
    std::string lastBox() const { return t.lastCaption() + "|" + t.lastText(); }
    static std::string caption(const std::string& label) { return label + " in -1(0:test)"; }
};

} // namespace zelk::test
