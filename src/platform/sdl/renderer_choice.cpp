/*
 * Judges from environment variables and device nodes whether OpenGL could only run in software,
 * and prefers SDL's software renderer then, unless a render driver hint is set.
 */
#include "platform/sdl/renderer_choice.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace zelk::platform::sdl {
namespace {

bool envSet(const char* name) {
    const char* value = std::getenv(name);
    // Set means present, non-empty and not exactly "0"; a value such as "false" still counts as
    // set.
    return value && *value && std::strcmp(value, "0") != 0;
}

bool gpuDeviceNodeExists() {
    std::error_code ec;
    // An error while checking or listing /dev/dri, such as a missing directory, ends the search as
    // no node found, which leads to software.
    if (std::filesystem::exists("/dev/nvidiactl", ec)) return true;
    for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
}

} // namespace

bool openGlIsSoftwareOnly() {
    if (envSet("LIBGL_ALWAYS_SOFTWARE")) return true;
    if (const char* driver = std::getenv("GALLIUM_DRIVER")) {
        const std::string_view d = driver;
        if (d == "llvmpipe" || d == "softpipe") return true;
    }
    return !gpuDeviceNodeExists();
}

bool preferSoftwareRenderer() {
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return !(named && *named) && openGlIsSoftwareOnly();
}

} // namespace zelk::platform::sdl
