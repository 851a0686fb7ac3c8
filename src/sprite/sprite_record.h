#pragma once
#include <cstdint>

namespace zelk::sprite {

// One entry of the sprite table: a rectangle of a frame shown at a rectangle of the
// screen.  The sprite refers to a frame-table slot, not to a frame: an empty slot shows
// nothing and a new frame put into the slot is shown at once.
struct Sprite {
    int32_t inUse = 0;          // 1 while taken by spget
    Sprite* previous = nullptr; // display-list links (none while hidden)
    Sprite* next = nullptr;
    int32_t frameSlot = -1; // -1: no frame slot
    int32_t sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
    int32_t attributes = 0;
    int32_t x = 0, y = 0, width = 0, height = 0; // before the placement offset
    int32_t priority = -1;                       // negative: hidden, not in the list
    float angle = 0.0f;                          // radians about the centre; 0 unrotated
    int32_t maskFrame = -1;                      // -1: not masked
    int32_t maskBase = 0, maskShift = 0, maskGain = 0;
};

// The attribute bits.
namespace attr {
constexpr int32_t kWrapX = 1;
constexpr int32_t kWrapY = 2;
constexpr int32_t kOwnOpacity = 8;
} // namespace attr

inline bool wrapsX(int32_t attributes) {
    return (attributes & attr::kWrapX) != 0;
}
inline bool wrapsY(int32_t attributes) {
    return (attributes & attr::kWrapY) != 0;
}
inline int32_t spriteGroup(int32_t attributes) {
    return (attributes >> 4) & 0xF;
}
// The sprite's own opacity: bits 8-15 with bit 3, else fully opaque.
inline int32_t ownOpacity(int32_t attributes) {
    return (attributes & attr::kOwnOpacity) ? (attributes >> 8) & 0xFF : 255;
}
inline int32_t blendType(int32_t attributes) {
    return (attributes >> 16) & 0xF;
}

} // namespace zelk::sprite
