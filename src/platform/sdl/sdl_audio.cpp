/*
 * Plays through SDL's default device with a callback that pulls samples from an AudioPull function
 * on SDL's audio thread. open closes any earlier device, starts SDL's audio part if needed and
 * unpauses the device; close stops the device before dropping the pull and stops the audio part,
 * so the next open starts it again.
 */
#include "platform/sdl/sdl_audio.h"

namespace zelk::platform::sdl {

SdlAudio::~SdlAudio() {
    close();
}

bool SdlAudio::open(AudioPull pull, std::string& error) {
    // Reopening first closes the old device, which also stops the audio part, so it is started
    // again below.
    if (device_) close();
    if (!subsystemStarted_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return false;
        }
        subsystemStarted_ = true;
    }
    pull_ = std::move(pull);
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = kAudioChannels;
    want.samples = kCallbackFrames;
    want.callback = &SdlAudio::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware plays.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        error = SDL_GetError();
        pull_ = nullptr;
        return false;
    }
    // Devices open paused; playback starts here.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::close() {
    if (device_) {
        // Closing waits for a running callback, so nothing pulls afterwards.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    pull_ = nullptr;
    if (subsystemStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted_ = false;
    }
}

void SdlAudio::callback(void* self, Uint8* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    auto* out = reinterpret_cast<int16_t*>(stream);
    // A frame holds one sample per channel: 2048 bytes of stereo 16-bit give 512 frames.
    size_t frames = static_cast<size_t>(bytes) / (sizeof(int16_t) * kAudioChannels);
    // Without a pull the buffer is filled with silence.
    if (audio->pull_)
        audio->pull_(out, frames);
    else
        SDL_memset(stream, 0, static_cast<size_t>(bytes));
}

} // namespace zelk::platform::sdl
