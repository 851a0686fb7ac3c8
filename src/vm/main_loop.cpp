#include "vm/main_loop.h"

#include "vm/input_state.h"
#include "vm/scheduler.h"

namespace zelk {

void mainLoop(Runtime& rt, const MainLoopOptions& options) {
    auto& ui = *rt.platform.ui;
    auto& clock = *rt.platform.clock;
    const uint64_t start = clock.nowMs();
    for (;;) {
        ui.pumpMessages();
        if (!ui.mainWindowActive()) clock.sleepMs(100);
        if (rt.quitFlag > 0) break;
        sampleMouseButtons(rt);
        if (!rt.tasks[0]) break;
        if (options.runMs && clock.nowMs() - start >= options.runMs) break;

        if (rt.soundTick) rt.soundTick(rt);
        bool ran = false;
        if (!scheduleTasks(rt, rt.nowMs(), &ran)) break;
        if (ran && rt.quitFlag == 0) rt.renderRequested = true;
        if (rt.renderTick) rt.renderTick(rt);

        if (ScriptTask* t0 = rt.tasks[0].get()) {
            int32_t d = static_cast<int32_t>(t0->wakeTime - rt.nowMs());
            if (d > 0) clock.sleepMs(static_cast<uint32_t>(d));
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
