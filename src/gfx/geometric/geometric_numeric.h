#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace zelk::gfx {

// 128-bit intermediate for the fixed-point products of the mappings, whose factors
// (script integers times 16.16 or 21.11 positions) can pass 64 bits.
using WideInt = __int128;

// Real coordinates a geometric copy accepts.  Single-precision values beyond 2^24 are
// no longer whole-pixel exact, and keeping them below bounds every fixed-point product
// of the mappings; a shape with a coordinate beyond it, or one that is not finite,
// draws nothing.
constexpr double kCoordinateLimit = 16777216.0;

inline bool usableCoordinates(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v) || std::fabs(v) > kCoordinateLimit) return false;
    return true;
}

// Conversion of a finite real to an integer toward zero, kept within ±2^62 so that
// results of divisions by tiny spans stay representable.
inline int64_t truncToInt(double v) {
    constexpr double kLimit = 4611686018427387904.0; // 2^62
    if (!(v == v)) return 0;
    return static_cast<int64_t>(std::clamp(v, -kLimit, kLimit));
}
inline int64_t floorToInt(double v) {
    return truncToInt(std::floor(v));
}
inline int64_t ceilToInt(double v) {
    return truncToInt(std::ceil(v));
}

// Narrowing to 32 bits with saturation (loop bounds, corners of notifications).
template <typename Int> inline int32_t saturate32(Int v) {
    return static_cast<int32_t>(std::clamp<Int>(v, INT32_MIN, INT32_MAX));
}
inline int64_t saturate64(WideInt v) {
    constexpr int64_t kLimit = int64_t(1) << 62;
    return static_cast<int64_t>(v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v));
}

// a + b as the 32-bit corner a change notification takes (wrapping like the script's
// own integer arithmetic rather than overflowing).
inline int32_t cornerAt(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Division rounding toward minus infinity, and the matching remainder in [0, d).
inline int64_t floorDiv(int64_t n, int64_t d) {
    int64_t q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
    return q;
}

} // namespace zelk::gfx
