#pragma once
#include "platform/clock.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/headless_ui.h"
#include "vm/interpreter.h"
#include "vm/messages.h"
#include "vm/runtime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelk::test {

// A fresh runtime over the headless platform with a manual clock, for unit tests.
// Message boxes are recorded (not printed); task 0 exists and runs `code`.
struct TestRuntime {
    platform::ManualClock clock{1000};
    platform::HeadlessUi ui{nullptr};
    platform::HeadlessInput input;
    platform::HeadlessDisplay display;
    std::unique_ptr<Runtime> rtp;
    Runtime& rt;
    std::vector<uint8_t> code;

    TestRuntime();
    explicit TestRuntime(std::vector<uint8_t> bytes);

    ScriptTask& task() { return *rt.tasks[0]; }
    // Replaces task 0's code (owned by the test) and resets its pc.
    void setCode(std::vector<uint8_t> bytes);
    // Runs runTask until the task halts, a fatal error occurs or `maxRuns` runs pass.
    void runToEnd(int maxRuns = 100000);

    // Stack helpers for calling command handlers directly.
    void pushInt(int32_t n) { zelk::pushInt(rt, task(), n); }
    void pushReal(float f) { zelk::pushReal(rt, task(), f); }
    void pushString(std::string_view s) { zelk::pushString(rt, task(), s); }
    void pushVarRef(int reg);
    Value* top() { return task().top ? task().valueStack[task().top - 1] : nullptr; }
    int32_t popInt();

    // Message boxes so far, as UTF-8 "caption|text" lines.
    std::vector<std::string> boxes() const;
    // The last box's caption and text in UTF-8 (empty when none).
    std::string lastCaption() const;
    std::string lastText() const;
};

// UTF-8 <-> cp932 for assertions.
std::string utf8(std::string_view cp932);
std::string cp932(std::string_view utf8);

} // namespace zelk::test
