#pragma once
// Paired benchmarks: our operation and its reference run in turn within one benchmark,
// once each per iteration, so that both see the same moment of a busy machine.  Two
// separate benchmarks run seconds apart, and on a shared machine the load changes over
// seconds; compared pair by pair, the ratio stays steady while both figures move.
//
// Each side is timed on the thread's CPU clock (time spent descheduled counts for
// neither) and the order alternates from one iteration to the next.  The benchmark
// reports the counters "ours" and "reference" (items per second of each side) and
// "ratio" (reference time / our time: above 1 when ours is faster); bench/report.sh
// reads them for the goals marked "paired".
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>

namespace zelk::bench {

inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// ourItems, referenceItems: what one call of each side processes (pixels, say, or
// instructions when two interpreters count theirs differently); "ratio" is then our
// rate over the reference's.
template <class Ours, class Reference>
void runPaired(benchmark::State& state, int64_t ourItems, int64_t referenceItems, Ours&& ours,
               Reference&& reference) {
    double oursSeconds = 0, referenceSeconds = 0;
    auto timed = [](auto& run, double& seconds) {
        const double start = threadSeconds();
        run();
        benchmark::ClobberMemory();
        seconds += threadSeconds() - start;
    };
    bool referenceFirst = false;
    for (auto _ : state) {
        if (referenceFirst) timed(reference, referenceSeconds);
        timed(ours, oursSeconds);
        if (!referenceFirst) timed(reference, referenceSeconds);
        referenceFirst = !referenceFirst;
    }
    if (oursSeconds <= 0 || referenceSeconds <= 0) return;
    const double runs = double(state.iterations());
    state.counters["ours"] = runs * double(ourItems) / oursSeconds;
    state.counters["reference"] = runs * double(referenceItems) / referenceSeconds;
    state.counters["ratio"] = state.counters["ours"] / state.counters["reference"];
}

// items: what one call of either side processes.
template <class Ours, class Reference>
void runPaired(benchmark::State& state, int64_t items, Ours&& ours, Reference&& reference) {
    runPaired(state, items, items, ours, reference);
}

} // namespace zelk::bench
