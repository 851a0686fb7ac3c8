// FD and FE decoders on damaged input: files cut at every length, random streams,
// flipped bits and odd headers.  Nothing may crash, and a cut file must give exactly
// the pixels its bytes hold.

#include "gfx/draw/picture_draw.h"
#include "picture/compressed_picture.h"
#include "picture/compressed_picture_samples.h"
#include "picture/fd_stream_builder.h"
#include "picture/picture_encoder.h"
#include "support/test_runtime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace zelk::picture {
namespace {

using Encoder = std::vector<uint8_t> (*)(const uint32_t*, int32_t, int32_t, bool);
struct Format {
    const char* name;
    Encoder encode;
    char letter;
};
const Format kFormats[] = {{"FD", encodeFd, 'D'}, {"FE", encodeFe, 'E'}};

class CompressedRobustness : public ::testing::TestWithParam<Format> {};

TEST_P(CompressedRobustness, FilesCutShortKeepADecodedPrefix) {
    const test::SamplePicture pictures[] = {test::flatDrawing(40, 30), test::noise(12, 10, 5)};
    for (const auto& p : pictures) {
        std::vector<uint8_t> file = GetParam().encode(p.pixels.data(), p.width, p.height, false);
        int64_t lastPrefix = 0;
        // From byte 8 on the header's sizes are all there.
        for (size_t cut = 8; cut <= file.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "cut at " << cut << " of " << file.size());
            DecodedPicture d;
            ASSERT_TRUE(decodeCompressedPicture(file.data(), cut, d));
            ASSERT_EQ(d.complete, cut == file.size());
            ASSERT_EQ(d.pixels.size(), p.pixels.size());

            // In storage order (bottom row first): the right pixels up to some point,
            // zeros after it, and that point never moves back as bytes are added.
            auto stored = [&](const std::vector<uint32_t>& v, int64_t s) {
                int64_t row = p.height - 1 - s / p.width;
                return v[static_cast<size_t>(row * p.width + s % p.width)];
            };
            int64_t total = static_cast<int64_t>(p.pixels.size()), prefix = 0;
            while (prefix < total &&
                   stored(d.pixels, prefix) == (stored(p.pixels, prefix) & 0xFFFFFF))
                ++prefix;
            for (int64_t s = prefix; s < total; ++s)
                ASSERT_EQ(stored(d.pixels, s), 0u) << s;
            EXPECT_GE(prefix, lastPrefix);
            lastPrefix = prefix;
        }
        EXPECT_EQ(lastPrefix, static_cast<int64_t>(p.pixels.size()));
    }
}

TEST_P(CompressedRobustness, AlphaPicturesCutShortStillDecode) {
    test::SamplePicture p = test::alphaSprite(24, 16);
    std::vector<uint8_t> file = GetParam().encode(p.pixels.data(), p.width, p.height, true);
    for (size_t cut = 0; cut < file.size(); ++cut) {
        DecodedPicture d;
        bool known = decodeCompressedPicture(file.data(), cut, d);
        EXPECT_EQ(known, cut >= 2);
        // Before byte 8 a size may still read as 0: an empty, complete picture.
        if (cut >= 8) {
            EXPECT_FALSE(d.complete) << cut;
        }
    }
}

TEST_P(CompressedRobustness, RandomStreamsAndFlippedBitsNeverCrash) {
    std::mt19937 random(11);
    test::TestRuntime t;
    gfx::attachGfx(t.rt);
    gfx::Frame frame;
    ASSERT_TRUE(gfx::allocateFrameStorage(frame, 32, 24, 32));
    auto decodeBoth = [&](const std::vector<uint8_t>& file) {
        DecodedPicture d;
        decodeCompressedPicture(file.data(), file.size(), d);
        auto draw = GetParam().letter == 'D' ? gfx::decodeFd : gfx::decodeFe;
        draw(t.rt, frame, static_cast<int32_t>(random() % 40) - 20,
             static_cast<int32_t>(random() % 30) - 15, file.data(), file.size(), 0, 1);
    };

    for (int n = 0; n < 400; ++n) {
        int width = static_cast<int>(random() % 50), height = static_cast<int>(random() % 50);
        std::vector<uint8_t> stream(random() % 300);
        for (auto& b : stream)
            b = static_cast<uint8_t>(random());
        decodeBoth(test::pictureFile(GetParam().letter, n % 2 ? 32 : 24, width, height, stream));
    }

    test::SamplePicture p = test::flatDrawing(30, 20);
    std::vector<uint8_t> file = GetParam().encode(p.pixels.data(), p.width, p.height, true);
    for (int n = 0; n < 400; ++n) {
        std::vector<uint8_t> damaged = file;
        for (int flips = 0; flips < 1 + n % 4; ++flips) {
            size_t bit = 16 * 8 + random() % ((file.size() - 16) * 8);
            damaged[bit / 8] ^= static_cast<uint8_t>(0x80 >> bit % 8);
        }
        decodeBoth(damaged);
    }
}

TEST_P(CompressedRobustness, HeadersOfEveryKind) {
    DecodedPicture d;
    // Not FD or FE.
    for (const char* start : {"FC", "BM", "fd", "F"}) {
        std::vector<uint8_t> bytes(start, start + std::strlen(start));
        bytes.resize(20, 0);
        EXPECT_FALSE(decodeCompressedPicture(bytes.data(), bytes.size(), d)) << start;
    }
    // Too short for the sizes: an empty picture.
    const uint8_t two[] = {'F', static_cast<uint8_t>(GetParam().letter)};
    ASSERT_TRUE(decodeCompressedPicture(two, 2, d));
    EXPECT_TRUE(d.pixels.empty());
    // Sizes but no stream: all zero, incomplete.
    std::vector<uint8_t> header = test::pictureFile(GetParam().letter, 24, 300, 200, {});
    ASSERT_TRUE(decodeCompressedPicture(header.data(), header.size(), d));
    EXPECT_FALSE(d.complete);
    EXPECT_EQ(d.pixels, std::vector<uint32_t>(300 * 200, 0));
    // Larger than any frame may be: refused without decoding (or allocating).
    header = test::pictureFile(GetParam().letter, 32, 65535, 65535, {0, 0, 0});
    EXPECT_FALSE(decodeCompressedPicture(header.data(), header.size(), d));
    EXPECT_TRUE(d.pixels.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, CompressedRobustness, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zelk::picture
