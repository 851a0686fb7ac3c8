// The bit reader and writer of the FD and FE streams.

#include "picture/fd_stream_builder.h"
#include "picture/picture_bits_reader.h"
#include "picture/picture_bits_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zelk::picture {
namespace {

using test::bytesFromBits;

struct CodeCase {
    const char* bits;
    uint32_t code;
    int32_t delta;
};

// The codes as bit strings, the value readCode gives and the value readDelta gives.
const CodeCase kCodeCases[] = {
    {"00", 2, 0},        {"01", 3, -1},         {"1000", 4, 1},   {"1001", 5, -2},
    {"1010", 6, 2},      {"1011", 7, -3},       {"110000", 8, 3}, {"110111", 15, -7},
    {"11100000", 16, 7}, {"11101111", 31, -15},
};

// Two readers run over the same bytes because every read consumes bits. bitPosition must equal the
// string's length, so readCode stops exactly at the code's last bit and leaves the byte's zero
// padding unread.
TEST(PictureBitReader, CodesAndDeltasFromTheirBitStrings) {
    for (const auto& c : kCodeCases) {
        SCOPED_TRACE(c.bits);
        std::vector<uint8_t> bytes = bytesFromBits(c.bits);
        PictureBitReader codes(bytes.data(), bytes.size());
        EXPECT_EQ(codes.readCode(), c.code);
        EXPECT_FALSE(codes.overran());
        EXPECT_EQ(codes.bitPosition(), std::string(c.bits).size());
        PictureBitReader deltas(bytes.data(), bytes.size());
        EXPECT_EQ(deltas.readDelta(), c.delta);
    }
}

TEST(PictureBitReader, ReadsAcrossBytesInOrder) {
    // 3 bits, a 24-bit literal straddling four bytes, a code, 8 bits.
    std::vector<uint8_t> bytes =
        bytesFromBits("101 111111110000000010101010 110010 01011010 1111111");
    // Traced: 3 + 24 + 6 + 8 + 7 = 48 bits, exactly six bytes. "110010" is k = 2, so 8 + 2 = 10.
    // The 49th bit lies past the data, so it reads as 0 and sets the overrun flag.
    PictureBitReader in(bytes.data(), bytes.size());
    EXPECT_EQ(in.readBits(3), 5u);
    EXPECT_EQ(in.readBits(24), 0xFF00AAu);
    EXPECT_EQ(in.readCode(), 10u);
    EXPECT_EQ(in.readBits(8), 0x5Au);
    EXPECT_FALSE(in.overran());
    EXPECT_EQ(in.readBits(7), 0x7Fu);
    EXPECT_FALSE(in.overran()); // the last bit of the data
    EXPECT_EQ(in.readBits(1), 0u);
    EXPECT_TRUE(in.overran());
}

// Thirty ones, a zero and 31 value bits make 62 bits. The value bits, "1" and 30 zeros, add
// 0x40000000 to the implicit 0x80000000. The trailing "00" then brings the data to exactly 64
// bits, eight bytes, so the second read uses the last bit without overrunning.
TEST(PictureBitReader, LongCodesAndTheirLimit) {
    // 30 ones: the longest code, a value of 31 bits plus the leading 1.
    std::string longest = std::string(30, '1') + "0" + "1" + std::string(30, '0');
    std::vector<uint8_t> bytes = bytesFromBits(longest + "00");
    PictureBitReader in(bytes.data(), bytes.size());
    EXPECT_EQ(in.readCode(), 0x80000000u + 0x40000000u);
    EXPECT_EQ(in.readCode(), 2u);
    EXPECT_FALSE(in.overran());

    // 31 ones and more mean a broken stream.
    bytes = bytesFromBits(std::string(31, '1') + "0" + std::string(40, '0'));
    PictureBitReader broken(bytes.data(), bytes.size());
    broken.readCode();
    // A prefix of 31 ones is longer than any code, so the reader flags overrun even though 41 bits
    // remain.
    EXPECT_TRUE(broken.overran());
}

TEST(PictureBitReader, StreamsCutShortReportOverrun) {
    // A code whose value bits are missing, ones running into the end, an empty stream.
    for (const char* bits : {"11110000", "11111111", ""}) {
        std::vector<uint8_t> bytes = bytesFromBits(bits);
        PictureBitReader in(bytes.data(), bytes.size());
        in.readCode();
        EXPECT_TRUE(in.overran()) << bits;
    }
    // Long data read up to its last bit with the fast eight-byte loads.
    std::vector<uint8_t> bytes(40, 0);
    PictureBitReader in(bytes.data(), bytes.size());
    for (int n = 0; n < 160; ++n)
        EXPECT_EQ(in.readCode(), 2u);
    EXPECT_FALSE(in.overran());
    in.readBits(1);
    EXPECT_TRUE(in.overran());
}

TEST(PictureBitWriter, WritesTheCodesBitForBit) {
    for (const auto& c : kCodeCases) {
        PictureBitWriter codes;
        codes.writeCode(c.code);
        EXPECT_EQ(codes.finish(), bytesFromBits(c.bits)) << c.bits;
        // codeBits gives a code's length, 2k + 2 bits, without writing it: code 16 is k = 3, eight
        // bits.
        EXPECT_EQ(PictureBitWriter::codeBits(c.code), static_cast<int>(std::string(c.bits).size()));
        PictureBitWriter deltas;
        // writeDelta must give the same bits as writeCode of the matching code, the inverse of the
        // reader's mapping.
        deltas.writeDelta(c.delta);
        EXPECT_EQ(deltas.finish(), bytesFromBits(c.bits)) << c.bits;
    }
}

TEST(PictureBitWriter, ReaderGetsBackWhatWasWritten) {
    // The fixed seed makes the same 5000 mixed items on every run.
    std::mt19937 random(7);
    struct Item {
        int kind; // 0 bits, 1 code, 2 delta
        uint32_t value;
        int bits;
    };
    std::vector<Item> items;
    PictureBitWriter out;
    for (int n = 0; n < 5000; ++n) {
        int kind = static_cast<int>(random() % 3);
        int magnitude = static_cast<int>(random() % 31) + 1;
        // Shifting a 32-bit draw right by 32 - magnitude keeps value below 2^magnitude, so it fits
        // in the magnitude bits written for it.
        uint32_t value = static_cast<uint32_t>(random()) >> (32 - magnitude);
        if (kind == 0) {
            out.writeBits(value, magnitude);
            items.push_back({0, value, magnitude});
        } else if (kind == 1) {
            // No code is below 2 (the shortest, "00", is 2), so smaller draws are raised to 2.
            value = std::max<uint32_t>(value, 2);
            out.writeCode(value);
            items.push_back({1, value, 0});
        } else {
            // Halving keeps the magnitude below 2^30 before a random sign is applied.
            int32_t delta = static_cast<int32_t>(value >> 1) * (random() % 2 ? 1 : -1);
            out.writeDelta(delta);
            // The signed delta is stored in the unsigned field and cast back when compared.
            items.push_back({2, static_cast<uint32_t>(delta), 0});
        }
    }
    std::vector<uint8_t> bytes = out.finish();
    // finish pads the last byte, so the size is bitCount rounded up to whole bytes: 13 bits give 2
    // bytes.
    EXPECT_EQ(bytes.size(), (out.bitCount() + 7) / 8);
    PictureBitReader in(bytes.data(), bytes.size());
    for (const Item& item : items) {
        switch (item.kind) {
        case 0:
            // ASSERT stops at the first mismatch, because after one misread every later item would
            // be read from the wrong bit position.
            ASSERT_EQ(in.readBits(item.bits), item.value);
            break;
        case 1:
            ASSERT_EQ(in.readCode(), item.value);
            break;
        default:
            ASSERT_EQ(in.readDelta(), static_cast<int32_t>(item.value));
            break;
        }
    }
    EXPECT_FALSE(in.overran());
}

} // namespace
} // namespace zelk::picture
