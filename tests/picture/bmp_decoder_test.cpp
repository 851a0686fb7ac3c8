// The whole-picture bitmap decoder of the tools against bmpload's drawing: a picture
// decodes to what drawing it into a new 32-bit frame with m1 = m2 leaves there, for
// every bit count and for files cut short anywhere.

#include "gfx/draw/picture_draw.h"
#include "picture/bmp_builder.h"
#include "picture/bmp_decoder.h"
#include "support/test_runtime.h"

#include <gtest/gtest.h>

#include <random>

namespace zelk::test {
namespace {

// What bmpload draws of the file into a zero-filled 32-bit frame of the picture's size.
std::vector<uint32_t> drawn(Runtime& rt, const std::vector<uint8_t>& file, int32_t width,
                            int32_t height) {
    gfx::Frame frame;
    EXPECT_TRUE(gfx::allocateFrameStorage(frame, width, height, 32));
    gfx::decodeBmp(rt, frame, 0, 0, file.data(), file.size(), 0, 0);
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < height; ++y)
        out.insert(out.end(), frame.row32(y), frame.row32(y) + width);
    return out;
}

TEST(BmpPicture, DecodesWhatBmploadDrawsForEveryBitCountAndCut) {
    TestRuntime t;
    std::mt19937 random(5);
    const int32_t width = 5, height = 4;
    std::vector<uint32_t> palette(256);
    for (auto& c : palette)
        c = static_cast<uint32_t>(random());
    palette[7] = 0x330000FF; // pure blue: the colour key
    for (int16_t bits : {8, 16, 24, 32, 4}) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
        for (auto& p : pixels)
            p = static_cast<uint32_t>(random()) & (bits == 8 ? 0xFF : bits == 16 ? 0x7FFF : ~0u);
        pixels[3] = bits == 8 ? 7 : 0x0000FF; // a keyed pixel where a key exists
        const std::vector<uint8_t> file = makeBmp(width, height, bits, pixels, palette);
        for (size_t cut = 30; cut <= file.size(); cut += 7) {
            const std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<long>(cut));
            picture::Image image;
            ASSERT_TRUE(picture::decodeBmp(part.data(), part.size(), image)) << bits << " " << cut;
            ASSERT_EQ(image.width, width);
            ASSERT_EQ(image.height, height);
            const std::vector<uint32_t> got(image.row32(0), image.row32(0) + width * height);
            EXPECT_EQ(got, drawn(t.rt, part, width, height))
                << bits << " bits, " << cut << " bytes";
        }
    }
}

TEST(BmpPicture, RefusesSizesItCannotHold) {
    picture::Image image;
    for (auto [width, height] :
         {std::pair{0, 3}, std::pair{3, 0}, std::pair{-2, 3}, std::pair{1 << 15, 1 << 14}}) {
        const std::vector<uint8_t> file = makeBmp(width, 0, 24, {});
        std::vector<uint8_t> header(file.begin(), file.begin() + 54);
        header[22] = static_cast<uint8_t>(height), header[23] = static_cast<uint8_t>(height >> 8);
        EXPECT_FALSE(picture::decodeBmp(header.data(), header.size(), image))
            << width << "x" << height;
        EXPECT_TRUE(image.pixels.empty());
    }
}

} // namespace
} // namespace zelk::test
