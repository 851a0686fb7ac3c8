// Real-time devices: the device pulls the mix on a thread of its own and every
// playing channel streams on its own thread, with the stop handshake.
#include "platform/headless/headless_display.h"
#include "platform/headless/headless_ui.h"
#include "resource/temp_folder.h"
#include "sound/sound_state.h"
#include "support/sound_fixtures.h"
#include "vm/data_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zelk::test {
namespace {

// A sound card that takes 441 frames every 10 ms on its own thread.
class PullingDevice final : public platform::AudioDevice {
  public:
    ~PullingDevice() override { close(); }
    bool open(platform::AudioPull pull, std::string&) override {
        running_ = true;
        thread_ = std::thread([this, pull] {
            std::vector<int16_t> buffer(2 * 441);
            while (running_) {
                pull(buffer.data(), 441);
                pulled += 441;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        return true;
    }
    void close() override {
        running_ = false;
        if (thread_.joinable()) thread_.join();
    }
    bool realTime() const override { return true; }

    std::atomic<uint64_t> pulled{0};

  private:
    std::atomic<bool> running_{false};
    std::thread thread_;
};

struct RealTimeRun {
    TempFolder folder;
    std::unique_ptr<platform::Clock> clock = platform::makeRealClock();
    platform::HeadlessUi ui{nullptr};
    platform::HeadlessInput input;
    platform::HeadlessDisplay display;
    PullingDevice device;
    Runtime rt{platform::Platform{clock.get(), &ui, &input, &display, &device}};

    RealTimeRun() {
        attachDataFiles(rt, folder.path().string());
        sound::SoundOptions options;
        options.audioOut = (folder / "out.wav").string();
        options.mixerSettings = folder / "mixer.ini";
        sound::attachSound(rt, options);
    }
};

// Frames counting up from 1, so that the sound stands out from the silence.
std::vector<int16_t> countingFromOne(size_t frames) {
    auto out = countingFrames(frames + 1);
    out.erase(out.begin(), out.begin() + 2);
    return out;
}

TEST(ThreadedStreaming, ChannelsStreamOnTheirOwnThreadsWithoutGaps) {
    RealTimeRun run;
    ASSERT_TRUE(sound::soundState(run.rt).realTime);
    run.folder.write("a.wav", makeWav(countingFromOne(66150), 2, 44100)); // 1.5 s
    auto channel = sound::createSoundChannel(run.rt, "a.wav", 1);
    ASSERT_EQ(sound::playSoundChannel(run.rt, *channel, 0, 0, 0, 0), 0);
    // A second channel started and stopped a few times: each stop ends its thread.
    auto other = sound::createSoundChannel(run.rt, "a.wav", 1);
    for (int i = 0; i < 5; ++i) {
        sound::playSoundChannel(run.rt, *other, 1, 0, -10000, 0);
        const auto before = std::chrono::steady_clock::now();
        sound::stopSoundChannel(run.rt, *other);
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2000));
        EXPECT_FALSE(other->buffer);
    }
    // Until the device has taken the whole sound and half a second more (a busy machine
    // may run its thread slower than real time).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (run.device.pulled < 66150 + 22050 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(sound::soundRemainingMs(run.rt, channel.get()), 0);
    sound::destroySoundChannel(run.rt, other);
    sound::destroySoundChannel(run.rt, channel);
    run.rt.shutdown();

    const auto out = readCapture(run.folder / "out.wav");
    size_t first = 0;
    while (first < out.size() / 2 && out[2 * first] == 0 && out[2 * first + 1] == 0)
        ++first;
    ASSERT_LT(first + 66150, out.size() / 2) << "the sound did not play to its end";
    for (size_t f = 0; f < 66150; ++f)
        ASSERT_EQ(countOf(out[2 * (first + f)], out[2 * (first + f) + 1]), f + 1) << "frame " << f;
}

} // namespace
} // namespace zelk::test
