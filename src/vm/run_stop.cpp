/*
 * Runs the full stop check. It rearms the countdown and reads the signal flag. On a virtual clock
 * it charges 1 busy millisecond per check once a pass has used up kFreeChecks, then tests the
 * deadline. On a real clock it pumps window messages every kPumpIntervalMs, and a stop once seen
 * stays requested.
 */
#include "vm/run_stop.h"

#include "vm/runtime.h"

namespace zelk {

bool runStopDue(Runtime& rt, bool inPass) {
    RunStop& stop = rt.runStop;
    stop.countdown = RunStop::kCommandsPerCheck;
    platform::Clock& clock = *rt.platform.clock;
    bool due = stop.signal && *stop.signal != 0;
    const uint64_t now = clock.nowMs();
    if (inPass && clock.isVirtual()) {
        if (stop.passChecks < RunStop::kFreeChecks)
            ++stop.passChecks;
        else
            stop.busyMs += 1;
    }
    // Example: with a deadline of 5000, a clock reading of 4990 and busyMs of 10, the run ends.
    if (stop.deadlineMs != 0 && now + stop.busyMs >= stop.deadlineMs) due = true;
    if (!due && inPass && !clock.isVirtual() && now - stop.lastPumpMs >= RunStop::kPumpIntervalMs) {
        stop.lastPumpMs = now;
        rt.platform.ui->pumpMessages();
    }
    if (due) stop.requested = true;
    return stop.requested || rt.quitFlag != 0;
}

} // namespace zelk
