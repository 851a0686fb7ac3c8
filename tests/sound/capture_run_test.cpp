// Whole games with sound run by the zelk executable: the capture of a headless run under
// the virtual clock is the same on every run.
#include "support/game_folder.h"
#include "support/sound_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace zelk::test {
namespace {

Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(GameFolder& game, const std::string& name, const Bytes& bytes) {
    game.write(name, std::string(bytes.begin(), bytes.end()));
}

// Every kind of sound at once: a looping Ogg channel, a WAV one-shot, an array sound,
// MIDI music; then a stop, a pause and the end.
const char* kGame = R"(
        var 1
        push "bgm.ogg"
        push 1
        sndload
        set
        var 1
        push 0
        push -300
        push 2000
        push 1
        sndplay
        push 250
        wait
        push "se\\hit.wav"
        push 0
        push 0
        push -4000
        push 0
        waveplay
        var 5
        push 200
        dim
        var 6
        push 0
        set
fill:   var 6
        var 5
        var 6
        push 97
        mul
        push 4000
        mod
        push 2000
        sub
        set
        var 6
        inc
        eos
        pushl fill
        var 6
        push 200
        lt
        nifgoto
        push 0
        push -1000
        push 0
        push 1
        var 5
        sndarray
        push "song"
        push 1
        midiplay
        push 1500
        wait
        var 1
        sndstop
        push 500
        wait
        end
)";

TEST(CaptureRun, HeadlessRunsUnderTheVirtualClockCaptureTheSameBytes) {
    GameFolder game;
    game.script("autoexec", kGame);
    writeBytes(game, "bgm.ogg", encodeOgg({sine(44100, 330, 0.4), sine(44100, 495, 0.4)}, 44100));
    std::vector<int16_t> hit;
    for (float s : sine(8000, 880, 0.7)) {
        hit.push_back(static_cast<int16_t>(s * 32767));
        hit.push_back(static_cast<int16_t>(s * 16000));
    }
    writeBytes(game, "se/hit.wav", makeWav(hit, 2, 44100));
    writeBytes(game, "song.mid", makeMidi({60, 67, 72}, 120));

    std::vector<Bytes> captures;
    for (int i = 0; i < 2; ++i) {
        const auto out = game.path() / ("out" + std::to_string(i) + ".wav");
        auto r = runCommand("env XDG_CONFIG_HOME=" + shellQuote((game.path() / "config").string()) +
                            " " + shellQuote(zelkBinary()) +
                            " --headless --clock=virtual --audio-out=" + shellQuote(out.string()) +
                            " " + shellQuote(game.path().string()));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("audio: " + out.string() + "\n"), std::string::npos) << r.err;
        captures.push_back(readBytes(out));
    }
    ASSERT_GT(captures[0].size(), 44u);
    EXPECT_TRUE(captures[0] == captures[1]) << "the two captures differ";

    const auto samples = readCapture(game.path() / "out0.wav");
    // Task 0 first runs at 1 ms and ends at 2251 ms; the main loop notices on its next
    // pass, at 2252 ms, where the capture ends.
    EXPECT_EQ(samples.size() / 2, 2252u * 441 / 10);
    EXPECT_EQ(rms(samples, 0, 44), 0.0);
    EXPECT_GT(rms(samples, 44, 44100), 1000.0);
}

} // namespace
} // namespace zelk::test
