// Interpreter throughput: byte-code instructions per second on an integer loop, and
// value-pool allocate/release pairs per second.
#include "asm/assembler.h"
#include "platform/clock.h"
#include "platform/headless/headless_ui.h"
#include "vm/builtins.h"
#include "vm/interpreter.h"
#include "vm/scheduler.h"
#include "vm/statements.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace zelk;

// 12 instructions per iteration: pushes, +, <, assignment, ifgoto and goto.
constexpr int kInstructionsPerIteration = 12;
std::string loopSource(int iterations) {
    return R"(
        var 1
        push 0
        set
loop:   var 1
        var 1
        push 1
        add
        set
        pushl done
        var 1
        push.32 )" + std::to_string(iterations) + R"(
        lt
        ifgoto
        pushl loop
        goto1
done:   end
)";
}

void BM_InterpreterIntegerLoop(benchmark::State& state) {
    const int iterations = static_cast<int>(state.range(0));
    auto code = assembly::assemble(loopSource(iterations)).code;
    platform::ManualClock clock;
    platform::HeadlessUi ui(nullptr);
    platform::HeadlessInput input;
    for (auto _ : state) {
        Runtime rt(platform::Platform{&clock, &ui, &input});
        registerStatements(rt.commands);
        ScriptTask* task = createTask(rt, 0);
        task->code.data = code.data();
        task->code.size = static_cast<int32_t>(code.size());
        task->halted = false;
        while (!runTask(rt, *task)) {
        }
        benchmark::DoNotOptimize(task->vars.find(1)->slots[0]->i);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(iterations) * kInstructionsPerIteration);
    state.counters["instructions/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * iterations * kInstructionsPerIteration,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterpreterIntegerLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same loop run by the scheduler, as games run it: besides runTask, each command
// passes the stop check's countdown (a full check every 1024 commands) and the
// guard that turns refused memory into a script error.  Compare with the loop above.
void BM_SchedulerIntegerLoop(benchmark::State& state) {
    const int iterations = static_cast<int>(state.range(0));
    auto code = assembly::assemble(loopSource(iterations)).code;
    platform::ManualClock clock(1000);
    platform::HeadlessUi ui(nullptr);
    platform::HeadlessInput input;
    for (auto _ : state) {
        Runtime rt(platform::Platform{&clock, &ui, &input});
        registerStatements(rt.commands);
        ScriptTask* task = createTask(rt, 0);
        task->code.data = code.data();
        task->code.size = static_cast<int32_t>(code.size());
        task->halted = false;
        task->wakeTime = 999;
        scheduleTasks(rt, rt.nowMs());
        benchmark::DoNotOptimize(rt.tasks[0].get());
    }
    state.counters["instructions/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * iterations * kInstructionsPerIteration,
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SchedulerIntegerLoop)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ValuePoolAllocRelease(benchmark::State& state) {
    ValuePool pool;
    pool.build(32768);
    Value* held[16];
    for (auto _ : state) {
        for (auto& v : held) {
            v = pool.tryAlloc();
            v->kind = kInt;
        }
        benchmark::DoNotOptimize(held);
        for (auto* v : held) pool.release(v);
    }
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_ValuePoolAllocRelease);

} // namespace
