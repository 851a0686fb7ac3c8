// The sound commands' own rules: channel slots, the one-shot channel, the array sound,
// the device's absence, the mixer lines.
#include "sound/sound_run.h"

#include "sound/mixer_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace zelk::test {
namespace {

TEST(SoundCommands, ThirtyThirdLoadFindsNoSlot) {
    SoundRun run;
    std::string script;
    for (int i = 0; i < 33; ++i)
        script += "push \"none.wav\"\npush 1\nsndload\n";
    run.run(script + "end\n");
    const auto stack = run.stack();
    ASSERT_EQ(stack.size(), 33u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(stack[static_cast<size_t>(i)], "Int " + std::to_string(i));
    EXPECT_EQ(stack[32], "Void");
    EXPECT_EQ(run.boxes(),
              std::vector<std::string>{"サウンドバッファの作成|これ以上作成できません"});
    // A freed slot is taken again, lowest first.
    run.run("push 3\nsndfree\npush 7\nsndfree\npush 7\nsndfree\npush 99\nsndfree\npush "
            "\"x.wav\"\npush 1\nsndload\nend\n");
    EXPECT_EQ(run.popInt(), 3);
}

TEST(SoundCommands, NonStringNameWarnsAndMatchesNothing) {
    SoundRun run;
    run.run("push 5\npush 1\nsndload\nend\n");
    EXPECT_EQ(run.boxes(),
              std::vector<std::string>{"システムの警告|文字列変数でないのに文字列評価されました"});
    EXPECT_EQ(run.ui.boxes()[0].ownedByMainWindow, false);
    EXPECT_EQ(run.sound().channels[0]->name, "(null)");
}

TEST(SoundCommands, OneShotChannel) {
    SoundRun run;
    run.folder.write("a.wav", makeWav(std::vector<int16_t>(2 * 44100, 3000), 2, 44100));
    run.folder.write("b.wav", makeWav(std::vector<int16_t>(2 * 44100, 5000), 2, 44100));
    const std::string play = "push 0\npush 0\npush 0\npush 0\nwaveplay\n";
    run.run("push \"a.wav\"\n" + play + "end\n");
    run.at(100);
    // A void name stops it.
    run.run("void\n" + play + "end\n");
    EXPECT_FALSE(run.sound().oneShot);
    run.at(200);
    run.run("push \"b.wav\"\n" + play + "end\n");
    run.at(300);
    // Mode 2 with a name: the current one goes, the new one is loaded but not played.
    run.run("push \"a.wav\"\npush 0\npush 0\npush 0\npush 2\nwaveplay\nwaveremain\nend\n");
    EXPECT_EQ(run.popInt(), -1); // a WAV's length is known from its first play on
    EXPECT_FALSE(run.sound().oneShot->buffer);
    // Any other kind of name: a box, and the current sound stays.
    run.run("push 12\n" + play + "end\n");
    EXPECT_EQ(run.boxes(), std::vector<std::string>{"ＷＡＶＥ再生|ファイル名が異常です"});
    EXPECT_TRUE(run.sound().oneShot);
    run.at(400);
    const auto out = run.finish();
    EXPECT_EQ(out[2 * SoundRun::frameAt(50)], 3000);
    EXPECT_EQ(out[2 * SoundRun::frameAt(150)], 0);
    EXPECT_EQ(out[2 * SoundRun::frameAt(250)], 5000);
    EXPECT_EQ(out[2 * SoundRun::frameAt(350)], 0);
}

TEST(SoundCommands, ArraySoundPlaysItsSamplesAt22050Hz) {
    SoundRun run;
    // 2205 samples of a 1 kHz tone (0.1 s), played once.
    std::string script = "var 5\npush 2205\ndim\n";
    std::vector<int> values(2205);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<int>(std::lround(12000 * std::sin(2 * M_PI * 1000 * i / 22050.0)));
    for (size_t i = 0; i < values.size(); ++i)
        script += "push " + std::to_string(i) + "\nvar 5\npush " +
                  std::to_string(values[i] + (i == 7 ? 65536 : 0)) + "\nset\n";
    run.run(script + "push 0\npush 0\npush 0\npush 0\nvar 5\nsndarray\nend\n");
    run.at(300);
    const auto out = run.finish();
    int crossings = 0;
    int16_t peak = 0;
    for (size_t f = 200; f < 4200; ++f) {
        ASSERT_EQ(out[2 * f], out[2 * f + 1]);
        peak = std::max(peak, out[2 * f]);
        if ((out[2 * f - 2] < 0) != (out[2 * f] < 0)) ++crossings;
    }
    EXPECT_NEAR(crossings, 2 * 4000 / 44.1, 3); // 1 kHz
    EXPECT_NEAR(peak, 12000, 150);              // elements count by their low 16 bits
    // Played once: silent after 0.1 s.
    EXPECT_NEAR(rms(out, 4500, 13000), 0.0, 1.0);
}

// A device that cannot be opened, as on a machine without sound card.
class NoSoundCard final : public platform::AudioDevice {
  public:
    bool open(platform::AudioPull, std::string& error) override {
        ++attempts;
        error = "no sound card";
        return false;
    }
    void close() override {}
    bool realTime() const override { return false; }
    int attempts = 0;
};

TEST(SoundCommands, WithoutADeviceTheMessageComesOnceAndTheGameGoesOn) {
    NoSoundCard card;
    SoundRun run(&card);
    run.folder.write("a.wav", makeWav(std::vector<int16_t>(400, 3000), 2, 44100));
    run.run("push \"a.wav\"\npush 0\npush 0\npush 0\npush 0\nwaveplay\n"
            "push \"a.wav\"\npush 1\nsndload\npush 0\npush 0\npush 0\npush 0\nsndplay\n"
            "push 0\npush 0\npush 0\npush 0\nvar 5\npush 4\ndim\nvar 5\nsndarray\nend\n");
    EXPECT_EQ(run.boxes(),
              std::vector<std::string>{"|DirectSound初期化エラー(1)\nサウンドカードが見つかりません"
                                       "DSERR_NODRIVER\n"});
    EXPECT_EQ(run.rt.env.soundState, -1);
    EXPECT_EQ(card.attempts, 1);
    EXPECT_FALSE(run.sound().oneShot->buffer);
    run.at(500);
    const auto out = run.finish();
    EXPECT_EQ(rms(out, 0, out.size() / 2), 0.0);
    EXPECT_EQ(run.rt.env.soundState, 0); // back to 0 at the end
}

TEST(SoundCommands, MixerLinesAreSetReadAndRemembered) {
    SoundRun run;
    run.folder.write("a.wav", makeWav(std::vector<int16_t>(2 * 44100, 20000), 2, 44100));
    struct Step {
        int line, value, result;
    } steps[] = {
        {0, -2, 65535},                                 // read only
        {1, 32768, 32768}, {1, -2, 32768}, {0, -1, -1}, // mute the whole mix
        {0, -2, -1},       {0, -7, -1},    {3, 70000, 65535},
        {2, 0, 0},         {4, 100, -2},   {-1, 100, -2},
    };
    for (const auto& s : steps) {
        run.run("push " + std::to_string(s.line) + "\npush " + std::to_string(s.value) +
                "\nmixvolume\nend\n");
        EXPECT_EQ(run.popInt(), s.result) << s.line << "/" << s.value;
    }
    const auto remembered = sound::loadMixerSettings(run.folder / "config" / "mixer.ini");
    EXPECT_TRUE(remembered[0].muted);
    EXPECT_EQ(remembered[1].volume, 32768);
    EXPECT_EQ(remembered[2].volume, 0);
    EXPECT_EQ(remembered[3].volume, 65535);

    // The muted master silences the wave line; unmuted, the wave line plays at half.
    run.run("push \"a.wav\"\npush 0\npush 0\npush 0\npush 1\nwaveplay\nend\n");
    run.at(100);
    run.run("push 0\npush 65535\nmixvolume\nend\n");
    run.at(200);
    const auto out = run.finish();
    EXPECT_EQ(out[2 * SoundRun::frameAt(50)], 0);
    EXPECT_NEAR(out[2 * SoundRun::frameAt(150)], 10000, 1);

    // The file a later run starts from.
    std::ifstream in(run.folder / "config" / "mixer.ini");
    std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find("wave=32768\n"), std::string::npos) << text;
    EXPECT_NE(text.find("master_mute=0\n"), std::string::npos) << text;
}

} // namespace
} // namespace zelk::test
