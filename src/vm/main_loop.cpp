#include "vm/main_loop.h"

#include "vm/input_state.h"
#include "vm/scheduler.h"

#include <algorithm>
#include <cstdint>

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
        uint32_t movieDue = rt.movieTick ? rt.movieTick(rt) : UINT32_MAX;

        if (ScriptTask* t0 = rt.tasks[0].get()) {
            int32_t d = static_cast<int32_t>(t0->wakeTime - rt.nowMs());
            // A movie's pictures come while the tasks sleep.
            while (d > 0) {
                const uint32_t step = std::min(static_cast<uint32_t>(d), std::max(movieDue, 1u));
                clock.sleepMs(step);
                d -= static_cast<int32_t>(step);
                if (d > 0) movieDue = rt.movieTick(rt);
            }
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
