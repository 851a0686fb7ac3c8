// A game played with --disc=IMAGE.cue: a script found only on the image's data track,
// and CD audio from the image's audio track, bit-exact in the capture.
#include "support/disc_images.h"
#include "support/game_folder.h"
#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

namespace zelk::test {
namespace {

TEST(DiscImageRun, GameReadsDataAndPlaysCdAudioFromACueImage) {
    GameFolder game;
    // The disc: hoza_mel with its marker and a script the game folder lacks.
    game.write("tree/hoza_mel/bgm256.atm", "marker");
    game.script("ondisc", "push \"from the disc\"\ntitle\nend\n", "tree/hoza_mel/obj");
    const auto data = rawMode1Sectors(makeIsoImage(game.path() / "tree"));
    ASSERT_FALSE(data.empty());
    const auto two = countingFrames(30 * 588);
    const auto audio = audioSectors(two);
    std::string bin(data.begin(), data.end());
    bin.append(audio.begin(), audio.end());
    game.write("image/game.bin", bin);
    const size_t at = data.size() / 2352;
    char index[32];
    std::snprintf(index, sizeof index, "%02zu:%02zu:%02zu", at / 4500, at / 75 % 60, at % 75);
    game.write("image/game.cue", "FILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                                 "  TRACK 02 AUDIO\n    INDEX 01 " + std::string(index) + "\n");
    game.script("autoexec", R"(
        var 1
        cdfind
        set
        push "cdfind \v{1}"
        title
        push 2
        push 0
        cdplay
        push 1000
        wait
        push "ondisc"
        chain
)");
    const auto capture = game.path() / "out.wav";
    auto r = game.run({"--headless", "--clock=virtual", "--disc=" + (game.path() / "image/game.cue").string(),
                       "--audio-out=" + capture.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("title: cdfind 1\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("title: from the disc\n"), std::string::npos) << r.err;
    const auto out = readCapture(capture);
    // cdplay runs at the first tick (1 ms); from its frame on the track plays as recorded.
    const size_t start = 1 * 44100 / 1000;
    ASSERT_GE(out.size(), 2 * start + two.size());
    EXPECT_EQ(std::vector<int16_t>(out.begin() + 2 * start, out.begin() + 2 * start + two.size()), two);
}

} // namespace
} // namespace zelk::test
