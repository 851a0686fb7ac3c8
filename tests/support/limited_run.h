#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zelk::test {

// Limits for a child process run by runLimited.
struct RunLimits {
    uint64_t addressSpaceBytes = 0;  // RLIMIT_AS of the child; 0: unlimited
    int timeoutSeconds = 60;         // killed (SIGKILL) after this long
    // Sent once standard error contains this text (empty: never).
    std::string signalWhenErrorHas;
    int signalToSend = 0;
    // NAME=VALUE settings added to the child's environment.
    std::vector<std::string> environment;
};

// How a child process ended.
struct LimitedRun {
    bool exited = false;  // ended by itself (exit status in exitCode)
    int exitCode = -1;
    int signal = 0;       // the signal that ended it, 0 when it exited
    bool timedOut = false;
    std::string err;      // standard error

    // "exit 3", "signal 11", "timed out": for test messages.
    std::string describe() const;
};

// Runs argv[0] (a path) with the arguments, the limits applied in the child.  Standard
// output is discarded, standard error captured.
LimitedRun runLimited(const std::vector<std::string>& argv, const RunLimits& limits = {});

} // namespace zelk::test
