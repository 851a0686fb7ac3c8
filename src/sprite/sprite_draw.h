#pragma once
#include "gfx/frame/frame.h"
#include "sprite/sprite_state.h"

#include <cstdint>

namespace zelk::sprite {

// One software draw: a sprite, or one row of the waving background, with its screen
// rectangle (before the placement offset) and its source rectangle.
struct SpriteDraw {
    int32_t x, y, w, h;
    int32_t sx, sy, sw, sh;
    // Copy flag: a normal-blend sprite of full opacity is drawn with the colour key or
    // alpha of its frame (every sprite but the background).
    bool keyed;
};

// The draw of a sprite as it stands.
inline SpriteDraw wholeSprite(const Sprite& s, bool keyed) {
    return {s.x,       s.y,           s.width,        s.height, s.sourceX,
            s.sourceY, s.sourceWidth, s.sourceHeight, keyed};
}

// Draws into the screen image: placement offset, wrapping, opacity of sprite and
// groups, mask, blend type, scaling and rotation.  Unscaled, unrotated normal-blend
// draws are clipped to the dirty rectangle (which must lie inside the screen image);
// the other draws are clipped only to the images.
void drawSprite(Runtime& rt, ScreenState& screen, const Sprite& s, gfx::Frame& frame,
                const SpriteDraw& d);

// Horizontal shift of background row i at wave time t (seconds).
int32_t waveOffset(const WaveParams& wave, float t, int32_t row);

// Draws the background row by row, each row shifted by its wave offset.
void drawWaveRows(Runtime& rt, ScreenState& screen, const Sprite& s, gfx::Frame& frame, float t);

} // namespace zelk::sprite
