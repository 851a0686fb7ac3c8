#pragma once
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace zelk::platform {

// The services that stand in for the operating system's interfaces.  The runtime holds
// one of these; the services themselves are owned by whoever built it (the executable's
// entry, a test) and outlive the runtime.
struct Platform {
    Clock* clock = nullptr;
    UserInterface* ui = nullptr;
    InputDevices* input = nullptr;
    Display* display = nullptr;
    AudioDevice* audio = nullptr;  // none: the sound subsystem uses a headless device
};

} // namespace zelk::platform
