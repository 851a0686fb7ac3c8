// The environment file and the registry file from arbitrary bytes: reading must never
// fail, and what is read must write back to a settings form that reads the same.
#include "config/env_file.h"
#include "config/registry.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zelk::config;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    EnvSettings env;
    applyRegistry(env, text, "/games/base");
    parseEnvironment(env, text);

    // Written and read again, the settings of the form come back (the font name
    // within its 255-byte line, without line feeds, which the form cannot hold).
    EnvSettings written = env;
    written.useDirectX = 1;
    written.useDirect3D = 1;
    written.currentScreenMode = 0;
    written.joystickState = 0;
    written.fontName = written.fontName.substr(0, 200);
    if (written.fontName.find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos) written.fontName.clear();
    EnvSettings read;
    read.installMode = written.installMode;
    parseEnvironment(read, settingsForm(written));
    if (read.environmentStatus != 1 || read.fontName != written.fontName ||
        (written.installMode == -1 && (read.useDirectX != 1 || read.useDirect3D != 1)) || read.wantedScreenMode != 0 ||
        read.joystickState != 0)
        std::abort();
    return 0;
}
