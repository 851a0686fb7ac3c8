/*
 * Builds and tears down a Runtime. The constructor attaches the memory budget before building the
 * value pool, and shutdown, which the destructor also runs, releases the subsystem state in its
 * fixed order only once. The task helpers empty a task's variables and stack, and create or remove
 * the task in a slot.
 */
#include "vm/runtime.h"

namespace zelk {

Runtime::Runtime(platform::Platform p) : platform(p) {
    pool.setBudget(&memory);
    pool.build(32768);
}

Runtime::~Runtime() { shutdown(); }

void Runtime::shutdown() {
    // Lets the destructor's call do nothing after an explicit shutdown.
    if (shutDown_) return;
    shutDown_ = true;
    for (int i = 0; i < kTaskCount; ++i) destroyTask(*this, i);
    if (releaseFrames) releaseFrames(*this);
    store.clear(globals);
    if (releaseScreen) releaseScreen(*this);
    if (releaseSoundChannels) releaseSoundChannels(*this);
    // The pool itself goes with the runtime; its cells are no longer referenced.
    if (shutdownSound) shutdownSound(*this);
    scriptCache.entries.clear();
}

void resetTaskState(Runtime& rt, ScriptTask& task) {
    rt.store.clear(task.vars);
    while (task.top > 0) {
        Value*& v = task.valueStack[static_cast<size_t>(--task.top)];
        if (v) rt.pool.release(v);
        v = nullptr;
    }
    task.returnDepth = 0;
    // A single frame remains, based at stack index 0.
    task.frameDepth = 1;
    task.frameStack[0] = 0;
}

ScriptTask* createTask(Runtime& rt, int slot) {
    auto task = std::make_unique<ScriptTask>();
    task->number = slot;
    ScriptTask* raw = task.get();
    rt.tasks[static_cast<size_t>(slot)] = std::move(task);
    return raw;
}

void destroyTask(Runtime& rt, int slot) {
    auto& task = rt.tasks[static_cast<size_t>(slot)];
    // An empty slot is left alone, so destroying a slot twice does nothing more.
    if (!task) return;
    resetTaskState(rt, *task);
    task->code.drop();
    task.reset();
}

} // namespace zelk
