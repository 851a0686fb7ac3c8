#pragma once
#include <cstdint>

namespace zelk::raster {

// A texture as the samplers read it: width x height A8R8G8B8 texels, top row first.
struct TextureView {
    const uint32_t* texels = nullptr;
    int32_t width = 0, height = 0;
};

enum class Filter : uint8_t { Point, Linear };
// Texel coordinates outside the texture: the border colour, the nearest edge texel, or
// the texture repeated.
enum class Address : uint8_t { Border, Clamp, Wrap };

struct Sampler {
    Filter magnify = Filter::Point;
    Filter minify = Filter::Point;
    Address address = Address::Wrap;
    uint32_t border = 0;
};

// Sample positions are texel coordinates in 16.16 fixed point: texel (i, j) covers
// [i, i + 1) x [j, j + 1) and has its centre at (i + 0.5, j + 0.5).
constexpr int64_t kOne = 65536, kHalf = 32768;

// Texel (i, j) under the sampler's addressing.
uint32_t texelAt(const TextureView& t, const Sampler& s, int64_t i, int64_t j);

// Point sampling: the texel that holds the position.
uint32_t samplePoint(const TextureView& t, const Sampler& s, int64_t u, int64_t v);

// Bilinear sampling between the four texel centres around the position, with 8-bit
// weights (the position's fraction past the centres, truncated to 1/256):
//   top = t00 (256 - fx) + t10 fx, bottom = t01 (256 - fx) + t11 fx,
//   value = (top (256 - fy) + bottom fy + 32768) >> 16, per channel.
uint32_t sampleLinear(const TextureView& t, const Sampler& s, int64_t u, int64_t v);
uint32_t bilinear(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fx, uint32_t fy);

// Positions beyond this many texels are held there (absurd sprite coordinates only).
constexpr int64_t kMaxTexelCoordinate = int64_t(1) << 30;
inline int64_t holdPosition(int64_t p) {
    const int64_t limit = kMaxTexelCoordinate * kOne;
    return p < -limit ? -limit : p > limit ? limit : p;
}

} // namespace zelk::raster
