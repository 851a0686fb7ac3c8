#pragma once
#include "vm/runtime.h"

namespace zelk {

struct MainLoopOptions {
    // End the run normally, as when task 0 ends, once this many milliseconds of clock
    // time have passed since the loop started (0: never).
    uint64_t runMs = 0;
};

// The main loop: pump events, run the due tasks, render, sleep until task 0's next
// wake-up time, store the mouse position.  Returns when task 0 ends, the main window
// goes or the quit flag is set.
void mainLoop(Runtime& rt, const MainLoopOptions& options = {});

} // namespace zelk
