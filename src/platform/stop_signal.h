#pragma once
#include <csignal>

namespace zelk::platform {

// SIGTERM and SIGINT ask the run to end in order, as closing the window does.  The
// handler only sets one flag, which the runtime polls (RunStop): the flag is the one
// piece of process-wide mutable state outside the Runtime, because a signal handler
// can reach nothing else safely.

// Installs the handler for SIGTERM and SIGINT (before any library installs its own,
// so that the window system's handlers leave them alone).  The handler is used once:
// a second signal ends the process the default way.
void installStopSignalHandlers();

// The flag: 0 until a stop signal arrives, then the signal's number.
const volatile std::sig_atomic_t& stopSignalFlag();

} // namespace zelk::platform
