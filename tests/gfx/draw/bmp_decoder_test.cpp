/*
 * Checks decodeBmp drawing BMP files built by makeBmp into frames prefilled with kOld, then
 * compares pixels and the changed corners recorded by the GfxTest fixture. Each test goes through
 * the BmpDecoder helper or calls decodeBmp directly, then reads the result back with px. The cases
 * cover the colour rule for each bit count and (m1, m2) pair, 8-bit index frames, bottom-up padded
 * rows, clipping, rejected headers, files cut at every length, and frames of a depth the decoder
 * leaves alone.
 */
#include "gfx/gfx_fixture.h"
#include "picture/bmp_builder.h"

#include "gfx/draw/picture_draw.h"

namespace zelk::test {
namespace {

using gfx::Frame;

class BmpDecoder : public GfxTest {
  protected:
    // Forwards the byte vector's data and size; m1 and m2 default to 0.
    void decode(Frame& f, int32_t x, int32_t y, const std::vector<uint8_t>& file, int32_t m1 = 0,
                int32_t m2 = 0) {
        gfx::decodeBmp(t.rt, f, x, y, file.data(), file.size(), m1, m2);
    }
};

// Any pixel still holding this value shows where nothing was drawn. Its 0x5A bytes are also the
// old alpha and channels that the m1 = 1, m2 = 0 blend mixes with.
constexpr uint32_t kOld = 0x5A5A5A5A; // what the frame held before

TEST_F(BmpDecoder, EachBitCountFollowsItsColourRule) {
    std::vector<uint32_t> palette(256);
    palette[1] = 0x00FF0000; // red (reserved byte 0)
    palette[2] = 0x7F0000FF; // pure blue: the key, whatever the reserved byte
    palette[3] = 0x12345678;
    // With m1 = m2 = 0, index 2 is pure blue and is keyed out, so kOld remains, and other palette
    // colours get alpha 0xFF whatever the reserved byte. 16-bit pixels take each 5-bit field
    // shifted left by 3 and ignore bit 15: 0x7C00 gives 0xF80000, 0x0421 gives 0x080808 and 0x8000
    // gives black. In 24 bits only exactly 0x0000FF is keyed; 0x0001FF is drawn.
    struct Case {
        int16_t bits;
        std::vector<uint32_t> pixels; // 3 x 1
        int32_t m1, m2;
        std::vector<uint32_t> want;
    } cases[] = {
        {8, {1, 2, 3}, 0, 0, {0xFFFF0000, kOld, 0xFF345678}},
        {16, {0x7C00, 0x001F, 0x7FFF}, 0, 0, {0xFFF80000, 0xFF0000F8, 0xFFF8F8F8}},
        {16, {0x03E0, 0x8000, 0x0421}, 0, 0, {0xFF00F800, 0xFF000000, 0xFF080808}},
        {24, {0x000000FF, 0x00FF0000, 0x000001FF}, 0, 0, {kOld, 0xFFFF0000, 0xFF0001FF}},
        {32, {0x00000000, 0x80FF0000, 0xFF0000FF}, 1, 1, {0x00000000, 0x80FF0000, 0xFF0000FF}},
        {32,
         {0x00123456, 0x80FF0000, 0xFF0000FF},
         1,
         0,
         // alpha 0 stored as it is; 128 mixes (255*128 + 0x5A*127) / 255; 255 replaces
         // the channels and keeps the old alpha byte
         {0x00123456, 0x5AAC2C2C, 0x5A0000FF}},
    };
    // Each case draws into a fresh 3 x 1 frame filled with kOld.
    for (const Case& c : cases) {
        int32_t n = newFrame(3, 1);
        fill(frame(n), kOld);
        decode(frame(n), 0, 0, makeBmp(3, 1, c.bits, c.pixels, palette), c.m1, c.m2);
        std::vector<uint32_t> got{px(frame(n), 0, 0), px(frame(n), 1, 0), px(frame(n), 2, 0)};
        EXPECT_EQ(got, c.want) << "bits " << c.bits << " m1 " << c.m1 << " m2 " << c.m2;
    }
}

TEST_F(BmpDecoder, IntoAnIndexFrameIndicesStayAndColoursGiveTheirLowByte) {
    std::vector<uint32_t> palette(256, 0x000000FF); // every entry pure blue
    // Into an 8-bit frame, 8-bit files copy their indices and other bit counts store the low byte
    // of the decoded colour. The 24-bit key colour 0x0000FF still skips its pixel, which keeps
    // kOld's low byte 0x5A. 16-bit 0x7C00 decodes to 0xF80000, whose low byte is 0.
    struct Case {
        int16_t bits;
        std::vector<uint32_t> pixels;
        std::vector<uint32_t> want;
    } cases[] = {
        {8, {7, 200, 0}, {7, 200, 0}}, // indices copied, the palette is not consulted
        {24, {0x123456, 0x0000FF, 0xABCDEF}, {0x56, 0x5A, 0xEF}},
        {16, {0x001F, 0x7C00, 0x0001}, {0xF8, 0x00, 0x08}},
        {32, {0x11223344, 0x00000099, 0xFFFFFFAB}, {0x44, 0x99, 0xAB}},
    };
    for (const Case& c : cases) {
        int32_t n = newFrame(3, 1, 8);
        fill(frame(n), kOld);
        decode(frame(n), 0, 0, makeBmp(3, 1, c.bits, c.pixels, palette), 1, 0);
        std::vector<uint32_t> got{px(frame(n), 0, 0), px(frame(n), 1, 0), px(frame(n), 2, 0)};
        EXPECT_EQ(got, c.want) << "bits " << c.bits;
    }
}

TEST_F(BmpDecoder, RowsAreBottomUpAndPaddedForEveryWidth) {
    // Widths 1, 2, 3 and 5 give 8-bit and 24-bit rows whose byte counts are not multiples of 4, so
    // the padding at each row's end is exercised.
    for (int16_t bits : {8, 16, 24, 32}) {
        for (int32_t w : {1, 2, 3, 5}) {
            const int32_t h = 3;
            std::vector<uint32_t> pixels;
            std::vector<uint32_t> palette(256);
            for (int32_t i = 0; i < w * h; ++i) {
                // Pixel i gets value k = i + 1 as an index, a 5-5-5 grey (0x0421 * k puts k in
                // each field) or a byte grey. The palette maps index k to grey k.
                uint32_t v = bits == 8    ? i + 1
                             : bits == 16 ? 0x0421u * (i + 1)
                                          : 0x00010101u * (i + 1);
                pixels.push_back(v);
            }
            for (uint32_t i = 0; i < 256; ++i)
                palette[i] = i * 0x010101u;
            int32_t n = newFrame(w, h);
            decode(frame(n), 0, 0, makeBmp(w, h, bits, pixels, palette), 0, 0);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    uint32_t k = static_cast<uint32_t>(y * w + x + 1);
                    // The 16-bit fields become k << 3, so k = 3 gives 0x18 per channel. The 32-bit
                    // values have top byte 0 (k is at most 15), and with m1 = m2 = 0 that alpha is
                    // stored as it is.
                    uint32_t grey = bits == 16 ? (k << 3) : k;
                    uint32_t want = (bits == 32 ? 0u : 0xFF000000u) | grey * 0x010101u;
                    ASSERT_EQ(px(frame(n), x, y), want)
                        << bits << " bits, width " << w << " at " << x << "," << y;
                }
        }
    }
}

TEST_F(BmpDecoder, PartlyVisiblePicturesAreClippedAndReported) {
    // A 20 x 20 picture of pixel values (column, row) drawn at (-10, -10) into 15 x 15.
    std::vector<uint32_t> pixels;
    for (uint32_t r = 0; r < 20; ++r)
        for (uint32_t c = 0; c < 20; ++c)
            pixels.push_back(c == 12 && r == 11 ? 0xFF : (r << 8) | c << 16 | 0x01);
    int32_t n = newFrame(15, 15);
    fill(frame(n), kOld);
    changes.clear();
    decode(frame(n), -10, -10, makeBmp(20, 20, 24, pixels));
    for (int32_t y = 0; y < 15; ++y)
        for (int32_t x = 0; x < 15; ++x) {
            uint32_t want = kOld;
            if (x < 10 && y < 10 && !(x == 2 && y == 1))
                want = 0xFF000001u | uint32_t(y + 10) << 8 | uint32_t(x + 10) << 16;
            ASSERT_EQ(px(frame(n), x, y), want) << x << "," << y;
        }
    // The reported corners are the first and last pixels of the visible area, both inclusive.
    EXPECT_EQ(changes, (std::vector<Change>{{&frame(n), 0, 0}, {&frame(n), 9, 9}}));

    // Drawn at (12, 13): only a 3 x 2 corner lands in the frame.
    changes.clear();
    decode(frame(n), 12, 13, makeBmp(20, 20, 24, pixels));
    // Frame pixel (14, 14) shows picture pixel (2, 1).
    EXPECT_EQ(px(frame(n), 14, 14), 0xFF000001u | 1u << 8 | 2u << 16);
    EXPECT_EQ(changes, (std::vector<Change>{{&frame(n), 12, 13}, {&frame(n), 14, 14}}));
}

TEST_F(BmpDecoder, UnsupportedHeadersDrawNothing) {
    std::vector<uint8_t> negativeHeight = makeBmp(2, 2, 24, {1, 2, 3, 4});
    // Bytes 22 to 25 hold the height, little-endian; 0xFFFFFFFE sets it to -2, a top-down bitmap,
    // which decodeBmp rejects.
    negativeHeight[22] = 0xFE, negativeHeight[23] = negativeHeight[24] = negativeHeight[25] = 0xFF;
    std::vector<uint8_t> fourBits = makeBmp(8, 2, 8, std::vector<uint32_t>(16, 1));
    // Byte 28 is the low byte of the bit count, now 4.
    fourBits[28] = 4;
    std::vector<std::vector<uint8_t>> files = {negativeHeight, fourBits,
                                               makeBmp(2, 2, 24, {1, 2, 3, 4})};
    files.back().resize(10); // not even a whole header
    for (const auto& file : files) {
        int32_t n = newFrame(8, 2);
        fill(frame(n), kOld);
        decode(frame(n), 0, 0, file);
        // Only row 1 is checked, across the whole 8-pixel width.
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(px(frame(n), x, 1), kOld);
    }
}

TEST_F(BmpDecoder, AFileCutShortDrawsThePixelsItHolds) {
    const int32_t w = 5, h = 4;
    std::vector<uint32_t> pixels;
    for (int32_t i = 0; i < w * h; ++i)
        pixels.push_back(0x00102030u + static_cast<uint32_t>(i));
    const std::vector<uint8_t> whole = makeBmp(w, h, 24, pixels);
    // A row of 5 pixels at 3 bytes each is 15 bytes, padded to 16.
    const int32_t pitch = 16;
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        part.shrink_to_fit(); // so that a read past the end is caught by the sanitizers
        Frame f;
        ASSERT_TRUE(gfx::allocateFrameStorage(f, w, h, 32));
        fill(f, kOld);
        gfx::decodeBmp(t.rt, f, 0, 0, part.data(), part.size(), 0, 0);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // Pixel data starts at byte 54, after the 14-byte file header and the 40-byte
                // information header, bottom row first. A pixel is drawn only if all 3 of its
                // bytes lie within the cut: the bottom-left pixel ends at 54 + 3 = 57.
                size_t end =
                    54 + static_cast<size_t>(h - 1 - y) * pitch + 3 * static_cast<size_t>(x) + 3;
                uint32_t want =
                    end <= cut ? 0xFF000000u | pixels[static_cast<size_t>(y * w + x)] : kOld;
                ASSERT_EQ(px(f, x, y), want) << "cut " << cut << " at " << x << "," << y;
            }
    }
}

TEST_F(BmpDecoder, FramesOfOtherDepthsAreLeftAlone) {
    int32_t n = newFrame(2, 2, 24, 2);
    // The 16 bytes before decoding must be unchanged afterwards.
    std::vector<uint8_t> before(frame(n).pixels, frame(n).pixels + 16);
    decode(frame(n), 0, 0, makeBmp(2, 2, 24, {1, 2, 3, 4}));
    EXPECT_EQ(std::vector<uint8_t>(frame(n).pixels, frame(n).pixels + 16), before);
}

} // namespace
} // namespace zelk::test
