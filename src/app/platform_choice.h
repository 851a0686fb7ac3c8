#pragma once
#include "app/options.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/headless_ui.h"
#include "platform/platform.h"

#include <memory>
#include <string>

namespace zelk::platform::sdl {
class SdlPlatform;
}

namespace zelk::app {

// The platform of a run: the SDL window, unless the run is headless or there is no
// display to open a window on; then the headless platform, with a note on standard
// error.  Owns the services for the whole run.
class PlatformChoice {
  public:
    PlatformChoice();
    ~PlatformChoice();
    PlatformChoice(const PlatformChoice&) = delete;
    PlatformChoice& operator=(const PlatformChoice&) = delete;

    // Chooses; a fallback to headless sets options.headless.  False with the fault in
    // `error` when the event script (ZELK_EVENT_SCRIPT) cannot be read or is wrong.
    bool choose(RunOptions& options, platform::Clock& clock, std::string& error);
    // The chosen services over `clock`.
    platform::Platform services(platform::Clock* clock);

  private:
    std::unique_ptr<platform::sdl::SdlPlatform> sdl_;
    std::unique_ptr<platform::HeadlessUi> headlessUi_;
    platform::HeadlessInput headlessInput_;
    platform::HeadlessDisplay headlessDisplay_;
    platform::HeadlessAudio headlessAudio_;
};

} // namespace zelk::app
