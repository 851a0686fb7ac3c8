// The FE decoder on hand-made streams: the adaptive symbol order, the three kinds of
// prediction, copies, gradient copies, and streams that must stop the decoding.

#include "picture/compressed_picture.h"
#include "picture/fd_stream_builder.h"
#include "picture/fe_format.h"
#include "picture/picture_bits_writer.h"

#include <gtest/gtest.h>

namespace zelk::picture {
namespace {

struct Decoded {
    std::vector<uint32_t> pixels; // storage order, with the 16 spare pixels
    bool complete = false;
};

Decoded decodeFeStream(int width, int height, int depth, const std::vector<uint8_t>& stream) {
    Decoded d;
    d.pixels.assign(static_cast<size_t>(width) * height + 16, 0);
    d.complete =
        decodePictureFe(width, height, depth, stream.data(), stream.size(), d.pixels.data());
    return d;
}

// Place of a symbol in the order every picture starts with.
uint32_t initialPlace(int symbol) {
    if (symbol <= 2) return static_cast<uint32_t>(symbol);
    if (symbol <= 42) return static_cast<uint32_t>(symbol + 120);
    if (symbol <= 82) return static_cast<uint32_t>(symbol - 40);
    if (symbol <= 122) return static_cast<uint32_t>(43 + 2 * (symbol - 83));
    return static_cast<uint32_t>(44 + 2 * (symbol - 123));
}

void writePlace(PictureBitWriter& out, uint32_t k) {
    out.writeCode(k + 2);
}

// Distinct colours over all three channels, not a linear function of the position
// (so that gradients through different neighbours give different results).
uint32_t sampleColour(int64_t p) {
    return static_cast<uint32_t>((p * 0x2F1D3B + (p * p * p) * 0x01F3A7 + 0x0A0B0C) & 0xFFFFFF);
}

// Literals leave the order alone (the literal is at place 0 and stays there).
void writeLiterals(PictureBitWriter& out, int64_t count) {
    for (int64_t p = 0; p < count; ++p) {
        writePlace(out, 0);
        out.writeBits(sampleColour(p), 24);
    }
}

TEST(FeSymbolOrder, StartsInTheFormatsOrderAndMovesUsedSymbolsForward) {
    FeSymbolOrder order;
    for (int s = 0; s < kFeSymbolCount; ++s)
        EXPECT_EQ(order.at(initialPlace(s)), s) << s;

    EXPECT_EQ(order.take(3), 43);
    const int front[] = {0, 43, 1, 2, 44};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(order.at(k), front[k]);
    EXPECT_EQ(order.take(3), 2);

    // Now 0, 2, 43, 1, 44: place 1 swaps with place 0, place 0 stays.
    EXPECT_EQ(order.take(1), 2);
    EXPECT_EQ(order.at(0), 2);
    EXPECT_EQ(order.at(1), 0);
    EXPECT_EQ(order.take(0), 2);
    EXPECT_EQ(order.at(0), 2);
    EXPECT_EQ(order.at(2), 43);

    EXPECT_EQ(order.take(162), 42);
    EXPECT_EQ(order.at(160), 42);
    EXPECT_EQ(order.at(161), 40);
    EXPECT_EQ(order.at(162), 41);
}

TEST(FeDecoder, AdaptiveOrderInAStream) {
    // Place 0 (literal), place 3 (symbol 43, from the left), place 3 again (now symbol
    // 2, a single copy from the left).
    PictureBitWriter out;
    writePlace(out, 0);
    out.writeBits(0x123456, 24);
    writePlace(out, 3);
    out.writeDelta(0), out.writeDelta(0), out.writeDelta(1);
    writePlace(out, 3);
    out.writeCode(2), out.writeCode(2);
    std::vector<uint8_t> file = test::pictureFile('e', 24, 3, 1, out.finish());
    DecodedPicture d;
    ASSERT_TRUE(decodeCompressedPicture(file.data(), file.size(), d));
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.pixels, (std::vector<uint32_t>{0x123456, 0x123457, 0x123457}));
}

struct PredictionCase {
    int neighbour; // index into the 40 neighbours
    int dx, dy;
};
const PredictionCase kPredictionCases[] = {
    {0, -1, 0}, {1, 0, -1}, {2, 1, -1}, {11, 2, -1}, {23, 3, -1}, {28, -4, -4}, {39, 4, -1},
};

TEST(FeDecoder, ThreeKindsOfPrediction) {
    // 12 x 12 picture, pixel 78 (column 6 of storage row 6).
    const int width = 12, at = 78;
    for (const auto& c : kPredictionCases) {
        const int k = c.dy * width + c.dx;
        auto px = [&](int p) { return sampleColour(p); };
        struct Kind {
            int symbol;
            uint32_t reference;
        };
        const Kind kinds[] = {
            {43 + c.neighbour, px(at + k)},
            {83 + c.neighbour, px(at - 1) - px(at + k - 1) + px(at + k)},
            {123 + c.neighbour, px(at - width) - px(at + k - width) + px(at + k)},
        };
        for (const auto& kind : kinds) {
            SCOPED_TRACE(testing::Message() << "symbol " << kind.symbol);
            PictureBitWriter out;
            writeLiterals(out, at);
            writePlace(out, initialPlace(kind.symbol));
            out.writeDelta(2), out.writeDelta(0), out.writeDelta(-3);
            Decoded d = decodeFeStream(width, 12, 24, out.finish());
            EXPECT_EQ(d.pixels[at], kind.reference + 0x20000u - 3u);
            EXPECT_EQ(d.pixels[at - 1], px(at - 1));
        }
    }
}

TEST(FeDecoder, CopyRunCountsItsCodeWhole) {
    // 4 x 1: two literals and a copy run of code 2 from two pixels back: two pixels.
    PictureBitWriter out;
    writeLiterals(out, 2);
    writePlace(out, 1);
    out.writeCode(2), out.writeCode(3); // two to the left
    out.writeCode(2);
    Decoded d = decodeFeStream(4, 1, 24, out.finish());
    EXPECT_TRUE(d.complete);
    uint32_t a = sampleColour(0), b = sampleColour(1);
    EXPECT_EQ(std::vector<uint32_t>(d.pixels.begin(), d.pixels.begin() + 4),
              (std::vector<uint32_t>{a, b, a, b}));
}

// The gradient copy computed channel by channel: green alone, red and blue with a
// borrow out of blue taken from red, alpha 0.
uint32_t gradientByChannels(uint32_t u, uint32_t v, uint32_t w) {
    auto ch = [](uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    int blue = ch(u, 0) - ch(v, 0) + ch(w, 0);
    int green = ch(u, 8) - ch(v, 8) + ch(w, 8);
    int red = ch(u, 16) - ch(v, 16) + ch(w, 16) - (blue < 0 ? 1 : 0);
    return static_cast<uint32_t>(red & 0xFF) << 16 | static_cast<uint32_t>(green & 0xFF) << 8 |
           static_cast<uint32_t>(blue & 0xFF);
}

TEST(FeDecoder, GradientCopiesOfOneOrTwoPixels) {
    // 2 x 3 with literals chosen so that blue borrows and green wraps; the gradient
    // copy takes the left neighbour and a source one row up.
    const uint32_t first[] = {0x00105080, 0x00207010, 0x0030F020};
    for (int flag : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "flag " << flag);
        PictureBitWriter out;
        for (uint32_t c : first)
            writePlace(out, 0), out.writeBits(c, 24);
        writePlace(out, initialPlace(kFeFirstGradientCopy)); // direction: the left
        out.writeCode(3), out.writeCode(2);                  // one row up
        out.writeBits(static_cast<uint32_t>(flag), 1);
        for (int p = 4 + flag; p < 6; ++p)
            writePlace(out, 0), out.writeBits(0xABCDEF, 24);
        Decoded d = decodeFeStream(2, 3, 24, out.finish());
        EXPECT_TRUE(d.complete);

        std::vector<uint32_t> want = {first[0], first[1], first[2], 0, 0xABCDEF, 0xABCDEF};
        want[3] = gradientByChannels(want[2], want[0], want[1]);
        if (flag) want[4] = gradientByChannels(want[3], want[1], want[2]);
        EXPECT_EQ(want[3], 0x003F10B0u);
        EXPECT_EQ(std::vector<uint32_t>(d.pixels.begin(), d.pixels.begin() + 6), want);
    }
}

TEST(FeDecoder, NarrowPicturesReadUndecodedPixelsAsZero) {
    // In a picture two pixels wide, neighbour (2, -1) of pixel 2 is pixel 2 itself and
    // (4, -1) of pixel 3 is the spare pixel 5: both still zero.
    PictureBitWriter out;
    writeLiterals(out, 2);
    writePlace(out, initialPlace(43 + 11));
    out.writeDelta(0), out.writeDelta(0), out.writeDelta(5);
    writePlace(out, initialPlace(43 + 39));
    out.writeDelta(0), out.writeDelta(0), out.writeDelta(7);
    Decoded d = decodeFeStream(2, 2, 24, out.finish());
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.pixels[2], 5u);
    EXPECT_EQ(d.pixels[3], 7u);
}

TEST(FeDecoder, BrokenStreamsStopAndKeepWhatWasDecoded) {
    struct Case {
        const char* what;
        int literals; // decoded before the broken step
        void (*write)(PictureBitWriter&);
    };
    const Case cases[] = {
        {"place 163, outside the order", 2, [](PictureBitWriter& o) { writePlace(o, 163); }},
        {"left-step prediction at the first pixel", 0,
         [](PictureBitWriter& o) {
             writePlace(o, initialPlace(83));
             o.writeDelta(0), o.writeDelta(0), o.writeDelta(0);
         }},
        {"upward-step prediction in the first row", 1,
         [](PictureBitWriter& o) {
             writePlace(o, initialPlace(123));
             o.writeDelta(0), o.writeDelta(0), o.writeDelta(0);
         }},
        {"gradient copy from before the start", 3,
         [](PictureBitWriter& o) {
             writePlace(o, initialPlace(kFeFirstGradientCopy + 1)); // direction: up
             o.writeCode(2), o.writeCode(2);
             o.writeBits(0, 1);
         }},
        {"copy run cut short", 1,
         [](PictureBitWriter& o) {
             writePlace(o, 1);
             o.writeCode(2), o.writeCode(2);
             o.writeBits(0xFF, 8); // the start of a longer code, never finished
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PictureBitWriter out;
        writeLiterals(out, c.literals);
        c.write(out);
        Decoded d = decodeFeStream(4, 4, 24, out.finish());
        EXPECT_FALSE(d.complete);
        for (int p = 0; p < 16 + 16; ++p)
            EXPECT_EQ(d.pixels[p], p < c.literals ? sampleColour(p) : 0u) << "pixel " << p;
    }
}

} // namespace
} // namespace zelk::picture
