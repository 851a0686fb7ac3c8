#include "app/game.h"
#include "app/launcher.h"
#include "app/options.h"
#include "app/platform_choice.h"
#include "app/version.h"
#include "platform/clock.h"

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
        std::fputs(app::versionText().c_str(), stdout);
        return 0;
    }
    if (options->choose)
        if (auto exitCode = app::settleChosenGame(*options)) return *exitCode;
    std::unique_ptr<platform::Clock> clock =
        options->virtualClock ? platform::makeVirtualClock(0) : platform::makeRealClock();
    app::PlatformChoice chosen;
    if (!chosen.choose(*options, *clock, error)) {
        std::fprintf(stderr, "zelk: %s\n", error.c_str());
        return app::kExitUsage;
    }
    platform::Platform p = chosen.services(clock.get());
    return app::runGame(*options, p);
}
