#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zelk::platform {

// The sound output the runtime mixes into: 44100 frames per second, two channels,
// signed 16-bit samples, left first.
inline constexpr int kAudioRate = 44100;
inline constexpr int kAudioChannels = 2;

// Produces the next `frames` frames of the mix into `out` (2 * frames samples).
using AudioPull = std::function<void(int16_t* out, size_t frames)>;

// The sound device.  A real device calls the pull function from an audio thread of its
// own as it needs samples; a device that is not real time (the headless one) never
// pulls: the runtime mixes at the pace of its clock instead.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;

    // Opens the device and starts playing what `pull` produces.  False with a short
    // reason in `error` when there is no device to play on.
    virtual bool open(AudioPull pull, std::string& error) = 0;
    // Stops pulling and closes the device (no pull runs after it returns).
    virtual void close() = 0;
    // True when the device pulls in real time on a thread of its own.
    virtual bool realTime() const = 0;
};

// The device of runs without sound output: always there, never pulls.
class HeadlessAudio final : public AudioDevice {
  public:
    bool open(AudioPull, std::string&) override { return true; }
    void close() override {}
    bool realTime() const override { return false; }
};

} // namespace zelk::platform
