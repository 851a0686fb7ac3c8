/*
 * Picks the services a run plays on. choose tries an SDL window when the build has SDL and the run
 * is not headless. It falls back to headless when no display is named or the window cannot open,
 * and replays the event script from ZELK_EVENT_SCRIPT into a window it opened. services then
 * builds a Platform over the given clock from whichever side choose set up, so choose must run
 * first: only choose makes headlessUi_ and sdl_.
 */
#include "app/platform_choice.h"

#ifdef ZELK_HAVE_SDL
#include "platform/sdl/sdl_platform.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zelk::app {
namespace {

#ifdef ZELK_HAVE_SDL
// The event script that stands in for the user in automatic windowed runs (tests).
bool readEventScript(std::string& text, std::string& error) {
    // An unset or empty variable is no error: the text is left untouched and the run replays
    // nothing.
    const char* path = std::getenv("ZELK_EVENT_SCRIPT");
    if (!path || !*path) return true;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot read the event script ") + path;
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}
#endif

} // namespace

PlatformChoice::PlatformChoice() = default;
PlatformChoice::~PlatformChoice() = default;

bool PlatformChoice::choose(RunOptions& options, platform::Clock& clock, std::string& error) {
#ifdef ZELK_HAVE_SDL
    if (!options.headless) {
        std::string why;
        if (!platform::sdl::displayNamed())
            why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        else
            sdl_ = platform::sdl::SdlPlatform::open(options.scale, why);
        if (!sdl_) {
            std::fprintf(stderr, "zelk: no window (%s); running headless\n", why.c_str());
            // Setting headless here makes the headless UI below get made, and tells the caller
            // that the run fell back.
            options.headless = true;
        }
    }
    if (sdl_) {
        std::string script;
        if (!readEventScript(script, error)) return false;
        // An empty script, including an empty file, replays nothing and is no error.
        if (!script.empty() && !sdl_->replay(script, clock, options.answer, error)) {
            error = "event script: " + error;
            return false;
        }
    }
#else
    (void)clock;
    (void)error;
    // Without SDL every run is headless, whatever the options asked for.
    options.headless = true;
#endif
    // Only headless runs get a UI object here; a windowed run leaves headlessUi_ null and uses the
    // window's UI.
    if (options.headless)
        headlessUi_ = std::make_unique<platform::HeadlessUi>(stderr, options.answer);
    return true;
}

platform::Platform PlatformChoice::services(platform::Clock* clock) {
#ifdef ZELK_HAVE_SDL
    // The sound card plays in real time; under the virtual clock the mix follows the
    // clock instead, silently.
    if (sdl_)
        return {clock, &sdl_->ui(), &sdl_->input(), &sdl_->display(),
                clock->isVirtual() ? static_cast<platform::AudioDevice*>(&headlessAudio_) : &sdl_->audio()};
#endif
    // Reached only without a window; the ui pointer is headlessUi_, which is null if choose has
    // not run.
    return {clock, headlessUi_.get(), &headlessInput_, &headlessDisplay_, &headlessAudio_};
}

} // namespace zelk::app
