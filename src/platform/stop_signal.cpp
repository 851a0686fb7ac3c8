#include "platform/stop_signal.h"

namespace zelk::platform {
namespace {

// The one mutable global of the runtime (see the header): written only by the handler.
volatile std::sig_atomic_t gStopSignal = 0;

void onStopSignal(int sig) { gStopSignal = sig; }

} // namespace

void installStopSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // A second signal ends the process at once, should the run not get to its end.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

const volatile std::sig_atomic_t& stopSignalFlag() { return gStopSignal; }

} // namespace zelk::platform
