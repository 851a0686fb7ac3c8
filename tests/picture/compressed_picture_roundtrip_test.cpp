// The FD and FE encoders against the decoders: whatever is encoded decodes back to the
// same picture, on photographs, drawings, alpha pictures, noise and odd sizes.

#include "picture/compressed_picture.h"
#include "picture/compressed_picture_samples.h"
#include "picture/picture_encoder.h"

#include <gtest/gtest.h>

#include <functional>

namespace zelk::picture {
namespace {

using test::SamplePicture;
using Encoder = std::vector<uint8_t> (*)(const uint32_t*, int32_t, int32_t, bool);

struct Format {
    const char* name;
    Encoder encode;
    char letter;
};
const Format kFormats[] = {{"FD", encodeFd, 'D'}, {"FE", encodeFe, 'E'}};

// What decoding must give: the picture itself with alpha, its colours with alpha 0
// without.
std::vector<uint32_t> expectedPixels(const SamplePicture& p, bool withAlpha) {
    std::vector<uint32_t> out = p.pixels;
    if (!withAlpha)
        for (auto& px : out)
            px &= 0x00FFFFFFu;
    return out;
}

// Encodes, checks the header, decodes and compares; returns the encoded size.
size_t roundTrip(const Format& f, const SamplePicture& p, bool withAlpha) {
    std::vector<uint8_t> file = f.encode(p.pixels.data(), p.width, p.height, withAlpha);
    EXPECT_GE(file.size(), 16u);
    if (file.size() < 16) return 0;
    EXPECT_EQ(file[0], 'F');
    EXPECT_EQ(file[1], f.letter);
    EXPECT_EQ(file[2], withAlpha ? 32 : 24);
    EXPECT_EQ(file[4] | file[5] << 8, p.width);
    EXPECT_EQ(file[6] | file[7] << 8, p.height);

    DecodedPicture d;
    EXPECT_TRUE(decodeCompressedPicture(file.data(), file.size(), d));
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.width, p.width);
    EXPECT_EQ(d.height, p.height);
    std::vector<uint32_t> want = expectedPixels(p, withAlpha);
    EXPECT_EQ(d.pixels.size(), want.size());
    if (d.pixels.size() == want.size()) {
        size_t mismatches = 0, first = 0;
        for (size_t i = 0; i < want.size(); ++i)
            if (d.pixels[i] != want[i] && mismatches++ == 0) first = i;
        EXPECT_EQ(mismatches, 0u) << f.name << " first wrong pixel " << first << " ("
                                  << first % std::max(1, p.width) << ", "
                                  << first / std::max(1, p.width) << ")";
    }
    return file.size();
}

class CompressedRoundTrip : public ::testing::TestWithParam<Format> {};

TEST_P(CompressedRoundTrip, PhotographsComeBackExactly) {
    SamplePicture rose = test::imageMagickPicture("rose:");
    SamplePicture wizard = test::imageMagickPicture("wizard:", "-resize 50%");
    if (rose.empty() || wizard.empty()) GTEST_SKIP() << "ImageMagick's convert is not available";
    for (const SamplePicture* p : {&rose, &wizard}) {
        for (bool alpha : {false, true}) {
            size_t size = roundTrip(GetParam(), *p, alpha);
            // A photograph must still come out well below its raw 24-bit size.
            if (!alpha) {
                EXPECT_LT(size, p->pixels.size() * 3 * 9 / 10);
            }
        }
    }
}

TEST_P(CompressedRoundTrip, FlatDrawingCompressesWell) {
    SamplePicture drawing = test::flatDrawing(320, 240);
    size_t size = roundTrip(GetParam(), drawing, false);
    // Runs must carry the flat areas: far below a bit per pixel.
    EXPECT_LT(size, drawing.pixels.size() / 8);
    roundTrip(GetParam(), drawing, true);
}

TEST_P(CompressedRoundTrip, AlphaSpriteKeepsAlphaAndHiddenColours) {
    SamplePicture sprite = test::alphaSprite(150, 110);
    roundTrip(GetParam(), sprite, true);
    roundTrip(GetParam(), sprite, false);
}

TEST_P(CompressedRoundTrip, NoiseAndOddSizes) {
    // Noise exercises literals and large deltas with carries between channels; the
    // narrow and tiny sizes put most neighbours outside the picture.
    const int sizes[][2] = {{1, 1}, {1, 37}, {37, 1}, {2, 2}, {3, 9}, {64, 48}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        SamplePicture p = test::noise(w, h, static_cast<uint32_t>(w * 131 + h));
        roundTrip(GetParam(), p, false);
        roundTrip(GetParam(), p, true);
        SamplePicture d = test::flatDrawing(w, h);
        roundTrip(GetParam(), d, false);
    }
}

TEST_P(CompressedRoundTrip, EmptyAndOversizedPictures) {
    std::vector<uint8_t> file = GetParam().encode(nullptr, 0, 0, true);
    ASSERT_EQ(file.size(), 16u);
    DecodedPicture d;
    EXPECT_TRUE(decodeCompressedPicture(file.data(), file.size(), d));
    EXPECT_TRUE(d.complete);
    EXPECT_TRUE(d.pixels.empty());

    uint32_t pixel = 0;
    EXPECT_TRUE(GetParam().encode(&pixel, 65536, 1, false).empty());
    EXPECT_TRUE(GetParam().encode(&pixel, -1, 1, false).empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, CompressedRoundTrip, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelk::picture
