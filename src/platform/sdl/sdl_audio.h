#pragma once
#include "platform/audio.h"

#include <SDL.h>

namespace zelk::platform::sdl {

// The default sound device through SDL: 44100 Hz, stereo, signed 16-bit, with SDL
// converting when the hardware wants another format.  The callback runs on SDL's audio
// thread and pulls 512 frames (about 12 ms) at a time, which keeps the latency well
// under 50 ms.  The audio part of SDL is started on the first open.
class SdlAudio final : public AudioDevice {
  public:
    SdlAudio() = default;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool open(AudioPull pull, std::string& error) override;
    void close() override;
    bool realTime() const override { return true; }

    static constexpr int kCallbackFrames = 512;

  private:
    static void callback(void* self, Uint8* stream, int bytes);

    AudioPull pull_;
    SDL_AudioDeviceID device_ = 0;
    bool subsystemStarted_ = false;
};

} // namespace zelk::platform::sdl
