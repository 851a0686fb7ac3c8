#pragma once
#include <algorithm>
#include <cstdint>

namespace zelk::sprite {

// The area of the screen image that must be redrawn and presented: an inclusive box
// that only grows until a present empties it.  Points are taken as given (no
// clamping); the compositor clamps the box to the screen image before it draws.
struct DirtyRect {
    static constexpr int32_t kEmptyMin = 1000, kEmptyMax = -1;
    int32_t minX = kEmptyMin, maxX = kEmptyMax, minY = kEmptyMin, maxY = kEmptyMax;

    void add(int32_t x, int32_t y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    void clear() { *this = DirtyRect{}; }
    bool empty() const { return minX > maxX; }
    // True when the box holds at least one pixel (both directions non-empty).
    bool hasArea() const { return minX <= maxX && minY <= maxY; }
    // Limits the box to a width x height image.
    void clampTo(int32_t width, int32_t height) {
        minX = std::max(minX, 0);
        minY = std::max(minY, 0);
        maxX = std::min(maxX, width - 1);
        maxY = std::min(maxY, height - 1);
    }
    bool operator==(const DirtyRect&) const = default;
};

} // namespace zelk::sprite
