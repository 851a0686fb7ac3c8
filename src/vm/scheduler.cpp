/*
 * Runs the script tasks and measures the machine's speed. While task 0 is due, scheduleTasks walks
 * the chain from slot 0 through each task's next link. It runs each due task in batches bounded by
 * the stop countdown and maxRuns, unlinks and destroys tasks that halt, and calls runStopDue once
 * the countdown is spent. Memory exceptions from a task become script errors worded by
 * memoryRefusedText. initTimer sets env.mmx and cpuSpeed from the time-stamp counter over
 * kSpeedWindow, or from a timed loop on the platform clock.
 */
#include "vm/scheduler.h"

#include "vm/errors.h"
#include "vm/interpreter.h"
#include "vm/messages.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <stdexcept>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
// Defined only on x86 builds, where the CPUID and time-stamp-counter code compiles.
#define ZELK_X86 1
#endif

namespace zelk {

std::string memoryRefusedText(const MemoryRefused& e) {
    const auto bytes = static_cast<unsigned long long>(e.bytes);
    switch (e.reason) {
    case MemoryRefused::Reason::Budget:
        // limit >> 20 turns bytes into whole MiB: 268435456 gives 256.
        return format(sj("スクリプトのデータがメモリの上限(%lluMiB)を超えます\n(%lluバイトを確保できません)").c_str(),
                      static_cast<unsigned long long>(e.limit >> 20), bytes);
    case MemoryRefused::Reason::Size:
        // A zero byte count means the size is unknown, so the message shows no number.
        if (bytes == 0) return sj("スクリプトのデータが大きすぎます");
        return format(sj("スクリプトのデータが大きすぎます(%lluバイト)").c_str(), bytes);
    case MemoryRefused::Reason::Machine:
        // Machine refusals share the plain out-of-memory text below.
        break;
    }
    if (bytes == 0) return sj("メモリが足りません");
    return format(sj("メモリが足りません(%lluバイトを確保できません)").c_str(), bytes);
}

namespace {

// The fatal error for script data refused its memory.
void reportRefusedMemory(Runtime& rt, ScriptTask& task, const MemoryRefused& e) {
    scriptError(rt, task, memoryRefusedText(e), sj("メモリ"));
}
void reportRefusedMemory(Runtime& rt, ScriptTask& task) {
    reportRefusedMemory(rt, task, MemoryRefused(MemoryRefused::Reason::Machine, 0));
}
// A container asked for more than it can ever hold (std::length_error).
void reportOversizedData(Runtime& rt, ScriptTask& task) {
    reportRefusedMemory(rt, task, MemoryRefused(MemoryRefused::Reason::Size, 0));
}

} // namespace

bool runTaskSafely(Runtime& rt, ScriptTask& task) {
    try {
        // Returns the interpreter's answer; after a caught exception, the task's halted flag
        // answers instead.
        return runTask(rt, task);
    } catch (const MemoryRefused& e) {
        reportRefusedMemory(rt, task, e);
    } catch (const std::bad_alloc&) {
        reportRefusedMemory(rt, task);
    } catch (const std::length_error&) {
        reportOversizedData(rt, task);
    }
    return task.halted;
}

bool scheduleTasks(Runtime& rt, uint32_t now, bool* ran, int64_t maxRuns) {
    if (ran) *ran = false;
    // The signed difference still holds across clock wraparound: wakeTime 10 and now 20 give -10,
    // so task 0 is due.
    auto due0 = [&] {
        ScriptTask* t0 = rt.tasks[0].get();
        return t0 && static_cast<int32_t>(t0->wakeTime - now) < 0;
    };
    // When task 0 is not due, nothing runs and *ran stays false.
    if (!due0()) return true;
    if (ran) *ran = true;
    while (due0() && rt.quitFlag == 0) {
        int prev = -1;
        int slot = 0;
        while (slot >= 0) {
            ScriptTask* t = rt.tasks[static_cast<size_t>(slot)].get();
            if (!t) break;  // a broken link ends the walk
            bool halted = false;
            // As runTaskSafely, with the handlers outside the loop (they cost nothing
            // while nothing is thrown).
            try {
                while (rt.quitFlag == 0 && t->wakeTime < now) {
                    // Runs up to the next stop check (or the bound) in one go; the
                    // interpreter stops where this loop would have stopped.
                    if (maxRuns == 0) return true;
                    // A maxRuns of 0 has already ended the pass, and a negative one sets no bound;
                    // the budget is at least one run even when the countdown is spent.
                    int32_t budget = std::max<int32_t>(rt.runStop.countdown, 1);
                    if (maxRuns > 0 && maxRuns < budget) budget = static_cast<int32_t>(maxRuns);
                    int32_t runs = 0;
                    halted = runTaskWhileDue(rt, *t, now, budget, runs);
                    if (maxRuns > 0) maxRuns -= runs;
                    // Every run that did not halt the task counts toward the stop check.
                    rt.runStop.countdown -= halted ? std::max(runs - 1, 0) : runs;
                    if (halted) break;
                    // A stop signal or the time limit ends even a task that never waits.
                    if (rt.runStop.countdown <= 0 && runStopDue(rt, true)) return false;
                }
            } catch (const MemoryRefused& e) {
                reportRefusedMemory(rt, *t, e);
                // After the report, the task's own halted flag decides whether it is removed.
                halted = t->halted;
            } catch (const std::bad_alloc&) {
                reportRefusedMemory(rt, *t);
                halted = t->halted;
            } catch (const std::length_error&) {
                reportOversizedData(rt, *t);
                halted = t->halted;
            }
            // When the quit flag is set, a halted task ends the pass; otherwise the chain is
            // relinked past the task and it is destroyed. Slot 0 has no predecessor, so removing
            // it leaves due0 false and ends the outer loop.
            if (halted || (t->halted && rt.quitFlag != 0)) {
                if (rt.quitFlag != 0) return false;
                int next = t->next;
                if (prev >= 0) rt.tasks[static_cast<size_t>(prev)]->next = next;
                destroyTask(rt, slot);
                slot = next;
                continue;
            }
            prev = slot;
            slot = t->next;
        }
    }
    // True when the pass ended normally; false means a stop or quit ends the run.
    return true;
}

namespace {

#ifdef ZELK_X86
bool cpuFeatures(bool& mmx, bool& tsc) {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    // CPUID leaf 1 reports MMX in EDX bit 23 and the time-stamp counter in bit 4.
    mmx = (d >> 23) & 1;
    tsc = (d >> 4) & 1;
    return true;
}
#endif

uint64_t waitForTick(platform::Clock& clock) {
    uint64_t start = clock.nowMs();
    uint64_t t;
    // Spins until the clock changes, so timing starts on a tick boundary.
    while ((t = clock.nowMs()) == start) {
    }
    return t;
}

} // namespace

SpeedSample takeSpeedSample() {
#ifdef ZELK_X86
    SpeedSample s;
    s.at = std::chrono::steady_clock::now();
    s.ticks = __rdtsc();
    return s;
#else
    return {};
#endif
}

int64_t ticksPerMsSince(const SpeedSample& start, std::chrono::nanoseconds window) {
#ifdef ZELK_X86
    using Clock = std::chrono::steady_clock;
    Clock::time_point now;
    // Busy-waits until the window has passed, then reads the counter.
    do {
        now = Clock::now();
    } while (now - start.at < window);
    const uint64_t c1 = __rdtsc();
    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now - start.at).count();
    // Counter ticks per nanosecond times 1e6 gives ticks per ms: 3e9 ticks over 1e9 ns gives
    // 3000000.
    return ns > 0 ? static_cast<int64_t>(static_cast<double>(c1 - start.ticks) * 1e6 / static_cast<double>(ns)) : 0;
#else
    (void)start;
    (void)window;
    return 0;
#endif
}

int64_t measureTicksPerMs(std::chrono::nanoseconds window) {
    return ticksPerMsSince(takeSpeedSample(), window);
}

void initTimer(Runtime& rt, const SpeedSample& since) {
    bool mmx = false, tsc = false;
#ifdef ZELK_X86
    cpuFeatures(mmx, tsc);
#endif
    rt.env.mmx = mmx ? 1 : 0;
    platform::Clock& clock = *rt.platform.clock;
    if (clock.isVirtual()) return;  // deterministic runs: no measurement, speed 33000
#ifdef ZELK_X86
    if (tsc) {
        // A sample taken earlier, marked by nonzero ticks, is reused, so part of its window may
        // already have passed.
        const int64_t speed =
            ticksPerMsSince(since.ticks != 0 ? since : takeSpeedSample(), kSpeedWindow);
        // A speed of 0 keeps the previous cpuSpeed; larger values are clamped to INT32_MAX.
        if (speed != 0) rt.cpuSpeed = static_cast<int32_t>(speed > INT32_MAX ? INT32_MAX : speed);
        return;
    }
#endif
    uint64_t t0 = waitForTick(clock);
    // Volatile keeps the timed loop from being removed.
    volatile uint32_t sink = 0;
    for (uint32_t i = 0; i < 1000000; ++i) sink = sink + i;
    uint64_t elapsed = clock.nowMs() - t0;
    // A zero reading counts as 1 ms, so the division below is defined.
    if (elapsed == 0) elapsed = 1;
    // Integer division: 3 ms gives 32000 / 3 = 10666, times 1000 = 10666000; more than 32000 ms
    // gives 0.
    rt.cpuSpeed = static_cast<int32_t>((32000 / elapsed) * 1000);
}

} // namespace zelk
