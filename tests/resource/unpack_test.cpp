/*
 * Checks the entry unpacker against hand-built streams, malformed streams and a byte-by-byte
 * reference decoder, then round-trips the packer through it. In a stream, any byte other than FF
 * is a literal, and FF FF is a literal FF. FF followed by a code byte c copies (c & 3) + 3 bytes
 * from (c >> 2) + 1 bytes back, so lengths run from 3 to 6 and distances from 1 to 64. unpackEntry
 * returns the number of bytes written, or -1. The packer tests pin down which codes the encoder
 * chooses.
 */
#include "resource/lz_pack.h"
#include "resource/unpack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

using namespace zelk::resource;

namespace {

using Bytes = std::vector<uint8_t>;

// The stream's definition read literally, one byte at a time: the yardstick for the
// word-at-a-time unpacker.
int64_t referenceUnpack(const Bytes& in, size_t size, Bytes& out) {
    // The output starts at the claimed size so that copies can index into it; i walks the stream
    // and o walks the output.
    out.assign(size, 0);
    size_t i = 0, o = 0;
    while (i < in.size()) {
        uint8_t b = in[i];
        if (b != 0xFF) {
            if (o >= size) return -1;
            out[o++] = b;
            ++i;
            continue;
        }
        if (i + 1 >= in.size()) return -1;
        uint8_t c = in[i + 1];
        i += 2;
        if (c == 0xFF) {
            if (o >= size) return -1;
            out[o++] = 0xFF;
            continue;
        }
        // Example: c = 0x04 gives length 3 and distance 2; c = 0xFE gives length 5 and distance
        // 64.
        size_t length = (c & 3) + 3, distance = (c >> 2) + 1;
        // A copy must start at or after the first output byte and end within the size. Copying
        // forward one byte at a time lets a distance shorter than the length repeat bytes written
        // in the same copy.
        if (distance > o || o + length > size) return -1;
        for (size_t k = 0; k < length; ++k, ++o)
            out[o] = out[o - distance];
    }
    // The result is trimmed to what was written, since a stream may end before it fills the
    // claimed size.
    out.resize(o);
    return static_cast<int64_t>(o);
}

// Wraps unpackEntry so tests can compare the output vector directly, passing the count out only
// when asked.
Bytes unpacked(const Bytes& stream, uint32_t size, int64_t* result = nullptr) {
    Bytes out;
    int64_t n = unpackEntry(stream, size, out);
    if (result) *result = n;
    return out;
}

} // namespace

TEST(Unpack, DecodesLiteralsEscapesAndBackReferences) {
    Bytes distinct64;
    for (int i = 0; i < 64; ++i)
        distinct64.push_back(static_cast<uint8_t>(i * 3 + 1));
    Bytes farCopy = distinct64;
    farCopy.insert(farCopy.end(), {0xFF, 0xFE}); // distance 64, length 5
    Bytes farExpected = distinct64;
    farExpected.insert(farExpected.end(), distinct64.begin(), distinct64.begin() + 5);

    struct Case {
        const char* what;
        Bytes stream;
        uint32_t size;
        Bytes expected;
    };
    // Trace of the first case: A and B are literals, then FF 04 copies 3 bytes from 2 back, each
    // read landing on a byte already written: A B A B A.
    const Case cases[] = {
        {"distance 2 overlaps its own output",
         {0x41, 0x42, 0xFF, 0x04},
         5,
         {0x41, 0x42, 0x41, 0x42, 0x41}},
        {"distance 1 repeats one byte", {0x41, 0xFF, 0x01}, 5, Bytes(5, 0x41)},
        {"doubled FF is one literal FF", {0xFF, 0xFF, 0xFF, 0xFF}, 2, {0xFF, 0xFF}},
        {"empty stream", {}, 0, {}},
        {"empty stream of a sized entry", {}, 7, {}},
        {"stream shorter than the unpacked size", {0x41, 0x42}, 10, {0x41, 0x42}},
        {"farthest distance", farCopy, 69, farExpected},
        {"escape inside a word of literals",
         {'0', '1', '2', '3', '4', '5', '6', 0xFF, 0xFF, '8', '9', 'a', 'b', 'c', 'd', 'e', 'f',
          'g'},
         17,
         {'0', '1', '2', '3', '4', '5', '6', 0xFF, '8', '9', 'a', 'b', 'c', 'd', 'e', 'f', 'g'}},
        {"FE bytes next to an escape",
         {0xFE, 0xFE, 0xFE, 0xFF, 0x01, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE},
         13,
         {0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE}},
    };
    for (const Case& c : cases) {
        int64_t n = 0;
        Bytes out = unpacked(c.stream, c.size, &n);
        EXPECT_EQ(n, static_cast<int64_t>(c.expected.size())) << c.what;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

// Each stream breaks one of the rules checked in referenceUnpack. On failure the result must be -1
// and the output must stay empty.
TEST(Unpack, MalformedStreamsFailWithoutTouchingMemoryOutside) {
    struct Case {
        const char* what;
        Bytes stream;
        uint32_t size;
    };
    const Case cases[] = {
        {"copy at the very start", {0xFF, 0x00}, 8},
        {"copy from before the start", {0x41, 0xFF, 0x04}, 8},
        {"literal past the unpacked size", {0x41, 0x42, 0x43}, 2},
        {"doubled FF past the unpacked size", {0x41, 0xFF, 0xFF}, 1},
        {"copy past the unpacked size", {0x41, 0xFF, 0x03}, 4},
        {"stream ends inside a code", {0x41, 0x42, 0xFF}, 8},
        {"zero-sized entry with data", {0x41}, 0},
    };
    for (const Case& c : cases) {
        int64_t n = 0;
        Bytes out = unpacked(c.stream, c.size, &n);
        EXPECT_EQ(n, -1) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST(Unpack, AgreesWithTheByteByByteDefinitionOnRandomStreams) {
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        size_t length = rng() % 200;
        Bytes stream(length);
        // Plenty of escapes and small codes so that copies, overlaps and faults all occur.
        for (auto& b : stream) {
            // A quarter of the bytes are FF and a quarter are 0 to 15, which as codes mean
            // distances 1 to 4. This makes escapes, short overlapping copies and copies from
            // before the start all frequent.
            uint32_t r = rng() % 8;
            b = r < 2   ? 0xFF
                : r < 4 ? static_cast<uint8_t>(rng() % 16)
                        : static_cast<uint8_t>(rng());
        }
        // Half the rounds claim the size FFFFFFFF, so only the stream limits the output.
        uint32_t size = rng() % 2 ? static_cast<uint32_t>(rng() % 400) : 0xFFFFFFFFu;
        Bytes expected;
        // Each stream byte yields at most 3 output bytes, since a 2-byte code writes at most 6.
        // Capping the reference's size at 3 × length therefore changes no result and spares it a 4
        // GiB buffer; for example, 200 stream bytes cap at 600.
        int64_t want = referenceUnpack(stream, std::min<size_t>(size, 3 * length), expected);
        int64_t got = 0;
        Bytes out = unpacked(stream, size, &got);
        ASSERT_EQ(got, want) << "round " << round;
        // On failure only the results are compared, because the reference leaves its buffer at the
        // capped size.
        if (want >= 0) {
            ASSERT_EQ(out, expected) << "round " << round;
        }
    }
}

TEST(Unpack, HugeClaimedSizeAllocatesOnlyWhatTheStreamCanFill) {
    Bytes out;
    // Four literals against a claimed size near 4 GiB: the output must grow with the data written,
    // not reserve the claimed size.
    EXPECT_EQ(unpackEntry(Bytes{1, 2, 3, 4}, 0xFFFFFFFFu, out), 4);
    EXPECT_LE(out.capacity(), 64u);
}

TEST(Pack, RoundTripsEveryKindOfData) {
    std::mt19937 rng(11);
    Bytes random(100000);
    for (auto& b : random)
        b = static_cast<uint8_t>(rng());
    Bytes escapes(5000);
    for (auto& b : escapes)
        b = rng() % 3 ? 0xFF : static_cast<uint8_t>(rng() % 4 + 0xFC);
    Bytes text;
    {
        // The test's own source is the text sample that must pack smaller.
        std::ifstream in(ZELK_SOURCE_DIR "/tests/resource/unpack_test.cpp", std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_FALSE(text.empty());
    Bytes picture; // rows of a gradient with a repeated border, like a bitmap
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 300; ++x)
            picture.push_back(static_cast<uint8_t>(x < 20 ? 0xFF : (x * y) >> 4));

    const std::pair<const char*, Bytes> inputs[] = {
        {"empty", {}},
        {"one byte", {0x41}},
        {"one FF", {0xFF}},
        {"two bytes", {0x41, 0x41}},
        {"long run", Bytes(1000, 0x5A)},
        {"run of FF", Bytes(1000, 0xFF)},
        {"random", random},
        {"escape-heavy", escapes},
        {"text", text},
        {"picture", picture},
    };
    for (const auto& [what, data] : inputs) {
        Bytes stream = packEntry(data);
        int64_t n = 0;
        Bytes out = unpacked(stream, static_cast<uint32_t>(data.size()), &n);
        EXPECT_EQ(n, static_cast<int64_t>(data.size())) << what;
        EXPECT_EQ(out, data) << what;

        // storeEntry's output must unpack to the data unchanged.
        Bytes raw = storeEntry(data);
        EXPECT_EQ(unpacked(raw, static_cast<uint32_t>(data.size())), data) << what << " (stored)";
    }
    EXPECT_LT(packEntry(text).size(), text.size());
}

TEST(Pack, TakesTheLongestNearestMatchWithinTheWindow) {
    // A run: one literal, then back-references of the longest length (6) at distance 1.
    Bytes run(600, 'A');
    Bytes stream = packEntry(run);
    ASSERT_GE(stream.size(), 3u);
    EXPECT_EQ(stream[0], 'A');
    EXPECT_EQ(stream[1], 0xFF);
    EXPECT_EQ(stream[2], 0x03);               // distance 1, length 6
    // 600 = 1 literal + 99 × 6 + 5.
    EXPECT_EQ(stream.size(), 1u + 2u * 100u); // 99 copies of 6 and one of 5

    // 64 distinct bytes repeated: the only match is 64 back, where a length of 6 would
    // make the code byte FF (the doubled literal), so the encoder stops at 5.
    Bytes data;
    for (int i = 0; i < 64; ++i)
        data.push_back(static_cast<uint8_t>(i * 3 + 1));
    Bytes twice = data;
    twice.insert(twice.end(), data.begin(), data.end());
    stream = packEntry(twice);
    ASSERT_GE(stream.size(), 66u);
    // The 64 distinct bytes (1 to 190, never FF) stay literals at stream offsets 0 to 63.
    EXPECT_EQ(stream[64], 0xFF);
    EXPECT_EQ(stream[65], 0xFE); // distance 64, length 5
    EXPECT_EQ(unpacked(stream, static_cast<uint32_t>(twice.size())), twice);

    // Nothing beyond 64 bytes back is used: a repeat 65 bytes later stays literal.
    Bytes far;
    for (int i = 0; i < 65; ++i)
        far.push_back(static_cast<uint8_t>(i * 3 + 1));
    far.insert(far.end(), far.begin(), far.begin() + 3);
    // Distance 65 is beyond the 64 a code can hold, and no byte here is FF, so the packed stream
    // equals the input.
    EXPECT_EQ(packEntry(far), far);
}
