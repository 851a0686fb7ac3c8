#pragma once
#include "codecs/codec_module.h"
#include "sound/mixer.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zelk::sound {

// Standard MIDI files played by FluidSynth into the mix (our stand-in for the system's
// MIDI sequencer).  The synthesizer lives in the codec module, loaded when the first
// music opens it (codecs/codec_loader.h).  The player is timed by the samples rendered,
// so the music follows the mix exactly, whichever thread mixes.
class MidiRenderer final : public MixSource {
  public:
    MidiRenderer() = default;
    ~MidiRenderer() override;
    MidiRenderer(const MidiRenderer&) = delete;
    MidiRenderer& operator=(const MidiRenderer&) = delete;

    // Starts the synthesizer at 44100 Hz with the sound font (once; later calls answer
    // at once).  False with the reason when the font cannot be loaded (or the codec
    // module not).
    bool open(const std::string& soundFont, std::string& error);
    bool isOpen() const;

    // Plays a Standard MIDI file from `startMs` milliseconds after its beginning; false
    // when the bytes are not a MIDI file the player takes.
    bool play(const std::vector<uint8_t>& bytes, uint32_t startMs);
    // Stops the music and silences the synthesizer.
    void stop();
    // True once the music that play() started has reached its end.
    bool finished() const;

    void render(int16_t* out, size_t frames) override;

    // Ticks of a MIDI file's time base that `ms` milliseconds from its start span, at
    // the tempo `microsPerQuarter` (SMPTE time bases ignore the tempo).
    static int ticksForMs(const std::vector<uint8_t>& bytes, uint32_t ms, int microsPerQuarter) {
        return codecs::midiTicksForMs(bytes, ms, microsPerQuarter);
    }

  private:
    // Set once by open() (under the lock), then only used.
    mutable std::mutex mutex_;
    std::unique_ptr<codecs::MidiSynth> synth_;
};

} // namespace zelk::sound
