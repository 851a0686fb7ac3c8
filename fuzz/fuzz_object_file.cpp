// Arbitrary bytes as an object file: run as the start-up script (and as every script it
// chains to or spawns) for a bounded number of scheduler passes.  Faults must end as
// script errors; nothing may crash, hang or touch memory it does not own.
//
// The bounds keep a run short (a command costs a microsecond or more under the
// sanitizers, and a script that never waits would otherwise run thousands, growing the
// value pool): 8 passes of at most 100 commands, 150 ms apart so that waits of a second
// end within the run, and a memory budget of 16 MiB, which scripts that hoard reach
// quickly.  The error log is formatted but never written (no file in the fuzzer's
// working folder).
#include "platform/clock.h"
#include "platform/headless/headless_ui.h"
#include "vm/builtins.h"
#include "vm/loader.h"
#include "vm/runtime.h"
#include "vm/scheduler.h"
#include "vm/statements.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zelk;
    platform::ManualClock clock(1000);
    platform::HeadlessUi ui(nullptr);
    platform::HeadlessInput input;
    Runtime rt(platform::Platform{&clock, &ui, &input});
    rt.memory.setLimit(uint64_t(16) << 20);
    rt.errorLog.setInstallFolder("");
    registerStatements(rt.commands);
    registerBuiltinFunctions(rt.commands);
    registerSystemCommands(rt.commands);
    std::vector<uint8_t> bytes(data, data + size);
    rt.loadResource = [&bytes](std::string_view, std::vector<uint8_t>& out) {
        out = bytes;
        return static_cast<int64_t>(out.size());
    };
    ScriptTask* task0 = createTask(rt, 0);
    if (!loadScript(rt, *task0, "autoexec")) return 0;
    for (int pass = 0; pass < 8 && rt.tasks[0] && rt.quitFlag == 0; ++pass) {
        clock.advance(150);
        if (!scheduleTasks(rt, rt.nowMs(), nullptr, 100)) break;
    }
    rt.shutdown();
    return 0;
}
