#include "vm/main_loop.h"

#include "vm/input_state.h"
#include "vm/scheduler.h"

#include <algorithm>

namespace zelk {
namespace {

// Sleeps until task 0 is due, in slices, so that a stop signal or the time limit is
// seen within a slice even while a task waits for a long time.
void sleepUntilDue(Runtime& rt, int32_t ms) {
    constexpr uint64_t kSliceMs = 100;
    auto& clock = *rt.platform.clock;
    uint64_t target = clock.nowMs() + static_cast<uint64_t>(ms);
    // Not past the time limit: the next pass ends the run there.
    if (rt.runStop.deadlineMs != 0)
        target = std::min(target, rt.runStop.deadlineMs - std::min(rt.runStop.deadlineMs, rt.runStop.busyMs));
    for (;;) {
        const uint64_t now = clock.nowMs();
        if (now >= target) return;
        clock.sleepMs(static_cast<uint32_t>(std::min(target - now, kSliceMs)));
        if (runStopDue(rt, false)) return;
    }
}

} // namespace

void mainLoop(Runtime& rt, const MainLoopOptions& options) {
    auto& ui = *rt.platform.ui;
    auto& clock = *rt.platform.clock;
    const uint64_t start = clock.nowMs();
    if (options.runMs) rt.runStop.deadlineMs = start + options.runMs;
    for (;;) {
        ui.pumpMessages();
        rt.runStop.newPass(clock.nowMs());
        if (!ui.mainWindowActive()) clock.sleepMs(100);
        if (rt.quitFlag > 0) break;
        sampleMouseButtons(rt);
        if (!rt.tasks[0]) break;
        if (runStopDue(rt, false)) break;

        if (rt.soundTick) rt.soundTick(rt);
        bool ran = false;
        if (!scheduleTasks(rt, rt.nowMs(), &ran)) break;
        if (ran && rt.quitFlag == 0) rt.renderRequested = true;
        if (rt.renderTick) rt.renderTick(rt);

        if (ScriptTask* t0 = rt.tasks[0].get()) {
            int32_t d = static_cast<int32_t>(t0->wakeTime - rt.nowMs());
            if (d > 0) sleepUntilDue(rt, d);
        }
        if (ui.mainWindowExists()) {
            int x, y;
            rt.platform.input->cursorPosition(x, y);
            rt.input.mouseX = x - rt.centringX;
            rt.input.mouseY = y - rt.centringY;
        }
        clock.endOfPass();
    }
}

} // namespace zelk
