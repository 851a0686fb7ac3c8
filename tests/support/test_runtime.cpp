/*
 * Sets up a runtime over headless platform parts owned by the fixture, creates task 0 and points
 * it at a code buffer the fixture also owns. It then offers stack and message-box helpers.
 */
#include "support/test_runtime.h"

#include "platform/text_codec.h"
#include "vm/scheduler.h"

namespace zelk::test {

TestRuntime::TestRuntime() : TestRuntime(std::vector<uint8_t>{0x25, 0x12}) {}

TestRuntime::TestRuntime(std::vector<uint8_t> bytes)
    : rtp(std::make_unique<Runtime>(platform::Platform{&clock, &ui, &input, &display})), rt(*rtp) {
    ui.record(true);
    createTask(rt, 0);
    setCode(std::move(bytes));
}

// The task keeps a pointer into code, so code must not change while the task runs.
void TestRuntime::setCode(std::vector<uint8_t> bytes) {
    code = std::move(bytes);
    ScriptTask& t = task();
    t.code.drop();
    t.code.data = code.data();
    t.code.size = static_cast<int32_t>(code.size());
    t.code.pc = 0;
    t.halted = false;
    t.marker = -1;
    t.name = "test";
}

// Stops early when task 0 is gone, when the quit flag is set, or as soon as runTaskSafely returns
// true.
void TestRuntime::runToEnd(int maxRuns) {
    for (int i = 0; i < maxRuns && rt.tasks[0] && !rt.quitFlag; ++i)
        if (runTaskSafely(rt, task())) break;
}

void TestRuntime::pushVarRef(int reg) {
    Value* v = allocValue(rt);
    v->kind = kVarRef;
    v->i = reg;
    pushValue(rt, task(), v);
}

int32_t TestRuntime::popInt() { return ngetint(rt, task()); }

std::vector<std::string> TestRuntime::boxes() const {
    std::vector<std::string> out;
    for (const auto& b : ui.boxes()) out.push_back(utf8(b.caption) + "|" + utf8(b.text));
    return out;
}

std::string TestRuntime::lastCaption() const {
    return ui.boxes().empty() ? std::string() : utf8(ui.boxes().back().caption);
}
std::string TestRuntime::lastText() const {
    return ui.boxes().empty() ? std::string() : utf8(ui.boxes().back().text);
}

std::string utf8(std::string_view s) { return platform::cp932ToUtf8(s); }
std::string cp932(std::string_view s) { return platform::utf8ToCp932(s); }

} // namespace zelk::test
