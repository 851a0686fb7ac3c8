// Texture sampling: texel centres, the 8-bit bilinear weights and their rounding, point
// sampling, and the three address modes.
#include "raster/sampler.h"

#include <gtest/gtest.h>

namespace zelk::raster {
namespace {

int64_t fixed(double texels) {
    return static_cast<int64_t>(texels * 65536.0);
}

// A 2 x 2 texture: A = 0x10 grey opaque, B = 0x30 grey, C = 0x50, D = 0xF0 with alpha 0x80.
const uint32_t kTexels[4] = {0xFF101010u, 0xFF303030u, 0xFF505050u, 0x80F0F0F0u};
const TextureView kTexture{kTexels, 2, 2};

TEST(Sampling, BilinearWeightsAreEightBitsAndRoundToNearest) {
    const Sampler border{Filter::Linear, Filter::Point, Address::Border, 0};
    struct Case {
        double u, v;
        uint32_t want;
    } cases[] = {
        {0.5, 0.5, 0xFF101010u}, // texel centre: that texel alone
        {1.5, 1.5, 0x80F0F0F0u},
        {1.0, 0.5, 0xFF202020u},             // halfway between A and B
        {1.0, 1.0, 0xDF606060u},             // centre of all four: colour 96, alpha 223.75 -> 223
        {0.5 + 1.0 / 3, 0.5, 0xFF1B1B1Bu},   // fx = 85/256: (16*171 + 48*85)/256 = 26.6 -> 27
        {0.5 + 1.0 / 512, 0.5, 0xFF101010u}, // below 1/256 of a texel: no weight
        {0.0, 0.5, 0x80080808u},             // half on the border (colour 0, alpha 0)
        {-0.5, 0.5, 0x00000000u},            // the border's centre
    };
    for (const auto& c : cases)
        EXPECT_EQ(sampleLinear(kTexture, border, fixed(c.u), fixed(c.v)), c.want)
            << c.u << "," << c.v;
}

TEST(Sampling, PointTakesTheTexelHoldingThePosition) {
    const Sampler s{Filter::Point, Filter::Point, Address::Border, 0};
    EXPECT_EQ(samplePoint(kTexture, s, fixed(0.0), fixed(0.0)), kTexels[0]);
    EXPECT_EQ(samplePoint(kTexture, s, fixed(0.999), fixed(1.0)), kTexels[2]);
    EXPECT_EQ(samplePoint(kTexture, s, fixed(1.999), fixed(1.999)), kTexels[3]);
    EXPECT_EQ(samplePoint(kTexture, s, fixed(2.0), fixed(0.0)), 0u);
    EXPECT_EQ(samplePoint(kTexture, s, fixed(-0.001), fixed(0.0)), 0u);
}

TEST(Sampling, AddressModesOutsideTheTexture) {
    struct Case {
        Address mode;
        double u, v;
        uint32_t want;
    } cases[] = {
        {Address::Border, 2.5, 0.5, 0x12345678u}, {Address::Clamp, 2.5, 0.5, kTexels[1]},
        {Address::Clamp, -7.0, 9.0, kTexels[2]},  {Address::Wrap, 2.5, 0.5, kTexels[0]},
        {Address::Wrap, -0.5, 3.5, kTexels[3]},   {Address::Wrap, -2.5, -1.5, kTexels[1]},
    };
    for (const auto& c : cases) {
        const Sampler s{Filter::Point, Filter::Point, c.mode, 0x12345678u};
        EXPECT_EQ(samplePoint(kTexture, s, fixed(c.u), fixed(c.v)), c.want)
            << static_cast<int>(c.mode) << " " << c.u << "," << c.v;
    }
    // Clamped bilinear sampling past the edge repeats the edge texel.
    const Sampler clamp{Filter::Linear, Filter::Point, Address::Clamp, 0};
    EXPECT_EQ(sampleLinear(kTexture, clamp, fixed(2.3), fixed(0.5)), kTexels[1]);
    // Absurd positions are held far outside: border, no overflow.
    const Sampler border{Filter::Linear, Filter::Point, Address::Border, 0};
    EXPECT_EQ(sampleLinear(kTexture, border, INT64_MAX / 2, INT64_MIN / 2), 0u);
}

} // namespace
} // namespace zelk::raster
