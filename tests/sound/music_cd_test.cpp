// MIDI music through the synthesizer and CD audio from track files, checked on the
// capture, with their end-of-playback loops.
#include "sound/sound_run.h"

#include "sound/cd_tracks.h"
#include "vm/data_files.h"

#include <gtest/gtest.h>

namespace zelk::test {
namespace {

bool haveSoundFont() {
    return !sound::findSoundFont("").empty();
}
#define NEEDS_SOUND_FONT()                                                                         \
    if (!haveSoundFont()) GTEST_SKIP() << "no General MIDI sound font installed"

// A run with a three-note song (0.75 s) in bgm/song.mid.
struct MidiRun : SoundRun {
    MidiRun() { folder.write("bgm/song.mid", makeMidi({60, 64, 67}, 240)); }
    int32_t midiSwitch(int value) {
        run("push " + std::to_string(value) + "\nmidiswitch\nend\n");
        return popInt();
    }
    void play(int loop, const std::string& name = "bgm\\\\song") {
        run("push \"" + name + "\"\npush " + std::to_string(loop) + "\nmidiplay\nend\n");
    }
};

TEST(Midi, PlaysOnceThenTheDeviceCloses) {
    NEEDS_SOUND_FONT();
    MidiRun run;
    run.at(100);
    run.play(0);
    EXPECT_NE(run.sound().midiDevice, 0);
    EXPECT_EQ(run.sound().musicRequest, 1);
    run.at(4000);
    EXPECT_EQ(run.sound().midiDevice, 0);
    const auto out = run.finish();
    EXPECT_EQ(rms(out, 0, SoundRun::frameAt(100)), 0.0);
    EXPECT_GT(rms(out, SoundRun::frameAt(150), SoundRun::frameAt(800)), 100.0);
    EXPECT_LT(rms(out, SoundRun::frameAt(3000), SoundRun::frameAt(4000)), 1.0);
}

TEST(Midi, LoopingMusicStartsAgainAfterItsEnd) {
    NEEDS_SOUND_FONT();
    MidiRun run;
    run.play(1);
    run.at(4000);
    const int32_t device = run.sound().midiDevice;
    EXPECT_NE(device, 0);
    const auto out = run.finish();
    // Each round lasts 0.75 s plus the wait for the next 100 ms mark; every second
    // of the four holds music.
    for (uint64_t s = 0; s < 4; ++s)
        EXPECT_GT(rms(out, SoundRun::frameAt(s * 1000), SoundRun::frameAt(s * 1000 + 1000)), 100.0)
            << s;
}

TEST(Midi, SwitchRemembersTheRequestWithItsOwnLoop) {
    NEEDS_SOUND_FONT();
    MidiRun run;
    EXPECT_EQ(run.midiSwitch(5), 1); // other values only ask
    run.play(0);
    const int32_t first = run.sound().midiDevice;
    EXPECT_EQ(run.midiSwitch(1), 1); // already on: nothing restarts
    EXPECT_EQ(run.sound().midiDevice, first);
    EXPECT_EQ(run.midiSwitch(0), 0);
    EXPECT_EQ(run.sound().midiDevice, 0);
    run.play(1); // only remembered while MIDI is off
    EXPECT_EQ(run.sound().midiDevice, 0);
    EXPECT_EQ(run.midiSwitch(5), 0);
    EXPECT_EQ(run.midiSwitch(1), 1);
    EXPECT_NE(run.sound().midiDevice, 0);
    EXPECT_EQ(run.sound().musicLoop, 1); // the remembered request's loop, not the last one played
    // A name found nowhere stops the music and starts nothing.
    run.play(1, "bgm\\\\missing");
    EXPECT_EQ(run.sound().midiDevice, 0);
    // midistop forgets the request.
    run.play(1);
    run.run("midistop\nend\n");
    EXPECT_EQ(run.sound().musicRequest, 0);
    EXPECT_EQ(run.midiSwitch(0), 0);
    EXPECT_EQ(run.midiSwitch(1), 1);
    EXPECT_EQ(run.sound().midiDevice, 0);
}

TEST(Midi, WithoutASoundFontMidiTurnsOff) {
    SoundRun run;
    run.folder.write("song.mid", makeMidi({60}, 240));
    run.sound().options.soundFont = (run.folder / "missing.sf2").string();
    run.run("push \"song\"\npush 0\nmidiplay\nend\n");
    EXPECT_EQ(run.rt.env.midiSwitch, 0);
    EXPECT_EQ(run.sound().midiDevice, 0);
    EXPECT_EQ(run.sound().musicRequest, 1);
}

// A run whose game disc (disc/hoza_mel with its marker) has audio tracks as files.
struct CdRun : SoundRun {
    std::vector<int16_t> two = countingFrames(20000), three = countingFrames(30000);
    CdRun() {
        folder.write("disc/hoza_mel/bgm256.atm", std::string_view("marker"));
        folder.write("disc/track02.wav", makeWav(two, 2, 44100));
        folder.write("disc/cdda/track3.flac", encodeFlac(three, 2, 44100));
        folder.write("disc/cdda/Track 05.ogg", encodeOgg({sine(4410, 440, 0.5)}, 44100));
        dataFiles(rt).addDiscFolderOption(folder / "disc");
    }
    void findDisc() { ASSERT_EQ(dataFiles(rt).findDiscFolder(), 1); }
    void play(int track, int loop) {
        run("push " + std::to_string(track) + "\npush " + std::to_string(loop) + "\ncdplay\nend\n");
    }
};

TEST(CdAudio, TrackFilesPlayBitExactAndTheDeviceClosesAtTheEnd) {
    CdRun run;
    run.play(2, 0); // no disc found yet: nothing
    EXPECT_EQ(run.sound().cdDevice, 0);
    run.findDisc();
    run.at(100);
    run.play(2, 0);
    EXPECT_EQ(run.sound().cdTrackCount, 5);
    EXPECT_NE(run.sound().cdDevice, 0);
    run.at(1500);
    EXPECT_EQ(run.sound().cdDevice, 0);
    const auto out = run.finish();
    const size_t start = SoundRun::frameAt(100);
    EXPECT_EQ(rms(out, 0, start), 0.0);
    for (size_t i = 0; i < run.two.size(); ++i)
        ASSERT_EQ(out[2 * start + i], run.two[i]) << i;
    EXPECT_EQ(rms(out, start + 20000, out.size() / 2), 0.0);
}

TEST(CdAudio, LoopingTrackRepeatsAndAMissingTrackPlaysNothing) {
    CdRun run;
    run.findDisc();
    run.play(3, 1); // FLAC, lossless
    run.at(2000);
    run.run("cdstop\nend\n");
    EXPECT_EQ(run.sound().cdDevice, 0);
    run.play(9, 1); // beyond the last track: the device opens, nothing plays
    run.at(3000);
    EXPECT_NE(run.sound().cdDevice, 0);
    const auto out = run.finish();
    // The first round is exact; later rounds start at a 100 ms mark after the end.
    for (size_t f = 0; f < 30000; ++f)
        ASSERT_EQ(countOf(out[2 * f], out[2 * f + 1]), f);
    const size_t second = SoundRun::frameAt(700); // 30000 frames end at 680 ms
    for (size_t f = 0; f < 30000; ++f)
        ASSERT_EQ(countOf(out[2 * (second + f)], out[2 * (second + f) + 1]), f);
    EXPECT_GT(rms(out, SoundRun::frameAt(1400), SoundRun::frameAt(1900)), 1000.0);
    EXPECT_EQ(rms(out, SoundRun::frameAt(2000), out.size() / 2), 0.0);
}

TEST(CdAudio, TrackFileNames) {
    TempFolder disc;
    for (const char* name :
         {"track02.ogg", "Track2.FLAC", "track 4.wav", "cdda/track04.ogg", "cdda/track07.flac",
          "track100.ogg", "tracks.ogg", "track1.mp3", "track00.wav", "cdda/TRACK11.WAV"})
        disc.write(name, std::string_view("x"));
    const auto files = sound::findCdTracks(disc.path());
    std::vector<std::string> found;
    for (const auto& [n, f] : files.tracks)
        found.push_back(std::to_string(n) + ":" +
                        std::filesystem::relative(f.path, disc.path()).string());
    EXPECT_EQ(found, (std::vector<std::string>{"2:track02.ogg", "4:track 4.wav",
                                               "7:cdda/track07.flac", "11:cdda/TRACK11.WAV"}));
    EXPECT_EQ(files.count(), 11);
}

} // namespace
} // namespace zelk::test
