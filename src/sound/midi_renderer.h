#pragma once
#include "sound/mixer.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_player_t fluid_player_t;

namespace zelk::sound {

// Standard MIDI files played by FluidSynth into the mix (our stand-in for the system's
// MIDI sequencer).  The player is timed by the samples rendered, so the music follows
// the mix exactly, whichever thread mixes.
class MidiRenderer final : public MixSource {
  public:
    MidiRenderer() = default;
    ~MidiRenderer() override;
    MidiRenderer(const MidiRenderer&) = delete;
    MidiRenderer& operator=(const MidiRenderer&) = delete;

    // Starts the synthesizer at 44100 Hz with the sound font (once; later calls answer
    // at once).  False with the reason when the font cannot be loaded.
    bool open(const std::string& soundFont, std::string& error);
    bool isOpen() const { return synth_ != nullptr; }

    // Plays a Standard MIDI file from `startMs` milliseconds after its beginning; false
    // when the bytes are not a MIDI file the player takes.
    bool play(const std::vector<uint8_t>& bytes, uint32_t startMs);
    // Stops the music and silences the synthesizer.
    void stop();
    // True once the music that play() started has reached its end.
    bool finished() const { return finished_.load(); }

    void render(int16_t* out, size_t frames) override;

    // Ticks of a MIDI file's time base that `ms` milliseconds from its start span, at
    // the tempo `microsPerQuarter` (SMPTE time bases ignore the tempo).
    static int ticksForMs(const std::vector<uint8_t>& bytes, uint32_t ms, int microsPerQuarter);

  private:
    void deletePlayer();

    std::mutex mutex_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
    std::atomic<bool> finished_{false};
    // The tempo at the beginning of the music, seen once it started.
    int startTempo_ = 500000;
    bool tempoSeen_ = false;
    std::vector<float> left_, right_;
};

} // namespace zelk::sound
