// Channels played by the sound commands, checked on the capture: sample positions,
// looping, stop and resume, volume and pan, mixing many channels, remaining time.
#include "sound/sound_run.h"

#include "sound/output_format.h"
#include "sound/sample_convert.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelk::test {
namespace {

// The script that loads `name` into a channel (slot 0 first) and plays it.
std::string loadAndPlay(const std::string& name, int mode = 0, int volume = 0, int pan = 0,
                        int gain = 1) {
    return "var 1\npush \"" + name + "\"\npush " + std::to_string(gain) + "\nsndload\nset\n" +
           "var 1\npush 0\npush " + std::to_string(volume) + "\npush " + std::to_string(pan) +
           "\npush " + std::to_string(mode) + "\nsndplay\nend\n";
}

bool silent(const std::vector<int16_t>& out, size_t fromFrame, size_t toFrame) {
    for (size_t i = 2 * fromFrame; i < 2 * std::min(toFrame, out.size() / 2); ++i)
        if (out[i] != 0) return false;
    return true;
}

TEST(ChannelPlayback, PcmWavPlaysBitExactFromItsStartTime) {
    SoundRun run;
    const auto frames = countingFrames(150000); // 3.4 s: the ring goes round once
    run.folder.write("se/long.wav", makeWav(frames, 2, 44100));
    run.at(250);
    run.run(loadAndPlay("se\\\\long.wav")); // a backslash, escaped for the assembler
    run.at(5000);
    const auto out = run.finish();
    ASSERT_EQ(out.size(), 2 * SoundRun::frameAt(5000));
    const size_t start = SoundRun::frameAt(250);
    EXPECT_TRUE(silent(out, 0, start));
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_EQ(out[2 * start + i], frames[i]) << "sample " << i;
    EXPECT_TRUE(silent(out, start + 150000, out.size() / 2));
}

TEST(ChannelPlayback, LoopingWavStartsAgainAtItsFirstFrame) {
    SoundRun run;
    const auto frames = countingFrames(30000);
    run.folder.write("a.wav", makeWav(frames, 2, 44100));
    run.run(loadAndPlay("a.wav", 1));
    run.at(4000);
    const auto out = run.finish();
    for (size_t f = 0; f < out.size() / 2; ++f)
        ASSERT_EQ(countOf(out[2 * f], out[2 * f + 1]), f % 30000) << f;
}

TEST(ChannelPlayback, OggPlaysItsDecodedSamplesAndLoops) {
    SoundRun run;
    const Bytes ogg = encodeOgg({sine(30000, 500, 0.5), sine(30000, 750, 0.5)}, 44100);
    run.folder.write("bgm.ogg", ogg);
    const auto floats = decodeOggFloats(ogg);
    run.at(100);
    run.run(loadAndPlay("bgm.ogg", 1));
    run.at(3000);
    const auto out = run.finish();
    const size_t start = SoundRun::frameAt(100);
    for (size_t f = 0; start + f < out.size() / 2; ++f) {
        const size_t i = f % 30000;
        ASSERT_EQ(out[2 * (start + f)], sound::convertSampleUnitGain(floats[0][i])) << f;
        ASSERT_EQ(out[2 * (start + f) + 1], sound::convertSampleUnitGain(floats[1][i])) << f;
    }
}

// Stopping a channel loses what its ring held; starting it again goes on from where
// its data was left, without a gap of silence, whichever segment it was last filling.
TEST(ChannelPlayback, StopAndResumeLoseTheBufferedSegments) {
    for (uint64_t stopAt : {1000u, 250u}) {
        SoundRun run;
        run.folder.write("a.wav", makeWav(countingFrames(600000), 2, 44100));
        run.run(loadAndPlay("a.wav"));
        run.at(stopAt);
        run.run("push 0\nsndstop\nend\n");
        run.at(stopAt + 500);
        run.run("push 0\npush 0\npush 0\npush 0\npush 0\nsndplay\nend\n");
        run.at(stopAt + 1500);
        const auto out = run.finish();
        const size_t stop = SoundRun::frameAt(stopAt);
        const size_t resume = SoundRun::frameAt(stopAt + 500);
        for (size_t f = 0; f < stop; ++f)
            ASSERT_EQ(countOf(out[2 * f], out[2 * f + 1]), f);
        EXPECT_TRUE(silent(out, stop, resume));
        const uint32_t first = countOf(out[2 * resume], out[2 * resume + 1]);
        // What the ring held beyond what was heard (15 to 16 segments, about 2.8 s) is
        // lost; the data goes on at a segment boundary.
        const uint32_t segmentFrames = sound::kSegmentBytes / 4;
        EXPECT_EQ(first % segmentFrames, 0u) << stopAt;
        EXPECT_GT(first - stop, 15u * segmentFrames) << stopAt;
        EXPECT_LE(first - stop, 16u * segmentFrames) << stopAt;
        for (size_t f = resume; f < out.size() / 2; ++f)
            ASSERT_EQ(countOf(out[2 * f], out[2 * f + 1]), first + (f - resume))
                << stopAt << " frame " << f;
    }
}

TEST(ChannelPlayback, VolumeAndPanOfTheChannel) {
    struct Case {
        int volume, pan;
        double left, right;
    } cases[] = {
        {0, 0, 1, 1},
        {-600, 0, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
        {0, 10000, 0, 1},
        {0, -10000, 1, 0},
    };
    std::vector<int16_t> tone;
    for (float s : sine(20000, 300, 0.6)) {
        tone.push_back(static_cast<int16_t>(s * 32767));
        tone.push_back(static_cast<int16_t>(-s * 20000));
    }
    for (const auto& c : cases) {
        SoundRun run;
        run.folder.write("t.wav", makeWav(tone, 2, 44100));
        run.run(loadAndPlay("t.wav", 0, c.volume, c.pan));
        run.at(1000);
        const auto out = run.finish();
        for (size_t i = 0; i < tone.size(); ++i) {
            const double expected = tone[i] * (i % 2 ? c.right : c.left);
            ASSERT_NEAR(out[i], expected, c.left == 1 && c.right == 1 ? 0.0 : 1.0)
                << c.volume << "/" << c.pan << " sample " << i;
        }
    }
}

TEST(ChannelPlayback, ModeTwoOnlyAdjustsAPlayingChannel) {
    SoundRun run;
    std::vector<int16_t> level(2 * 44100, 10000);
    run.folder.write("t.wav", makeWav(level, 2, 44100));
    // Loaded but not playing: mode 2 neither starts it nor makes a buffer.
    run.run("push \"t.wav\"\npush 1\nsndload\npush 0\npush 0\npush -600\npush 0\npush "
            "2\nsndplay\nend\n");
    EXPECT_FALSE(run.sound().channels[0]->buffer);
    run.run("push 0\npush 0\npush 0\npush 0\npush 0\nsndplay\nend\n");
    run.at(100);
    run.run("push 0\npush 0\npush -2000\npush 10000\npush 2\nsndplay\nend\n");
    run.at(200);
    const auto out = run.finish();
    EXPECT_EQ(out[2 * SoundRun::frameAt(50)], 10000);
    EXPECT_EQ(out[2 * SoundRun::frameAt(150)], 0);                 // left: panned away
    EXPECT_NEAR(out[2 * SoundRun::frameAt(150) + 1], 1000.0, 1.0); // right: -20 dB
}

TEST(ChannelPlayback, ThirtyTwoChannelsOneShotAndArraySoundMix) {
    SoundRun run;
    run.folder.write("quiet.wav", makeWav(std::vector<int16_t>(2 * 44100, -500), 2, 44100));
    run.folder.write("loud.wav", makeWav(std::vector<int16_t>(2 * 44100, -10000), 2, 44100));
    std::string script;
    for (int i = 0; i < 32; ++i)
        script += "push \"quiet.wav\"\npush 1\nsndload\npush 0\npush 0\npush 0\npush 0\nsndplay\n";
    run.run(script + "end\n");
    run.at(200);
    // 32 x -500 = -16000; with the one-shot sound and the array sound (-10000 each)
    // the sum goes below -32768, and only with both.
    run.run("push \"loud.wav\"\npush 0\npush 0\npush 0\npush 0\nwaveplay\n"
            "var 5\npush 100\ndim\n"
            "var 6\npush 0\nset\n"
            "fill: var 6\nvar 5\npush -10000\nset\nvar 6\ninc\neos\npushl fill\nvar 6\npush "
            "100\nlt\nnifgoto\n"
            "push 0\npush 0\npush 0\npush 1\nvar 5\nsndarray\nend\n");
    run.at(400);
    const auto out = run.finish();
    for (size_t f = 0; f < SoundRun::frameAt(200); ++f)
        ASSERT_EQ(out[2 * f], -16000) << f;
    for (size_t f = SoundRun::frameAt(250); f < SoundRun::frameAt(400); ++f)
        ASSERT_EQ(out[2 * f], -32768) << f;
}

TEST(ChannelPlayback, RemainingTimeFollowsTheClock) {
    SoundRun run;
    run.folder.write("two.ogg", encodeOgg({sine(88200, 440, 0.3)}, 44100));
    run.run("push \"two.ogg\"\npush 1\nsndload\npush 0\nsndremain\npush "
            "5\nsndremain\nwaveremain\nend\n");
    EXPECT_EQ(run.popInt(), 0);    // no one-shot channel
    EXPECT_EQ(run.popInt(), 0);    // empty slot
    EXPECT_EQ(run.popInt(), 2000); // known before it plays
    run.at(100);
    run.run("push 0\npush 0\npush 0\npush 0\npush 0\nsndplay\nend\n");
    for (auto [at, remaining] : std::vector<std::pair<uint64_t, int>>{
             {100, 2000}, {1100, 1000}, {2099, 1}, {2100, 0}, {5000, 0}}) {
        run.at(at);
        run.run("push 0\nsndremain\nend\n");
        EXPECT_EQ(run.popInt(), remaining) << "at " << at;
    }
    // The channel plays silence after its end until it is stopped.
    EXPECT_TRUE(run.sound().channels[0]->buffer);
}

TEST(ChannelPlayback, FilesThatCannotPlay) {
    SoundRun run;
    Bytes noFormat = makeWav(std::vector<int16_t>(400, 7), 2, 44100);
    noFormat[12] = 'x'; // "xmt "
    Bytes noData = makeWav(std::vector<int16_t>(400, 7), 2, 44100);
    noData[36] = 'x';
    run.folder.write("nofmt.wav", noFormat);
    run.folder.write("nodata.wav", noData);
    run.folder.write("adpcm.wav", makeWav(std::vector<int16_t>(400, 7), 1, 22050, 2));
    // A missing file still takes its slot; starting it answers 1 and makes nothing.
    run.run("push \"none.wav\"\npush 1\nsndload\npush \"nofmt.wav\"\npush 1\nsndload\n"
            "push \"nodata.wav\"\npush 1\nsndload\npush \"adpcm.wav\"\npush 1\nsndload\nend\n");
    auto& s = run.sound();
    EXPECT_EQ(sound::playSoundChannel(run.rt, *s.channels[0], 0, 0, 0, 0), 1);
    EXPECT_FALSE(s.channels[0]->buffer);
    EXPECT_EQ(sound::playSoundChannel(run.rt, *s.channels[1], 0, 0, 0, 0), 0);
    EXPECT_FALSE(s.channels[1]->buffer);
    EXPECT_EQ(sound::playSoundChannel(run.rt, *s.channels[2], 0, 0, 0, 0), 0);
    EXPECT_TRUE(s.channels[2]->buffer);
    // A format tag other than PCM gets a buffer with the tag set to PCM, and plays silence.
    EXPECT_EQ(sound::playSoundChannel(run.rt, *s.channels[3], 1, 0, 0, 0), 0);
    EXPECT_TRUE(s.channels[3]->buffer);
    EXPECT_EQ(s.channels[3]->kind, sound::kWavOther);
    run.at(1000);
    EXPECT_TRUE(run.boxes().empty());
    const std::string log = run.log();
    EXPECT_NE(log.find("Sndwav\nerror10\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Sndwav\nerror11\n"), std::string::npos) << log;
    const auto out = run.finish();
    EXPECT_TRUE(silent(out, 0, out.size() / 2));
}

} // namespace
} // namespace zelk::test
