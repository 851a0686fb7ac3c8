// Sound in windowed runs of the zelk executable under Xvfb: SDL's sound device plays
// the mix (its dummy driver stands in for a sound card), and a machine without a sound
// device shows the game's message once and plays on.
#include "support/game_folder.h"
#include "support/sound_fixtures.h"
#include "xvfb_display.h"

#include <gtest/gtest.h>

namespace zelk::test {
namespace {

class ZelkSoundWindow : public ::testing::Test {
  protected:
    GameFolder game;

    void SetUp() override {
        std::string why;
        if (!useXvfb(why)) GTEST_SKIP() << why;
        // Half a second of frames counting up from 1, then a wait (long enough for a busy
        // machine's audio thread), then the end.
        auto frames = countingFrames(22051);
        frames.erase(frames.begin(), frames.begin() + 2);
        const Bytes wav = makeWav(frames, 2, 44100);
        game.write("count.wav", std::string(wav.begin(), wav.end()));
        game.script("autoexec", R"(
        push "count.wav"
        push 0
        push 0
        push 0
        push 0
        waveplay
        push "count.wav"
        push 1
        sndload
        push 2500
        wait
        end
)");
        game.write("events.txt", "# boxes take their default answers\n");
    }

    GameFolder::Result runWindowed(const std::string& driver, const std::string& capture) {
        return runCommand("env SDL_AUDIODRIVER=" + driver + " ZELK_EVENT_SCRIPT=" +
                          shellQuote((game.path() / "events.txt").string()) +
                          " XDG_RUNTIME_DIR=" + shellQuote(game.path().string()) +
                          " XDG_CONFIG_HOME=" + shellQuote((game.path() / "config").string()) +
                          " " + shellQuote(zelkBinary()) + " --audio-out=" + shellQuote(capture) +
                          " " + shellQuote(game.path().string()));
    }
};

TEST_F(ZelkSoundWindow, TheSoundDevicePlaysTheMix) {
    const std::string capture = (game.path() / "out.wav").string();
    auto r = runWindowed("dummy", capture);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto out = readCapture(capture);
    // The sound, from wherever the device began, frame after frame.
    size_t first = 0;
    while (first < out.size() / 2 && out[2 * first] == 0)
        ++first;
    ASSERT_LT(first + 22050, out.size() / 2) << r.err;
    for (size_t f = 0; f < 22050; ++f) {
        const uint32_t count = static_cast<uint32_t>(f + 1);
        ASSERT_EQ(countOf(out[2 * (first + f)], out[2 * (first + f) + 1]), count) << f;
    }
}

TEST_F(ZelkSoundWindow, WithoutASoundDeviceTheMessageComesOnce) {
    auto r = runWindowed("no-such-driver", (game.path() / "out.wav").string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    int boxes = 0;
    for (const auto& line : r.errLines())
        if (line ==
            "[] DirectSound初期化エラー(1)\\nサウンドカードが見つかりませんDSERR_NODRIVER\\n")
            ++boxes;
    EXPECT_EQ(boxes, 1) << r.err;
    // The capture is the silence of the whole run.
    const auto out = readCapture(game.path() / "out.wav");
    EXPECT_GE(out.size() / 2, 2500u * 441 / 10);
    EXPECT_EQ(rms(out, 0, out.size() / 2), 0.0);
}

} // namespace
} // namespace zelk::test
