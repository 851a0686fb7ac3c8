// The mixer: gains in the device's units, the exact path at full volume, saturation,
// buffers in other formats, the line volumes and added sources.
#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace zelk::sound {
namespace {

std::vector<uint8_t> le16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out(2 * samples.size());
    std::memcpy(out.data(), samples.data(), out.size()); // the machine is little-endian
    return out;
}

// Sizes the buffer to the bytes, on the Wave line unless told otherwise, and fills it from offset
// 0. A failed create is only recorded; the handle is still returned.
BufferHandle bufferWith(Mixer& mixer, const PcmFormat& format, const std::vector<uint8_t>& bytes,
                        MixerLine line = MixerLine::Wave) {
    BufferHandle b;
    EXPECT_EQ(mixer.createBuffer(format, static_cast<uint32_t>(bytes.size()), line, b), kResultOk);
    mixer.write(b, 0, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return b;
}

std::vector<int16_t> mixFrames(Mixer& mixer, size_t frames) {
    std::vector<int16_t> out(2 * frames);
    mixer.mix(out.data(), frames);
    return out;
}

// 37 and 60000 share no factor, so all 6000 samples are distinct between -30000 and 29999, and a
// misplaced sample shows.
std::vector<int16_t> ramp(size_t frames) {
    std::vector<int16_t> out(2 * frames);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(static_cast<int>(i * 37 % 60000) - 30000);
    return out;
}

TEST(Mixer, SideGainsInHundredthsOfADecibel) {
    // Gains are 16.16 fixed point, 65536 being unity: -600 gives 10^(-0.3) * 65536 = 32845.9,
    // rounded to 32846. Pan cuts only the far side and adds to the volume: at -5000/-5000 the left
    // is -50 dB (207) and the right -100 dB. -10000 is silence outright, while -9999 still rounds
    // 0.656 up to 1.
    struct Case {
        int32_t volume, pan;
        int32_t left, right;
    } cases[] = {
        {0, 0, 65536, 65536},    {-600, 0, 32846, 32846}, // 10^(-0.3)
        {-2000, 0, 6554, 6554},                           // a tenth
        {0, 10000, 0, 65536},    {0, -10000, 65536, 0},   {0, 600, 32846, 65536},
        {-600, 10000, 0, 32846}, {-10000, 0, 0, 0},       {-9999, 0, 1, 1},
        {-5000, -5000, 207, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mixer::sideGain(c.volume, c.pan, false), c.left) << c.volume << "/" << c.pan;
        EXPECT_EQ(Mixer::sideGain(c.volume, c.pan, true), c.right) << c.volume << "/" << c.pan;
    }
}

TEST(Mixer, FullVolumePassesSamplesThroughAndLoopsRound) {
    Mixer mixer;
    const auto samples = ramp(3000);
    BufferHandle b = bufferWith(mixer, PcmFormat{}, le16(samples));
    mixer.play(b, true);
    const auto out = mixFrames(mixer, 7000); // more than twice round, across mix chunks
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], samples[i % samples.size()]) << i;
    // The cursor counts bytes: 7000 frames into a 3000-frame loop leaves 1000 frames, 4000 bytes.
    EXPECT_EQ(mixer.playCursor(b), 4u * (7000 % 3000));

    // Played once, the buffer stops at its end.
    mixer.stop(b);
    mixer.release(b);
    BufferHandle once = bufferWith(mixer, PcmFormat{}, le16(samples));
    mixer.play(once, false);
    const auto single = mixFrames(mixer, 5000);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), single.begin()));
    // The first 6000 samples are the 3000 frames; the other 2000 frames must be silence.
    EXPECT_TRUE(std::all_of(single.begin() + 6000, single.end(), [](int16_t s) { return s == 0; }));
    EXPECT_FALSE(mixer.playing(once));
    EXPECT_TRUE(mixer.idle());
}

TEST(Mixer, VolumeAndPanScaleEachSide) {
    const std::vector<int16_t> samples = {20000, -20000, 12345, -32768, -1, 1, 32767, 0};
    struct Case {
        int32_t volume, pan;
        double left, right;
    } cases[] = {
        {-600, 0, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
        {0, 10000, 0, 1},
        {0, -10000, 1, 0},
        {-600, -10000, std::pow(10.0, -0.3), 0},
        {-10000, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Mixer mixer;
        BufferHandle b = bufferWith(mixer, PcmFormat{}, le16(samples));
        ASSERT_TRUE(mixer.setVolume(b, c.volume));
        ASSERT_TRUE(mixer.setPan(b, c.pan));
        mixer.play(b, false);
        const auto out = mixFrames(mixer, 4);
        for (size_t i = 0; i < samples.size(); ++i) {
            const double expected = samples[i] * (i % 2 ? c.right : c.left);
            // One step of tolerance allows for rounding of the scaled sample.
            EXPECT_NEAR(out[i], expected, 1.0) << c.volume << "/" << c.pan << " sample " << i;
        }
    }
    // Values outside the device's ranges are refused and change nothing.
    Mixer mixer;
    BufferHandle b = bufferWith(mixer, PcmFormat{}, le16(samples));
    EXPECT_FALSE(mixer.setVolume(b, 1));
    EXPECT_FALSE(mixer.setVolume(b, -10001));
    EXPECT_FALSE(mixer.setPan(b, 10001));
    mixer.play(b, false);
    // Output equal to the input shows the refused calls left both gains at unity.
    EXPECT_EQ(mixFrames(mixer, 4), samples);
}

TEST(Mixer, SumsSaturateInsteadOfWrapping) {
    Mixer mixer;
    std::vector<BufferHandle> buffers;
    // 32 buffers of ±1000 sum to ±32000, which fits; the last two add ±60000.
    for (int i = 0; i < 34; ++i) {
        const int16_t v = i < 32 ? 1000 : 30000;
        buffers.push_back(bufferWith(
            mixer, PcmFormat{}, le16({v, static_cast<int16_t>(-v), v, static_cast<int16_t>(-v)})));
    }
    for (int i = 0; i < 32; ++i)
        mixer.play(buffers[static_cast<size_t>(i)], true);
    EXPECT_EQ(mixFrames(mixer, 2), (std::vector<int16_t>{32000, -32000, 32000, -32000}));
    mixer.play(buffers[32], true);
    mixer.play(buffers[33], true);
    // Clamped: 92000 would wrap to 26464 as a 16-bit value.
    EXPECT_EQ(mixFrames(mixer, 2), (std::vector<int16_t>{32767, -32768, 32767, -32768}));
}

TEST(Mixer, OtherLayoutsAt44100HzConvertExactly) {
    Mixer mixer;
    // Mono 16-bit: the same sample on both sides.
    BufferHandle mono = bufferWith(mixer, PcmFormat{44100, 1, 16}, le16({100, -200, 300}));
    mixer.play(mono, false);
    EXPECT_EQ(mixFrames(mixer, 4), (std::vector<int16_t>{100, 100, -200, -200, 300, 300, 0, 0}));
    // 8-bit unsigned: 128 is silence, one step is 256.
    BufferHandle eight = bufferWith(mixer, PcmFormat{44100, 2, 8}, {128, 129, 0, 255});
    mixer.play(eight, false);
    // Each byte maps as (v - 128) * 256: 0 gives -32768 and 255 gives 32512.
    EXPECT_EQ(mixFrames(mixer, 2), (std::vector<int16_t>{0, 256, -32768, 32512}));
    // Formats the mixer cannot take are refused as the device would.
    BufferHandle bad;
    EXPECT_EQ(mixer.createBuffer(PcmFormat{44100, 2, 24}, 600, MixerLine::Wave, bad),
              kResultBadFormat);
    EXPECT_EQ(mixer.createBuffer(PcmFormat{44100, 3, 16}, 600, MixerLine::Wave, bad),
              kResultBadFormat);
    EXPECT_EQ(mixer.createBuffer(PcmFormat{50, 2, 16}, 600, MixerLine::Wave, bad),
              kResultBadFormat);
    // 24 bits, three channels and 50 Hz are format errors; a 3-byte size is a parameter error
    // instead.
    EXPECT_EQ(mixer.createBuffer(PcmFormat{}, 3, MixerLine::Wave, bad), kResultInvalidParam);
    EXPECT_FALSE(bad);
}

// Zero crossings per second of one side.
double crossingsPerSecond(const std::vector<int16_t>& out, size_t from, size_t to, int side) {
    // A sign change between neighbouring frames counts, zero counting as positive. Scaling by
    // 44100 over the span makes a 1 kHz tone give 2000.
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if ((out[2 * (i - 1) + side] < 0) != (out[2 * i + side] < 0)) ++crossings;
    return crossings * 44100.0 / static_cast<double>(to - from);
}

TEST(Mixer, OtherRatesAreResampled) {
    for (uint32_t rate : {22050u, 11025u, 48000u}) {
        Mixer mixer;
        std::vector<int16_t> tone(rate); // one second of 1 kHz, mono
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<int16_t>(16000 * std::sin(2 * M_PI * 1000 * i / rate));
        BufferHandle b = bufferWith(mixer, PcmFormat{rate, 1, 16}, le16(tone));
        mixer.play(b, false);
        // 46000 frames is more than a second at 44100, so playback must have ended. Frames 2000 to
        // 42000 keep both edges out of the measurements.
        const auto out = mixFrames(mixer, 46000);
        EXPECT_NEAR(crossingsPerSecond(out, 2000, 42000, 0), 2000.0, 5.0) << rate;
        int16_t peak = 0;
        for (size_t i = 2000; i < 42000; ++i) {
            peak = std::max<int16_t>(peak, out[2 * i]);
            ASSERT_EQ(out[2 * i], out[2 * i + 1]);
        }
        // A peak within 200 of 16000 shows resampling keeps the amplitude.
        EXPECT_NEAR(peak, 16000, 200) << rate;
        // The second of sound lasts a second: it has ended by 46000 frames.
        EXPECT_FALSE(mixer.playing(b)) << rate;
        EXPECT_TRUE(std::all_of(out.end() - 1000, out.end(), [](int16_t s) { return s == 0; }))
            << rate;
    }
}

// Writes one value to both sides of every frame and counts the frames asked of it.
class Constant final : public MixSource {
  public:
    explicit Constant(int16_t v) : v_(v) {}
    void render(int16_t* out, size_t frames) override {
        std::fill(out, out + 2 * frames, v_);
        rendered += frames;
    }
    size_t rendered = 0;

  private:
    int16_t v_;
};

TEST(Mixer, LinesScaleTheirSourcesAndMasterScalesAll) {
    Mixer mixer;
    auto synth = std::make_shared<Constant>(10000);
    auto cd = std::make_shared<Constant>(8000);
    mixer.addSource(synth, MixerLine::Synth);
    mixer.addSource(cd, MixerLine::Cd);
    BufferHandle wave = bufferWith(mixer, PcmFormat{}, le16({4000, 4000}));
    mixer.play(wave, true);
    // 10000 + 8000 + 4000: untouched lines add sources and buffers at unity.
    EXPECT_EQ(mixFrames(mixer, 1), (std::vector<int16_t>{22000, 22000}));
    mixer.setLine(MixerLine::Synth, 65535, true);
    mixer.setLine(MixerLine::Cd, 32768, false);
    // Synth muted and Cd at 32768 halves 8000, plus the 4000 buffer.
    EXPECT_NEAR(mixFrames(mixer, 1)[0], 4000 + 4000, 1);
    mixer.setLine(MixerLine::Master, 16384, false);
    // Master at 16384 quarters the whole mix.
    EXPECT_NEAR(mixFrames(mixer, 1)[0], (4000 + 4000) / 4.0, 1);
    mixer.setLine(MixerLine::Master, 0, false);
    // Four one-frame mixes in all; Synth was muted for the last three.
    EXPECT_EQ(mixFrames(mixer, 1)[0], 0);
    // A muted source still runs on.
    EXPECT_EQ(synth->rendered, 4u);
    // Source volume succeeds only for a source still added; after removal it reports false.
    EXPECT_TRUE(mixer.setSourceVolume(cd, -600));
    mixer.removeSource(synth);
    mixer.removeSource(cd);
    EXPECT_FALSE(mixer.setSourceVolume(cd, 0));
}

} // namespace
} // namespace zelk::sound
