#pragma once
#include "platform/audio.h"
#include "resource/disc_sectors.h"
#include "sound/cd_tracks.h"
#include "sound/midi_renderer.h"
#include "sound/mixer.h"
#include "sound/mixer_settings.h"
#include "sound/sound_channel.h"
#include "sound/stream_runner.h"
#include "sound/wav_writer.h"
#include "vm/runtime.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zelk::sound {

// Options of the sound subsystem from the command line.
struct SoundOptions {
    // Write everything the player would hear to this WAV file (44100 Hz, stereo,
    // 16 bits); empty for none.
    std::string audioOut;
    // The sound font for MIDI music; empty: ZELK_SOUNDFONT, then the system's General
    // MIDI font.
    std::string soundFont;
    // Where the mixer's line volumes are remembered; empty: not remembered.
    std::filesystem::path mixerSettings = defaultMixerSettingsPath();
};

inline constexpr int kChannelSlots = 32;

// End-of-playback notifications of the MIDI and CD devices, with the codes of the
// system's multimedia notifications.
inline constexpr int32_t kNotifySuccessful = 1;
inline constexpr int32_t kNotifySuperseded = 2;
inline constexpr int32_t kNotifyAborted = 4;
inline constexpr int32_t kNotifyFailure = 8;

// Everything of the sound subsystem that lives for a run.
//
// Timing.  With a real-time device (SDL) the device's audio thread pulls the mix and
// each playing channel has a streaming thread of its own.  With any other device (the
// headless one, or any run under the virtual clock) the mix follows the clock on the
// main thread: output frame n belongs to clock time n / 44.1 ms after the start of the
// run, the streaming steps run at the 100 ms marks of the clock, and every sound
// command first brings the mix up to the current clock time, so a buffer starts
// playing at the clock time of the command that started it.  Such runs sound the same
// on every machine.
struct SoundState : SubsystemState {
    SoundState(Runtime& rt, SoundOptions options);
    ~SoundState() override;

    Runtime& rt;
    SoundOptions options;

    // The device: the platform's, or a headless one of our own.
    platform::HeadlessAudio headlessDevice;
    platform::AudioDevice* device = nullptr;
    bool realTime = false;
    int deviceState = 0; // 0 not tried, 1 open, -1 failed
    std::string deviceError;

    Mixer mixer;
    std::unique_ptr<StreamRunner> runner;
    ClockStreamRunner* clockRunner = nullptr; // the runner when the mix follows the clock

    // Script channels, the one-shot channel of waveplay, the sound of sndarray.
    std::array<std::unique_ptr<SoundChannel>, kChannelSlots> channels;
    std::unique_ptr<SoundChannel> oneShot;
    BufferHandle sampleBuffer;

    // MIDI music.
    int32_t musicRequest = 0; // 0 none, else the request's loop value + 1
    std::string musicPath;    // host path of the last requested file
    int32_t musicLoop = 0;    // loop value of the last request that reached the device
    int32_t midiDevice = 0;   // open device id, 0 when closed
    std::vector<uint8_t> musicBytes;
    std::shared_ptr<MidiRenderer> midi;
    bool soundFontMissingSaid = false;

    // CD audio.
    int32_t cdDevice = 0;
    int32_t cdTrack = 0, cdTrackCount = 0;
    int32_t cdLoopTrack = -1;
    CdTrackFiles cdFiles;
    std::shared_ptr<resource::DiscSectors> cdDisc; // the disc's audio when it has sectors
    std::shared_ptr<CdTrackSource> cdSource;

    int32_t nextDeviceId = 1;
    MixerLines lines;

    // Mixing at the clock's pace, and the capture.
    uint64_t runStartMs = 0;
    uint64_t framesMixed = 0;
    uint64_t nextMarkMs = kStreamPeriodMs; // from the start of the run
    bool pumping = false;
    WavWriter capture;
    std::mutex captureMutex; // real-time devices: frames the audio thread mixed
    std::vector<int16_t> captureQueue;
    std::vector<int16_t> mixScratch;

    StreamContext streamContext();
};

inline SoundState& soundState(Runtime& rt) {
    return static_cast<SoundState&>(*rt.sound);
}

// Creates the sound state over the platform's device, registers the sound commands
// and the sound steps of the main loop and of the shut-down.
void attachSound(Runtime& rt, SoundOptions options = {});

// --- Device -------------------------------------------------------------------------

// Starts the sound device when soundState is 0: 1 when it opened, -1 (with the error
// box) when it did not.
void initDirectSound(Runtime& rt);
// Box over the main window with an empty caption: text followed by the result name.
void reportSoundError(Runtime& rt, std::string_view text, uint32_t code);
// Opens the device for the mix if it is not open; false when there is none.
bool openSoundDevice(SoundState& s);
// Destroys the one-shot channel and the array sound, closes the device; soundState 0.
void shutdownSound(Runtime& rt);

// --- Clock ----------------------------------------------------------------------------

// Brings the mix up to the clock's current time (clock-paced runs), running the
// streaming steps and the end-of-playback notifications at every 100 ms mark passed.
void advanceSoundClock(Runtime& rt);
// Once per main-loop pass: the clock's mix, notifications and capture of real-time runs.
void soundTick(Runtime& rt);

// --- Channels ---------------------------------------------------------------------

std::unique_ptr<SoundChannel> createSoundChannel(Runtime& rt, std::string_view name, int32_t gain);
int32_t playSoundChannel(Runtime& rt, SoundChannel& channel, int32_t mode, uint32_t priority,
                         int32_t volume, int32_t pan);
void stopSoundChannel(Runtime& rt, SoundChannel& channel);
void destroySoundChannel(Runtime& rt, std::unique_ptr<SoundChannel>& channel);
int32_t soundRemainingMs(Runtime& rt, const SoundChannel* channel);
// Plays 16-bit mono samples at 22050 Hz once or looping (the sndarray sound).
void playSampleArray(Runtime& rt, const std::vector<int16_t>& samples, int32_t loop,
                     uint32_t priority, int32_t volume, int32_t pan);

// --- Music and CD -----------------------------------------------------------------------

void midiPlay(Runtime& rt, int32_t loop, std::string_view nameCp932);
void startMidi(Runtime& rt, const std::string& path, int32_t loop);
void closeMidi(Runtime& rt);
int32_t midiSwitch(Runtime& rt, int32_t value);
void cdPlay(Runtime& rt, int32_t loop, int32_t track);
void cdStop(Runtime& rt);
// Plays a track of the open CD device from its start to its end.
void cdPlayTrack(Runtime& rt, int32_t track);
void onMciNotify(Runtime& rt, int32_t code, int32_t device);
// mixvolume: the result (volume, -1 muted, -2 no such line).
int32_t mixerVolume(Runtime& rt, int32_t line, int32_t value);
// Sound font for MIDI: the option, ZELK_SOUNDFONT, then the system's GM fonts; empty
// when there is none.
std::string findSoundFont(const std::string& option);

void registerSoundCommands(CommandTable& commands);
// The sound step of the shut-down: closes MIDI and CD, destroys every script channel.
void releaseSoundChannels(Runtime& rt);

} // namespace zelk::sound
