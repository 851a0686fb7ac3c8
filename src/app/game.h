#pragma once
#include "app/options.h"
#include "platform/platform.h"
#include "text/font_system.h"
#include "vm/scheduler.h"

#include <memory>

namespace zelk::app {

// Exit codes of a run.
enum ExitCode : int {
    kExitNormal = 0,
    kExitRefused = 1,        // another copy runs, or the start folder is refused
    kExitStartupFailed = 2,  // autoexec could not be read, or no window
    kExitScriptError = 3,    // a fatal script error ended the run
    kExitUsage = 64,
};

// What main() starts before the window system opens, for the run to take later: the
// processor measurement's first reading, and the system fonts loading on a thread.
struct EarlyStart {
    SpeedSample speedStart;
    std::shared_ptr<text::SystemFontsPreload> fonts;
};

// Plays a game: the whole start-up sequence, the main loop and the shut-down.
int runGame(const RunOptions& options, platform::Platform& platform, const EarlyStart& early = {});

} // namespace zelk::app
