#pragma once
#include "app/options.h"
#include "platform/platform.h"

namespace zelk::app {

// Exit codes of a run.
enum ExitCode : int {
    kExitNormal = 0,
    kExitRefused = 1,        // another copy runs, or the start folder is refused
    kExitStartupFailed = 2,  // autoexec could not be read, or no window
    kExitScriptError = 3,    // a fatal script error ended the run
    kExitUsage = 64,
};

// Plays a game: the whole start-up sequence, the main loop and the shut-down.
int runGame(const RunOptions& options, platform::Platform& platform);

} // namespace zelk::app
