#include "app/game.h"
#include "app/options.h"
#include "platform/clock.h"
#include "platform/headless/headless_display.h"
#include "platform/headless/headless_ui.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace zelk;
    std::string error;
    auto options = app::parseRunOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "zelk: %s\n\n%s", error.c_str(), app::usageText());
        return app::kExitUsage;
    }
    if (options->help) {
        std::fputs(app::usageText(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("zelk %s\n", ZELK_VERSION);
        return 0;
    }
    std::unique_ptr<platform::Clock> clock =
        options->virtualClock ? platform::makeVirtualClock(0) : platform::makeRealClock();
    // Until the windowed platform exists every run is headless.
    platform::HeadlessUi ui(stderr, options->answer);
    platform::HeadlessInput input;
    platform::HeadlessDisplay display;
    platform::Platform p{clock.get(), &ui, &input, &display};
    return app::runGame(*options, p);
}
