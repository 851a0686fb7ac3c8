// CD audio from a disc image: the tracks of a cue sheet played bit-exact into the
// capture, the last track to the end of the disc, track files winning over the image,
// and the drive's reader (libcdio with paranoia) on the same image.
#include "resource/cue_sheet.h"
#include "sound/disc_track_decoder.h"
#include "sound/sound_run.h"
#include "support/disc_images.h"
#include "vm/data_files.h"

#include <gtest/gtest.h>

namespace zelk::test {
namespace {

// Frames whose count starts at `first`, so that every track's frames differ.
std::vector<int16_t> framesFrom(uint32_t first, size_t frames) {
    std::vector<int16_t> out;
    for (size_t i = 0; i < frames; ++i) {
        const uint32_t v = first + static_cast<uint32_t>(i);
        out.push_back(static_cast<int16_t>(v & 0xFFFF));
        out.push_back(static_cast<int16_t>(v >> 16));
    }
    return out;
}

std::string msf(size_t sectors) {
    char text[64];
    std::snprintf(text, sizeof text, "%02zu:%02zu:%02zu", sectors / 4500, sectors / 75 % 60, sectors % 75);
    return text;
}

// A game disc image: a raw data track with hoza_mel and its marker, and two audio
// tracks of counting frames (track 2 in the same file, track 3 in its own file).
struct ImageRun : SoundRun {
    std::vector<int16_t> two = framesFrom(0, 20 * 588), three = framesFrom(100000, 30 * 588);
    std::filesystem::path cue;
    size_t dataSectors = 0;

    ImageRun() {
        folder.write("tree/hoza_mel/bgm256.atm", std::string_view("marker"));
        auto data = rawMode1Sectors(makeIsoImage(folder / "tree"));
        dataSectors = data.size() / 2352;
        auto bin = data;
        const auto audio2 = audioSectors(two);
        bin.insert(bin.end(), audio2.begin(), audio2.end());
        folder.write("image/game.bin", bin);
        folder.write("image/track3.raw", audioSectors(three));
        cue = folder.write("image/game.cue", "FILE game.bin BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n"
                                             " TRACK 02 AUDIO\n  INDEX 01 " + msf(dataSectors) + "\n"
                                             "FILE track3.raw BINARY\n TRACK 03 AUDIO\n  INDEX 01 00:00:00\n");
        dataFiles(rt).addDiscFolderOption(cue);
        found = dataFiles(rt).findDiscFolder();
    }
    int found = 0;
    void play(int track, int loop) {
        run("push " + std::to_string(track) + "\npush " + std::to_string(loop) + "\ncdplay\nend\n");
    }
};

void expectFramesAt(const std::vector<int16_t>& out, size_t frame, const std::vector<int16_t>& want) {
    ASSERT_GE(out.size(), 2 * frame + want.size());
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(out[2 * frame + i], want[i]) << "sample " << i;
}

TEST(CdImage, TrackPlaysBitExactToTheNextTrackAndTheDeviceCloses) {
    ImageRun run;
    run.at(100);
    run.play(2, 0);
    EXPECT_EQ(run.found, 1) << "the disc is found in the image";
    EXPECT_EQ(run.sound().cdTrackCount, 3);
    EXPECT_NE(run.sound().cdDevice, 0);
    run.at(1000);
    EXPECT_EQ(run.sound().cdDevice, 0);
    const auto out = run.finish();
    const size_t start = SoundRun::frameAt(100);
    EXPECT_EQ(rms(out, 0, start), 0.0);
    expectFramesAt(out, start, run.two);
    EXPECT_EQ(rms(out, start + run.two.size() / 2, out.size() / 2), 0.0) << "track 3 must not follow";
}

TEST(CdImage, LastTrackPlaysToTheEndOfTheDiscAndLoops) {
    ImageRun run;
    run.play(3, 1);
    run.at(1500);
    EXPECT_NE(run.sound().cdDevice, 0);
    run.play(1, 0); // the data track: the device stays open, nothing plays
    run.at(2000);
    const auto out = run.finish();
    expectFramesAt(out, 0, run.three);
    // 17640 frames end at 400 ms; the next round starts at the next 100 ms mark.
    expectFramesAt(out, SoundRun::frameAt(500), run.three);
    EXPECT_EQ(rms(out, SoundRun::frameAt(1500), out.size() / 2), 0.0);
}

TEST(CdImage, TrackFilesBesideTheImageWin) {
    ImageRun run;
    const auto file = framesFrom(7, 5000);
    run.folder.write("image/track02.wav", makeWav(file, 2, 44100));
    run.play(2, 0);
    run.at(1000);
    const auto out = run.finish();
    expectFramesAt(out, 0, file);
    EXPECT_EQ(rms(out, 5000, out.size() / 2), 0.0);
}

TEST(CdImage, DriveReaderGivesTheSameTracksAndSamples) {
    // libcdio reads a cue sheet whose sectors are all 2352 bytes in one file; through it
    // the same image is read the way a drive is (paranoia), and must agree.
    ImageRun run;
    const auto one = run.folder.write(
        "image/one.cue", "FILE \"one.bin\" BINARY\n TRACK 01 MODE1/2352\n  INDEX 01 00:00:00\n"
                         " TRACK 02 AUDIO\n  INDEX 01 " + msf(run.dataSectors) + "\n");
    std::filesystem::copy_file(run.folder / "image/game.bin", run.folder / "image/one.bin");
    std::string error;
    std::shared_ptr<resource::DiscSectors> drive = resource::openCdioDisc(one.string(), error);
    ASSERT_TRUE(drive) << error;
    std::shared_ptr<resource::DiscSectors> image = resource::openDiscSectors(one.string(), error);
    ASSERT_TRUE(image) << error;
    for (const auto* disc : {drive.get(), image.get()}) {
        const auto& toc = disc->toc();
        ASSERT_EQ(toc.tracks.size(), 2u) << disc->describe();
        EXPECT_FALSE(toc.tracks[0].audio);
        EXPECT_EQ(toc.tracks[1].start, static_cast<int32_t>(run.dataSectors));
        EXPECT_EQ(toc.leadOut, static_cast<int32_t>(run.dataSectors + 20));
    }
    for (const auto& disc : {drive, image}) {
        sound::DiscTrackDecoder decoder(disc, disc->toc().tracks[1].start, disc->toc().leadOut);
        std::vector<int16_t> got(run.two.size() + 200);
        size_t frames = 0;
        while (size_t n = decoder.read(got.data() + 2 * frames, 1000))
            frames += n;
        got.resize(2 * frames);
        EXPECT_EQ(got, run.two) << disc->describe();
    }
    uint8_t sector[2048];
    ASSERT_TRUE(drive->readData(16, sector));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(sector) + 1, 5), "CD001");
}

} // namespace
} // namespace zelk::test
