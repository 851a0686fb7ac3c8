#pragma once
#include "gfx/frame/frame.h"
#include "sprite/direct3d_state.h"
#include "sprite/dirty_rect.h"
#include "sprite/movie_area.h"
#include "sprite/sprite_record.h"
#include "vm/runtime.h"

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zelk::sprite {

constexpr int32_t kGroupCount = 16;

// A sprite group: an origin added to its sprites' positions and an alpha (0-255)
// that scales their opacity.  Group 0's origin and alpha apply to every sprite.
struct SpriteGroup {
    int32_t originX = 0, originY = 0;
    int32_t alpha = 0;
};

// The wave effect of the background sprite (amplitude 0: off).
struct WaveParams {
    int32_t amplitude = 0;
    int32_t firstRow = 0;
    int32_t endRow = 480;
    float timeFrequency = std::bit_cast<float>(0x4006098Fu);  // 2.0943334
    float timePhaseSpeed = std::bit_cast<float>(0x3FC90E56u); // 1.57075
    float rowFrequency = std::bit_cast<float>(0x3E06098Fu);   // 0.13089584
};

// How the picture reaches the window.  Both software back ends compose into the
// screen image; they differ in which dirty boxes they present.  Direct3D draws every
// sprite as a textured strip on a device (direct3d_compose.h) and has no screen image.
enum class BackEnd : int32_t { Gdi = 0, DirectDraw = 1, Direct3D = 2 };

// The screen: the screen image (a 32-bit frame outside the frame table; with Direct3D
// only its size, no storage), the back end in use and the sprite table with its display
// list.  Created by the first `screen`.
struct ScreenState {
    gfx::Frame image;
    BackEnd backEnd = BackEnd::Gdi;
    // Size of the full-screen display in use (left to the display layer).
    int32_t displayWidth = 0, displayHeight = 0;

    // The sprite table: never resized once made, so Sprite pointers stay valid.
    std::vector<Sprite> sprites;
    Sprite* head = nullptr; // lowest priority first: the background
};

// Window and full-screen switching as the screen commands need it.  attachSprites
// installs forms that use platform::Display directly; the display layer may replace
// them with the full mode-switching behaviour (messages, window placement).
struct ScreenModeHooks {
    // Switches to window (0) or full screen (1); 0 when done, non-zero when refused
    // or failed.  Does nothing (0) while no screen exists.
    std::function<int32_t(Runtime&, int32_t mode)> requestScreenMode;
    // The maximise request of `screenmode` (1) in window mode; the window turns it into
    // requestScreenMode (1).
    std::function<void(Runtime&)> maximiseWindow;
    // In full screen: recomputes the centring offset after the window settled.
    std::function<void(Runtime&)> refreshFullScreenPlacement;
};

// Everything of the sprites-and-screen subsystem that lives for a run.
struct SpriteState : SubsystemState {
    std::unique_ptr<ScreenState> screen; // none before the first `screen`

    std::array<SpriteGroup, kGroupCount> groups{};
    WaveParams wave;
    DirtyRect dirty;
    // nowMs of the last compositor tick that passed the skip checks.
    uint32_t lastAttemptMs = 0;

    // Game screen size (the screen image's, once it exists) and the colour depth asked
    // of a full-screen display mode.
    int32_t screenWidth = 210, screenHeight = 49;
    int32_t depth = 32;

    ScreenModeHooks hooks;
    // The Direct3D device and its objects (Direct3D back end only).
    Direct3DState d3d;
    // Where a shown movie covers the screen (kept by the movie subsystem).
    MovieArea movie;

    SpriteState() { groups[0].alpha = 255; }
};

// The runtime's sprite state; attachSprites must have run.
inline SpriteState& spriteState(Runtime& rt) {
    return static_cast<SpriteState&>(*rt.sprite);
}
// The screen, or nullptr before the first `screen` (or without the sprite subsystem).
inline ScreenState* screenState(Runtime& rt) {
    return rt.sprite ? spriteState(rt).screen.get() : nullptr;
}

// Creates the sprite state, registers the commands of group 0x300 and connects the
// compositor tick, the screen's release at shut-down, and the frame-change and
// sprite-count hooks of the frames subsystem (attachGfx must have run).
void attachSprites(Runtime& rt);

// Grows the dirty rectangle (sprite commands, frame changes, window repaints).
inline void addDirtyPoint(Runtime& rt, int32_t x, int32_t y) {
    spriteState(rt).dirty.add(x, y);
}
// Marks the whole game screen dirty: what a window repaint asks before it runs the
// compositor tick.
void markWholeScreenDirty(Runtime& rt);

} // namespace zelk::sprite
