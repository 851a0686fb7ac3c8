#include "app/game.h"
#include "app/launcher.h"
#include "app/options.h"
#include "app/platform_choice.h"
#include "app/version.h"
#include "platform/clock.h"
#include "platform/stop_signal.h"
#include "platform/text_codec.h"
#include "text/font_system.h"
#include "vm/scheduler.h"

#include <cstdio>
#include <new>
#include <stdexcept>

namespace {

int play(int argc, char** argv) {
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
    // The processor measurement starts now, and the system fonts load on a thread of
    // their own while the window system opens (app/game.h).
    app::EarlyStart early;
    early.speedStart = takeSpeedSample();
    if (options->choose)
        if (auto exitCode = app::settleChosenGame(*options)) return *exitCode;
    early.fonts = std::make_shared<text::SystemFontsPreload>();
    std::unique_ptr<platform::Clock> clock =
        options->virtualClock ? platform::makeVirtualClock(0) : platform::makeRealClock();
    app::PlatformChoice chosen;
    if (!chosen.choose(*options, *clock, error)) {
        std::fprintf(stderr, "zelk: %s\n", error.c_str());
        return app::kExitUsage;
    }
    platform::Platform p = chosen.services(clock.get());
    return app::runGame(*options, p, early);
}

} // namespace

int main(int argc, char** argv) {
    using namespace zelk;
    // Before the window system starts: it leaves installed handlers alone.
    platform::installStopSignalHandlers();
    // Memory refused outside a running script (loading autoexec, setting up): the run
    // still ends with a message rather than a crash.
    try {
        return play(argc, argv);
    } catch (const MemoryRefused& e) {
        std::fprintf(stderr, "zelk: %s\n", platform::cp932ToUtf8(memoryRefusedText(e)).c_str());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "zelk: out of memory\n");
    } catch (const std::length_error&) {
        std::fprintf(stderr, "zelk: data too large\n");
    }
    return app::kExitScriptError;
}
