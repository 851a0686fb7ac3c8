#pragma once
#include "config/env_settings.h"
#include "sprite/sprite_state.h"

#include <cstdint>

namespace zelk::sprite {

// Largest sprite table `screen` makes; a larger count fails like an allocation.
constexpr int32_t kMaxSprites = 1 << 20;

// The back end the settings ask for: Direct3D when DirectX and Direct3D may be used,
// DirectDraw when only DirectX may, GDI otherwise, including the "DirectX unavailable"
// value -1.
BackEnd chooseBackEnd(const config::EnvSettings& env);

// Makes (or resets) the Direct3D device for the current mode; when no device can be
// made, the message "エラー終了" and the quit flag end the run (false).
bool makeDeviceOrQuit(Runtime& rt);

// True when the game screen fits into the display that full screen covers.
bool fullScreenFits(Runtime& rt);

// The first `screen`: the screen image of width x height, the sprite table of count
// records, the window sized to the game screen.  False (nothing made) when the image
// or the table cannot be allocated.
bool createScreen(Runtime& rt, int32_t width, int32_t height, int32_t depth, int32_t count);
// A later `screen`: a new screen image and back end; the sprite table stays.  False
// when the new image cannot be allocated (the old one is kept), and with Direct3D in
// full screen when the new size does not fit the display (error (6): the run returns
// to window mode).
bool recreateScreen(Runtime& rt, int32_t width, int32_t height, int32_t depth);
// Shut-down: the screen image, the sprite table and the display list go.
void destroyScreen(Runtime& rt);

// True while the display is in full screen (current screen mode 1).
inline bool inFullScreen(const Runtime& rt) {
    return rt.env.currentScreenMode == 1;
}

// The screen-mode requests over platform::Display, installed by attachSprites.
ScreenModeHooks defaultScreenModeHooks();

} // namespace zelk::sprite
