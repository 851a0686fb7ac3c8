#pragma once
#include <csignal>
#include <cstdint>

namespace zelk {

struct Runtime;

// Ending a run from outside its scripts: a stop signal (SIGTERM, SIGINT) or the time
// limit of --run-ms.  The main loop checks once per pass; because a task that never
// waits keeps the scheduling pass from returning, the scheduler also checks after
// every kCommandsPerCheck commands (a countdown, so the check costs nothing per
// command but a decrement).
struct RunStop {
    static constexpr int32_t kCommandsPerCheck = 1024;
    // While one pass runs this long (clock ms), each check also pumps the window's
    // messages, so that the window keeps answering and can be closed.
    static constexpr uint64_t kPumpIntervalMs = 100;

    // Set once a stop signal or the time limit was seen: the run ends.
    bool requested = false;
    // The flag that the signal handler sets (platform/stop_signal.h); null: none.
    const volatile std::sig_atomic_t* signal = nullptr;
    // Platform clock time at which the run ends normally; 0: no limit.
    uint64_t deadlineMs = 0;
    // A virtual clock stands still while tasks run: once a pass has run more than
    // kFreeChecks checks' worth of commands (about a million, far more than any game
    // does in one tick), each further check counts 1 ms of work toward the deadline,
    // so that --run-ms also ends a task that never waits.
    static constexpr int32_t kFreeChecks = 1000;
    uint64_t busyMs = 0;
    int32_t passChecks = 0;
    // Commands left before the next check.
    int32_t countdown = kCommandsPerCheck;
    // Clock time of the last message pump.
    uint64_t lastPumpMs = 0;

    // The main loop starts a pass (it has just pumped the messages).
    void newPass(uint64_t nowMs) {
        passChecks = 0;
        lastPumpMs = nowMs;
    }
};

// Full check: true when the run must end now (a stop was requested, or the quit flag
// was set meanwhile): the scheduler ends its pass and the main loop ends, and the run
// then ends in order (environment written, shut-down, last log entry), as when task 0
// ends.  `inPass` is true when called from inside a scheduling pass (busy time counts,
// the window is pumped).
bool runStopDue(Runtime& rt, bool inPass);

} // namespace zelk
