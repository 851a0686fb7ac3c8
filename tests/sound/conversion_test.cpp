// Float-to-16-bit conversion of decoded samples and the WAV layout the channels read.
#include "sound/sample_convert.h"
#include "sound/wav_format.h"
#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace zelk::sound {
namespace {

// One table row: the float sample, the integer gain that picks the routine (1 selects the
// unit-gain one, any other value the gained one), and the 16-bit result expected.
struct ConversionCase {
    float x;
    int32_t gain;
    int16_t expected;
};

TEST(SampleConversion, TableOfValues) {
    // Unit-gain rows follow sign(x) * min(floor(|x| * 32768), 32767): 0.5 gives 16384, and 1.0
    // gives 32768 clamped to 32767, so -1.0 stops at -32767. With gain, 0 silences even full
    // scale, a negative gain flips the sign, and -0.4999 at gain 2 is expected to reach -32768.
    const ConversionCase cases[] = {
        {1.0f, 1, 32767},
        {-1.0f, 1, -32767},
        {0.5f, 1, 16384},
        {-0.5f, 1, -16384},
        {0.00001f, 1, 0},
        {-0.00001f, 1, 0},
        {0.0f, 1, 0},
        {-0.0f, 1, 0},
        {2.5f, 1, 32767},
        {-7.0f, 1, -32767},
        {0.99999994f, 1, 32767},
        {std::ldexp(1.0f, -15), 1, 1}, // the smallest magnitude that is not 0
        {std::nextafter(std::ldexp(1.0f, -15), 0.0f), 1, 0},
        {0.5f, 2, 32767},
        {-0.4f, 2, -26213},
        {-0.4999f, 2, -32768},
        {0.4999f, 2, 32767},
        {0.25f, 2, 16383},
        {0.1f, 3, 9830},
        {-1.0f, 0, 0},
        {0.5f, -1, -16383},
    };
    for (const auto& c : cases) {
        const int16_t got =
            c.gain == 1 ? convertSampleUnitGain(c.x) : convertSampleWithGain(c.x, c.gain);
        EXPECT_EQ(got, c.expected) << "x=" << c.x << " gain=" << c.gain;
    }
}

TEST(SampleConversion, SpecialFloatsAtUnitGain) {
    EXPECT_EQ(convertSampleUnitGain(std::numeric_limits<float>::infinity()), 32767);
    EXPECT_EQ(convertSampleUnitGain(-std::numeric_limits<float>::infinity()), -32767);
    // NaN has no sign to rely on, so only the magnitude is fixed. The gained routine turns NaN
    // into 0 instead, so the two routines differ here.
    EXPECT_EQ(std::abs(convertSampleUnitGain(std::numeric_limits<float>::quiet_NaN())), 32767);
    EXPECT_EQ(convertSampleUnitGain(std::numeric_limits<float>::denorm_min()), 0);
    EXPECT_EQ(convertSampleWithGain(std::numeric_limits<float>::quiet_NaN(), 2), 0);
    EXPECT_EQ(convertSampleWithGain(std::numeric_limits<float>::infinity(), 2), 32767);
}

// The unit-gain rule agrees with its definition sign(x) * min(floor(|x| * 32768), 32767)
// for every float of the range that matters.
TEST(SampleConversion, UnitGainMatchesItsDefinition) {
    // The patterns run from 2^-17 (well under the 2^-15 step, so results of 0) to just under 1.125
    // (past 1.0, into the clamp). A stride of 97 samples about 1.48 million of them, each with
    // both signs.
    for (uint32_t bits = 0x37000000; bits < 0x3F900000; bits += 97) {
        for (float x : {std::bit_cast<float>(bits), -std::bit_cast<float>(bits)}) {
            // In double, |x| * 32768 is exact, so the floor sees no rounding of its own.
            const double m =
                std::min(std::floor(std::fabs(static_cast<double>(x)) * 32768.0), 32767.0);
            const int expected = static_cast<int>(x < 0 ? -m : m);
            ASSERT_EQ(convertSampleUnitGain(x), expected) << x;
        }
    }
}

// The block form (used by the decoder) gives the scalar results, both sides and mono.
TEST(SampleConversion, BlockFormEqualsScalarForm) {
    std::mt19937 random(7);
    std::uniform_int_distribution<uint32_t> anyBits;
    std::vector<float> left(1000), right(1000);
    // Even left frames are multiples of 2^-11 between about -0.98 and 0.98.
    for (size_t i = 0; i < left.size(); ++i) {
        // Raw bit patterns (every exponent, NaNs included) and ordinary samples.
        left[i] = i % 2 ? std::bit_cast<float>(anyBits(random))
                        : std::ldexp(float(anyBits(random) % 4001) - 2000, -11);
        right[i] = std::bit_cast<float>(anyBits(random));
    }
    const float* stereo[] = {left.data(), right.data()};
    for (int32_t gain : {1, 2}) {
        for (int channels : {1, 2, 6}) {
            std::vector<uint8_t> out(4 * left.size());
            convertFrames(stereo, channels, left.size(), gain, out.data());
            for (size_t i = 0; i < left.size(); ++i) {
                // Four bytes per frame, left then right, each a little-endian int16 rebuilt low
                // byte first.
                const int16_t l = static_cast<int16_t>(out[4 * i] | out[4 * i + 1] << 8);
                const int16_t r = static_cast<int16_t>(out[4 * i + 2] | out[4 * i + 3] << 8);
                auto conv = [&](float x) {
                    return gain == 1 ? convertSampleUnitGain(x) : convertSampleWithGain(x, gain);
                };
                ASSERT_EQ(l, conv(left[i])) << i;
                // With 1 or 6 channels the right output must copy the left input; only 2 channels
                // read the second pointer.
                ASSERT_EQ(r, conv(channels == 2 ? right[i] : left[i]))
                    << "channels " << channels << " frame " << i;
            }
        }
    }
}

struct WavCase {
    const char* what;
    test::Bytes bytes;
    bool hasFormat, hasData;
    size_t payloadOffset;
    uint32_t payloadSize;
};

test::Bytes withTail(test::Bytes b, size_t cut) {
    b.resize(b.size() - cut);
    return b;
}

TEST(WavLayout, FindsTheRecordsInsideTheBytes) {
    // Eight 16-bit samples make a 16-byte payload after a 44-byte header. The patched offsets
    // below are 36 for the data tag and 40 and 41 for its size.
    const test::Bytes plain = test::makeWav(std::vector<int16_t>(8, 5), 2, 44100);
    test::Bytes oversized = plain;
    oversized[40] = 0xFF; // the "data" size claims far more than the file holds
    oversized[41] = 0xFF;
    test::Bytes noData = plain;
    noData[36] = 'x';
    test::Bytes shortFormat(plain.begin(), plain.begin() + 30); // "fmt " with half a record
    // Seven bytes, including an incomplete "fmt" tag, shift the payload from 44 to 51. The search
    // finds tags at any offset and passes over the partial one.
    test::Bytes junkFirst = {'J', 'U', 'N', 'K', 'f', 'm', 't'};
    junkFirst.insert(junkFirst.end(), plain.begin(), plain.end());
    test::Bytes tagAtEnd(plain.begin(), plain.begin() + 36);
    tagAtEnd.insert(tagAtEnd.end(), {'d', 'a', 't', 'a', 1, 0}); // size field cut short

    // Size fields larger than the bytes left are cut down: the oversized row gives 16 and the one
    // missing 6 tail bytes gives 10.
    const WavCase cases[] = {
        {"plain", plain, true, true, 44, 16},
        {"payload cut short", withTail(plain, 6), true, true, 44, 10},
        {"size larger than the file", oversized, true, true, 44, 16},
        {"no data tag", noData, true, false, 0, 0},
        {"format record cut short", shortFormat, false, false, 0, 0},
        {"bytes before the first tag", junkFirst, true, true, 51, 16},
        {"data tag in the last bytes", tagAtEnd, true, false, 0, 0},
        {"empty", {}, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        const WavLayout w = parseWav(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(w.hasFormat, c.hasFormat) << c.what;
        EXPECT_EQ(w.hasData, c.hasData) << c.what;
        if (!c.hasData) continue;
        EXPECT_EQ(w.payloadOffset, c.payloadOffset) << c.what;
        EXPECT_EQ(w.payloadSize, c.payloadSize) << c.what;
        EXPECT_LE(w.payloadOffset + w.payloadSize, c.bytes.size()) << c.what;
    }
}

TEST(WavLayout, LengthFromTheWholeFileSize) {
    // 176444 * 1000 / 176400 = 1000.25, rounded down.
    EXPECT_EQ(wavLengthMs(176444, 176400), 1000); // header bytes count too
    EXPECT_EQ(wavLengthMs(88200, 176400), 500);
    // 4e9 * 1000 does not fit in 32 bits, so 500000000 needs a wider intermediate.
    EXPECT_EQ(wavLengthMs(4000000000u, 8000), 500000000);
    EXPECT_EQ(wavLengthMs(1000, 0), 0); // a zero byte rate gives no length (and no fault)
}

} // namespace
} // namespace zelk::sound
