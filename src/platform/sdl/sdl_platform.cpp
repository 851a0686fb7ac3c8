#include "platform/sdl/sdl_platform.h"

#include "platform/sdl/renderer_choice.h"

#include <cstdlib>
#include <string>

namespace zelk::platform::sdl {

bool displayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

std::string libraryVersion() {
    SDL_version linked;
    SDL_GetVersion(&linked);
    SDL_version built;
    SDL_VERSION(&built);
    auto text = [](const SDL_version& v) {
        return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
    };
    return "SDL2 " + text(linked) + " (built with " + text(built) + ")";
}

SdlPlatform::Session::~Session() {
    SDL_Quit();
}

SdlPlatform::SdlPlatform(int scale) : window_(scale) {}

std::unique_ptr<SdlPlatform> SdlPlatform::open(int scale, std::string& error) {
    // The close button only asks the game (no quit event of SDL's own); signals keep
    // their usual effect, as in runs without window; a desktop full screen stays when
    // another window takes the focus; the picture is scaled by whole pixels; the input
    // method draws its own composition window.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Without a GPU, windows drawn by SDL's software renderer show their pixels through
    // the window system (X11 shared memory) rather than through an OpenGL texture,
    // which would load and start Mesa's software OpenGL (see renderer_choice.h).
    if (openGlIsSoftwareOnly()) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    // Joysticks are optional.
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    return std::unique_ptr<SdlPlatform>(new SdlPlatform(scale));
}

bool SdlPlatform::replay(std::string_view scriptText, Clock& clock, PresetAnswer answer,
                         std::string& error, std::FILE* log) {
    auto script = parseEventScript(scriptText, error);
    if (!script) return false;
    ui_.replay(std::move(*script), clock, log, answer);
    return true;
}

} // namespace zelk::platform::sdl
