// The FD decoder on hand-made streams: every symbol, copy vectors, runs, the alpha
// plane, and the streams that must stop the decoding.

#include "picture/compressed_picture.h"
#include "picture/fd_format.h"
#include "picture/fd_stream_builder.h"
#include "picture/picture_bits_writer.h"

#include <gtest/gtest.h>

namespace zelk::picture {
namespace {

using test::bytesFromBits;

struct Decoded {
    std::vector<uint32_t> pixels; // storage order, with the 16 spare pixels
    bool complete = false;
};

Decoded decodeFdStream(int width, int height, int depth, const std::vector<uint8_t>& stream) {
    Decoded d;
    d.pixels.assign(static_cast<size_t>(width) * height + 16, 0);
    d.complete =
        decodePictureFd(width, height, depth, stream.data(), stream.size(), d.pixels.data());
    return d;
}

// The FD code value of a symbol in the format's order (its code is the value + 2).
void writeFdCode(PictureBitWriter& out, uint32_t v) {
    out.writeCode(v + 2);
}

// Literal pixels 0..count-1.
// Distinct colours over all three channels, not a linear function of the position
// (so that gradients through different neighbours give different results).
uint32_t sampleColour(int64_t p) {
    return static_cast<uint32_t>((p * 0x2F1D3B + (p * p * p) * 0x01F3A7 + 0x0A0B0C) & 0xFFFFFF);
}
void writeLiterals(PictureBitWriter& out, int64_t count) {
    for (int64_t p = 0; p < count; ++p) {
        writeFdCode(out, 2);
        out.writeBits(sampleColour(p), 24);
    }
}

TEST(FdDecoder, LiteralPixelFromItsBits) {
    // Code 1000 (the literal) and the 24 bits of 0xFF0000.
    std::vector<uint8_t> file =
        test::pictureFile('D', 24, 1, 1, bytesFromBits("1000 111111110000000000000000"));
    DecodedPicture d;
    ASSERT_TRUE(decodeCompressedPicture(file.data(), file.size(), d));
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.pixels, std::vector<uint32_t>{0x00FF0000u});
}

struct NeighbourCase {
    uint32_t code; // code value v
    int dx, dy;
};

// The predicted pixels' code values and the neighbour each one names.
const NeighbourCase kPredictedCodes[] = {
    {0, -1, 0},  {3, 0, -1},  {4, 1, -1},  {5, -1, -1}, {10, 0, -2}, {11, -2, 0},
    {12, 0, -3}, {13, -3, 0}, {14, 0, -4}, {15, -4, 0}, {22, 0, -5}, {23, -5, 0},
    {24, 0, -6}, {25, -6, 0}, {26, 0, -7}, {27, -7, 0}, {28, 0, -8}, {29, -8, 0},
};

TEST(FdDecoder, PredictedPixelsAddTheirDeltasToTheNamedNeighbour) {
    // 10 x 10 picture; pixel 88 (column 8 of storage row 8) has all 18 neighbours.
    const int width = 10, at = 88;
    for (const auto& c : kPredictedCodes) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        PictureBitWriter out;
        writeLiterals(out, at);
        writeFdCode(out, c.code);
        out.writeDelta(1);
        out.writeDelta(-1);
        out.writeDelta(300); // passes a carry into red
        Decoded d = decodeFdStream(width, 10, 24, out.finish());
        uint32_t reference = sampleColour(at + c.dy * width + c.dx);
        EXPECT_EQ(d.pixels[at], reference + 0x10000u - 0x100u + 300u);
        EXPECT_FALSE(d.complete); // the stream ends after pixel 88
        EXPECT_EQ(d.pixels[at + 1], 0u);
    }
}

// The gradient runs' code values and the neighbour direction of each.
const NeighbourCase kGradientCodes[] = {
    {6, -1, 0},  {7, 1, -1},  {8, 0, -1},  {9, -1, -1}, {16, 0, -2}, {17, -2, 0},
    {18, 0, -3}, {19, -3, 0}, {20, 0, -4}, {21, -4, 0}, {30, 0, -5}, {31, -5, 0},
    {32, 0, -6}, {33, -6, 0}, {34, 0, -7}, {35, -7, 0}, {36, 0, -8}, {37, -8, 0},
};

TEST(FdDecoder, GradientRunsCarryTheSourcesStepsOverToTheirNeighbours) {
    const int width = 10, at = 88;
    for (const auto& c : kGradientCodes) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        PictureBitWriter out;
        writeLiterals(out, at);
        writeFdCode(out, c.code);
        out.writeCode(2); // copy vector 2, 2: one pixel to the left
        out.writeCode(2);
        out.writeCode(3); // two pixels
        Decoded d = decodeFdStream(width, 10, 24, out.finish());

        std::vector<uint32_t> want(d.pixels.size(), 0);
        for (int p = 0; p < at; ++p)
            want[p] = sampleColour(p);
        int k = c.dy * width + c.dx;
        for (int t = 0; t < 2; ++t) {
            int i = at + t, j = at - 1 + t;
            want[i] = want[i + k] + want[j] - want[j + k];
        }
        EXPECT_EQ(d.pixels, want);
    }
}

TEST(FdDecoder, CopyVectorsNameRowsUpAndColumnsAcross) {
    struct Case {
        uint32_t g1, g2;
        int64_t offset; // for rows of 100 pixels
    };
    const Case cases[] = {
        {2, 2, -1},   {2, 5, -4},   {3, 2, -100}, {3, 5, -97},
        {4, 2, -101}, {5, 3, -199}, {6, 3, -202}, {7, 102, -200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(copyVectorOffset(c.g1, c.g2, 100), c.offset) << c.g1 << "," << c.g2;
}

TEST(FdDecoder, CopyRunsRepeatOverlappingPixelsAndStopAtTheEnd) {
    // 4 x 3: two literals, a copy run from one pixel back repeating the second, then a
    // copy from one row up and one column left (overlapping the pixels it writes) that
    // asks for far more pixels than are left.
    PictureBitWriter out;
    writeLiterals(out, 2);
    writeFdCode(out, 1); // copy run
    out.writeCode(2);
    out.writeCode(2);
    out.writeCode(4); // three pixels
    writeFdCode(out, 1);
    out.writeCode(4);
    out.writeCode(2);
    out.writeCode(1000);
    Decoded d = decodeFdStream(4, 3, 24, out.finish());
    EXPECT_TRUE(d.complete);
    uint32_t a = sampleColour(0), b = sampleColour(1);
    std::vector<uint32_t> want = {a, b, b, b, b, a, b, b, b, b, a, b};
    want.resize(12 + 16, 0); // the spare pixels stay untouched
    EXPECT_EQ(d.pixels, want);
}

TEST(FdDecoder, BrokenStreamsStopAndKeepWhatWasDecoded) {
    struct Case {
        const char* what;
        void (*write)(PictureBitWriter&);
        int decoded; // pixels decoded before the stop
    };
    const Case cases[] = {
        {"code value 38, outside the table",
         [](PictureBitWriter& o) {
             writeLiterals(o, 1);
             writeFdCode(o, 38);
         },
         1},
        {"prediction from the row above in the first row",
         [](PictureBitWriter& o) {
             writeLiterals(o, 1);
             writeFdCode(o, 3);
             o.writeDelta(0), o.writeDelta(0), o.writeDelta(0);
         },
         1},
        {"copy from before the start",
         [](PictureBitWriter& o) {
             writeLiterals(o, 1);
             writeFdCode(o, 1);
             o.writeCode(5); // two rows up
             o.writeCode(2);
             o.writeCode(2);
         },
         1},
        {"copy from past the end of the buffer",
         [](PictureBitWriter& o) {
             writeLiterals(o, 1);
             writeFdCode(o, 1);
             o.writeCode(3);
             o.writeCode(2 + 200);
             o.writeCode(2);
         },
         1},
        {"gradient run whose source neighbour lies before the start",
         [](PictureBitWriter& o) {
             writeLiterals(o, 4);
             writeFdCode(o, 8); // direction: the row above
             o.writeCode(2);    // source one pixel back, in the first row
             o.writeCode(2);
             o.writeCode(2);
         },
         4},
        {"literal cut short",
         [](PictureBitWriter& o) {
             writeLiterals(o, 2);
             writeFdCode(o, 2);
             o.writeBits(0x3FF, 10);
         },
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PictureBitWriter out;
        c.write(out);
        Decoded d = decodeFdStream(4, 4, 24, out.finish());
        EXPECT_FALSE(d.complete);
        for (int p = 0; p < 16 + 16; ++p)
            EXPECT_EQ(d.pixels[p], p < c.decoded ? sampleColour(p) : 0u) << "pixel " << p;
    }
}

TEST(FdDecoder, ReferenceAheadInsideTheBufferReadsZero) {
    // One row up and five columns right from pixel 0 of a 4 x 2 picture is pixel 1,
    // not yet decoded: the copy gives zeros, as the buffer holds there.
    PictureBitWriter out;
    writeFdCode(out, 1);
    out.writeCode(3);
    out.writeCode(2 + 5);
    out.writeCode(2);
    writeLiterals(out, 7);
    Decoded d = decodeFdStream(4, 2, 24, out.finish());
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.pixels[0], 0u);
    EXPECT_EQ(d.pixels[1], sampleColour(0));
}

TEST(FdDecoder, AlphaPlaneSetsTopBytesInRuns) {
    // 3 x 2: a literal 0x00FFFFFF, then predictions from the left adding 1 to blue,
    // whose carries run into the top byte (0x01000000, 0x01000001, ...).
    PictureBitWriter colours;
    writeFdCode(colours, 2);
    colours.writeBits(0xFFFFFF, 24);
    for (int p = 1; p < 6; ++p) {
        writeFdCode(colours, 0);
        colours.writeDelta(0), colours.writeDelta(0), colours.writeDelta(1);
    }
    const std::vector<uint32_t> colourValues = {0x00FFFFFF, 0x01000000, 0x01000001,
                                                0x01000002, 0x01000003, 0x01000004};

    PictureBitWriter withAlpha = colours;
    withAlpha.writeBits(0x80, 8);
    withAlpha.writeCode(3); // two pixels of 0x80
    withAlpha.writeBits(0xFF, 8);
    withAlpha.writeCode(50); // the rest, asking for more than there is
    Decoded d = decodeFdStream(3, 2, 32, withAlpha.finish());
    EXPECT_TRUE(d.complete);
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(d.pixels[p], (colourValues[p] & 0xFFFFFF) | (p < 2 ? 0x80000000u : 0xFF000000u));

    // Depth 24 reads no alpha plane: the carries stay in the top byte.
    d = decodeFdStream(3, 2, 24, withAlpha.finish());
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(std::vector<uint32_t>(d.pixels.begin(), d.pixels.begin() + 6), colourValues);

    // An alpha plane cut after its first run leaves the other top bytes as decoded.
    PictureBitWriter cut = colours;
    cut.writeBits(0x80, 8);
    cut.writeCode(3);
    d = decodeFdStream(3, 2, 32, cut.finish());
    EXPECT_FALSE(d.complete);
    EXPECT_EQ(d.pixels[1], 0x80000000u);
    EXPECT_EQ(d.pixels[2], colourValues[2]);
}

} // namespace
} // namespace zelk::picture
