#pragma once
#include "vm/runtime.h"

#include <chrono>
#include <string>

namespace zelk {

// One scheduling pass at time `now`: while task 0 is due, walk the run list and run
// every due task command by command.  False when the main loop must end at once (a
// task stopped while the quit flag was set, or a stop was requested, see RunStop).  *ran is set when task 0 was due.
// maxRuns bounds the number of task runs of the pass (negative: no bound); only tools
// that run untrusted code in a loop (the fuzzer) set it.
bool scheduleTasks(Runtime& rt, uint32_t now, bool* ran = nullptr, int64_t maxRuns = -1);

// runTask, with script data refused its memory (MemoryRefused, std::bad_alloc, or
// std::length_error for a size no container can hold) turned into the fatal script
// error that ends the run.  Returns the halted flag.
bool runTaskSafely(Runtime& rt, ScriptTask& task);
// The text of that error (cp932).
std::string memoryRefusedText(const MemoryRefused& e);

// Processor features and speed: the MMX switch follows the processor; the speed is
// the time-stamp counter's ticks per millisecond, except under a virtual clock, where
// it stays 33000.  A one-second count would hold up every start, so the counter is
// read over at least kSpeedWindow and scaled to the millisecond (bench/ compares a
// kSpeedWindow count with a full second: on the development machine they were within
// 2 %).
//
// A run takes the first reading as the process starts (`since`, see app/main.cpp): by
// the time the game asks, the window is usually longer than kSpeedWindow already and
// nothing is waited for; otherwise the rest of kSpeedWindow is waited.
struct SpeedSample {
    std::chrono::steady_clock::time_point at{};
    uint64_t ticks = 0; // the time-stamp counter (0: no reading)
};
SpeedSample takeSpeedSample();
void initTimer(Runtime& rt, const SpeedSample& since = {});
inline constexpr std::chrono::milliseconds kSpeedWindow{10};
// Time-stamp counter ticks per millisecond from `start` to now, after a busy wait
// until at least `window` has passed since `start` (0 where the processor has no such
// counter).
int64_t ticksPerMsSince(const SpeedSample& start, std::chrono::nanoseconds window);
// The same over a busy wait of `window` from now.
int64_t measureTicksPerMs(std::chrono::nanoseconds window);

} // namespace zelk
