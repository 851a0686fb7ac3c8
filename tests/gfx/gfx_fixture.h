#pragma once
#include "gfx/frame/frame_table.h"
#include "gfx/frame/pixel.h"
#include "gfx/gfx_state.h"
#include "support/test_runtime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace zelk::test {

// A test runtime with the gfx subsystem attached, a picture store in memory that
// bmpload reads through the data-file hook, and a record of every change
// notification.  Commands are called the way scripts call them: arguments pushed in
// script order (the reverse of pop order), then dispatched by number.
class GfxTest : public ::testing::Test {
  protected:
    using Arg = std::variant<int32_t, uint32_t, float, std::string>;
    struct Change {
        const gfx::Frame* frame;
        int32_t x, y;
        bool operator==(const Change&) const = default;
    };

    TestRuntime t;
    std::map<std::string, std::vector<uint8_t>> files; // cp932 name with extension
    std::vector<Change> changes;

    GfxTest() {
        gfx::attachGfx(t.rt);
        auto& g = gfx::gfxState(t.rt);
        g.loadFile = [this](std::string_view name, std::vector<uint8_t>& out) -> int64_t {
            auto it = files.find(std::string(name));
            if (it == files.end()) return -1;
            out = it->second;
            return static_cast<int64_t>(out.size());
        };
        recorders()[&t.rt] = &changes;
        g.frameChanged = [](Runtime& rt, const gfx::Frame& f, int32_t x, int32_t y) {
            recorders()[&rt]->push_back({&f, x, y});
        };
    }
    ~GfxTest() override { recorders().erase(&t.rt); }

    gfx::GfxState& gfx() { return gfx::gfxState(t.rt); }

    void call(Cmd command, const std::vector<Arg>& scriptOrder) {
        push(scriptOrder);
        dispatch(command);
    }
    void dispatch(Cmd command) { dispatchCommand(t.rt, t.task(), static_cast<int32_t>(command)); }
    void push(const std::vector<Arg>& scriptOrder) {
        for (const Arg& a : scriptOrder) {
            if (auto* i = std::get_if<int32_t>(&a))
                t.pushInt(*i);
            else if (auto* u = std::get_if<uint32_t>(&a))
                t.pushInt(static_cast<int32_t>(*u));
            else if (auto* f = std::get_if<float>(&a))
                t.pushReal(*f);
            else
                t.pushString(std::get<std::string>(a));
        }
    }
    void pushValue(Value* v) { zelk::pushValue(t.rt, t.task(), v); }
    int32_t callInt(Cmd command, const std::vector<Arg>& scriptOrder) {
        int before = t.task().top;
        call(command, scriptOrder);
        EXPECT_EQ(t.task().top, before + 1) << "the command should push one result";
        return t.popInt();
    }

    // A new frame made with the `frame` command.
    int32_t newFrame(int32_t w, int32_t h, int32_t depth = 32, int32_t mode = 0) {
        return callInt(Cmd::c_frame, {w, h, depth, mode});
    }
    gfx::Frame& frame(int32_t slot) {
        gfx::Frame* f = gfx::frameAt(t.rt, slot);
        if (!f) throw std::runtime_error("no frame in slot " + std::to_string(slot));
        return *f;
    }
    static void fill(gfx::Frame& f, uint32_t v) {
        for (int32_t y = 0; y < f.height; ++y)
            for (int32_t x = 0; x < f.width; ++x)
                gfx::writeRaw(f, x, y, v);
    }
    static uint32_t px(const gfx::Frame& f, int32_t x, int32_t y) {
        return static_cast<uint32_t>(gfx::readPixel(f, x, y));
    }

    // The fatal error or warning shown last, as "caption|text" in UTF-8.
    std::string lastBox() const { return t.lastCaption() + "|" + t.lastText(); }
    bool failed() const { return t.rt.fatalRaised; }

  private:
    static std::map<const Runtime*, std::vector<Change>*>& recorders() {
        static std::map<const Runtime*, std::vector<Change>*> map;
        return map;
    }
};

// "label in marker(pc:name)" of the test task (marker -1, pc 0, name "test").
inline std::string caption(const std::string& label) {
    return label + " in -1(0:test)";
}

} // namespace zelk::test
