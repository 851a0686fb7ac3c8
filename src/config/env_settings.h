#pragma once
#include <cstdint>
#include <string>

namespace zelk::config {

// Settings that persist between runs (environment file, registry) or that start-up
// decides, shared by every subsystem.
struct EnvSettings {
    int32_t useDirectX = 1;       // 0 software (GDI), positive DirectX allowed, -1 unavailable
    int32_t useDirect3D = 1;      // with useDirectX positive: 1 Direct3D, 0 DirectDraw
    int32_t joystickState = 0;    // -1 detect on first use, 0 off, 1 on
    int32_t midiSwitch = 1;
    int32_t soundState = 0;
    int32_t wantedScreenMode = -1;
    int32_t currentScreenMode = -1;  // -1 none yet, 0 window, 1 full screen
    std::string fontName;            // cp932, up to 255 bytes
    int32_t mmx = 0;                 // MMX switch: fast pixel and mixing forms
    int32_t environmentStatus = 0;   // 0 none, 1 read, 2 previous run did not end normally
    int32_t installMode = -1;
    std::string installFolder;       // host path
    int32_t movieMode = 0;
};

} // namespace zelk::config
