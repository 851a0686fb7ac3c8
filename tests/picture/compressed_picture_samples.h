#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zelk::test {

// A picture as the encoders take it: 0xAARRGGBB pixels, top row first.
struct SamplePicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    bool empty() const { return pixels.empty(); }
};

// One of ImageMagick's built-in pictures ("rose:", "wizard:", "logo:", ...) made by the
// `convert` program, with optional extra arguments (e.g. "-resize 800x600!").  Empty
// when ImageMagick is not installed.
SamplePicture imageMagickPicture(const std::string& builtin, const std::string& arguments = "");

// A drawing of flat colours: overlapping rectangles and discs, thin lines, a
// horizontal and a vertical colour ramp.  Alpha 255 everywhere.
SamplePicture flatDrawing(int32_t width, int32_t height);

// A sprite with soft edges: discs of varying colour whose alpha fades out towards
// their rims, over a fully transparent background that still carries colours.
SamplePicture alphaSprite(int32_t width, int32_t height);

// Random pixels (all four bytes) from a fixed seed: nothing to predict.
SamplePicture noise(int32_t width, int32_t height, uint32_t seed);

} // namespace zelk::test
