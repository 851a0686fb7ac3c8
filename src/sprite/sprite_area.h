#pragma once
#include "sprite/sprite_state.h"

#include <cstdint>

namespace zelk::sprite {

struct Point {
    int32_t x, y;
};

// Where a sprite's position is moved on the screen: group 0's origin plus, for the
// other groups, the group's own origin.  The compositor, the hit test, the dirty areas
// and the frame-change notifications all use it.
Point placementOffset(const SpriteState& st, int32_t attributes);
// The sprite's position plus its placement offset (32-bit wrap-around, as script
// arithmetic).
Point placedPosition(const SpriteState& st, const Sprite& s);

// Opacity 0-255 of a sprite: its own opacity scaled by group 0's alpha and, for the
// other groups, by its group's alpha.  Group alphas outside 0-255 count as the nearest
// end of that range.
int32_t spriteOpacity(const SpriteState& st, int32_t attributes);

// Dirty areas of a sprite change: the unrotated screen rectangle (both corners), or
// the rotated one (each rotated corner widened by 2 in every direction).
void addUnrotatedArea(SpriteState& st, const Sprite& s);
void addRotatedArea(SpriteState& st, const Sprite& s);
// The rotated area when the angle is not 0, else the unrotated one (spmove).
void addMoveArea(SpriteState& st, const Sprite& s);

// Truncation toward zero of a float into 32 bits that saturates instead of
// overflowing (NaN gives 0): script-given angles and frequencies can be anything.
int32_t truncToInt(double v);

} // namespace zelk::sprite
