/*
 * Plays one standard MIDI file at a time through FluidSynth and delivers it as interleaved 16-bit
 * stereo. open builds the settings and synthesizer and loads the sound font. play replaces any
 * current player, resets the synthesizer and seeks to a start time. render produces samples,
 * records the opening tempo and flags the end. One mutex serialises open, play, stop and render,
 * while finished reads an atomic flag without taking it.
 */
#include "codecs/module/codec_parts.h"

#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace zelk::sound {
namespace {

// Standard MIDI files played by FluidSynth.  The player is timed by the samples
// rendered, so the music follows the mix exactly, whichever thread mixes.
class FluidMidi final : public codecs::MidiSynth {
  public:
    FluidMidi() = default;
    ~FluidMidi() override;
    FluidMidi(const FluidMidi&) = delete;
    FluidMidi& operator=(const FluidMidi&) = delete;

    bool open(const std::string& soundFont, int sampleRate, std::string& error) override;
    bool play(const std::vector<uint8_t>& bytes, uint32_t startMs) override;
    void stop() override;
    bool finished() const override { return finished_.load(); }
    void render(int16_t* out, size_t frames) override;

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

FluidMidi::~FluidMidi() {
    deletePlayer();
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

bool FluidMidi::open(const std::string& soundFont, int sampleRate, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // After a successful open, later calls report success and ignore their sound font and rate.
    if (synth_) return true;
    // FluidSynth's messages would mix into our standard error lines.
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
        fluid_set_log_function(level, nullptr, nullptr);
    settings_ = new_fluid_settings();
    if (!settings_) {
        error = "cannot create the synthesizer settings";
        return false;
    }
    fluid_settings_setnum(settings_, "synth.sample-rate", sampleRate);
    // A single core means FluidSynth starts no extra rendering threads of its own.
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    fluid_settings_setstr(settings_, "player.timing-source", "sample");
    synth_ = new_fluid_synth(settings_);
    if (!synth_) {
        error = "cannot start the synthesizer";
    } else if (fluid_synth_sfload(synth_, soundFont.c_str(), 1) == FLUID_FAILED) {
        error = "cannot load the sound font " + soundFont;
    } else {
        return true;
    }
    // Both objects are freed and the pointers cleared, so a later open starts from nothing.
    if (synth_) delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
    synth_ = nullptr;
    settings_ = nullptr;
    return false;
}

// Callers hold mutex_, except the destructor.
void FluidMidi::deletePlayer() {
    if (!player_) return;
    fluid_player_stop(player_);
    delete_fluid_player(player_);
    player_ = nullptr;
}

bool FluidMidi::play(const std::vector<uint8_t>& bytes, uint32_t startMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!synth_) return false;
    deletePlayer();
    // Silences notes and controller state left over from the previous music.
    fluid_synth_system_reset(synth_);
    finished_.store(false);
    player_ = new_fluid_player(synth_);
    if (!player_ || fluid_player_add_mem(player_, bytes.data(), bytes.size()) != FLUID_OK) {
        deletePlayer();
        return false;
    }
    // Converting milliseconds to ticks needs a tempo: the one recorded at an earlier start of
    // playback, else 500000 microseconds per quarter note, the MIDI default.
    const int ticks = codecs::midiTicksForMs(bytes, startMs, tempoSeen_ ? startTempo_ : 500000);
    // Zero or negative ticks leave the player at the beginning.
    if (ticks > 0) fluid_player_seek(player_, ticks);
    // Playing from the start lets the next render record the opening tempo afresh. A resumed play
    // keeps the old value, since the tempo after a seek need not be the opening one.
    if (startMs == 0) tempoSeen_ = false;
    if (fluid_player_play(player_) != FLUID_OK) {
        deletePlayer();
        return false;
    }
    return true;
}

void FluidMidi::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    deletePlayer();
    if (synth_) fluid_synth_system_reset(synth_);
    // Cleared so a stopped piece does not read as having ended.
    finished_.store(false);
}

void FluidMidi::render(int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!synth_) {
        // Without a synthesizer the output is silence, two samples per frame.
        std::fill_n(out, 2 * frames, 0);
        return;
    }
    left_.resize(frames);
    right_.resize(frames);
    // Renders into two separate buffers (offset 0, step 1), which the loop below interleaves.
    fluid_synth_write_float(synth_, static_cast<int>(frames), left_.data(), 0, 1, right_.data(), 0,
                            1);
    for (size_t i = 0; i < frames; ++i) {
        for (int side = 0; side < 2; ++side) {
            const float v = (side ? right_[i] : left_[i]) * 32768.0f;
            int16_t s;
            // NaN fails both the first test and v == v, so it becomes 0. Full scale 1.0 scales to
            // 32768 and clips to 32767. -1.0 gives -32768.
            if (!(v > -32768.0f))
                s = v == v ? -32768 : 0;
            else if (v >= 32767.0f)
                s = 32767;
            else
                s = static_cast<int16_t>(std::lrintf(v));
            out[2 * i + static_cast<size_t>(side)] = s;
        }
    }
    if (player_) {
        // The tempo is taken at the first render after it was cleared, which is right after a play
        // from the start.
        if (!tempoSeen_) {
            startTempo_ = fluid_player_get_midi_tempo(player_);
            tempoSeen_ = true;
        }
        // The music has ended with its last event (the player itself reports so only
        // after letting the sound die away for a while).
        const int total = fluid_player_get_total_ticks(player_);
        // The total > 0 test keeps a player of unknown length from counting as ended.
        if (fluid_player_get_status(player_) == FLUID_PLAYER_DONE ||
            (total > 0 && fluid_player_get_current_tick(player_) >= total))
            finished_.store(true);
    }
}

} // namespace

std::unique_ptr<codecs::MidiSynth> newFluidMidi() {
    return std::make_unique<FluidMidi>();
}

// Pairs the linked library's version (empty if none is reported) with the version compiled
// against.
std::pair<std::string, std::string> fluidSynthVersion() {
    const char* linked = fluid_version_str();
    return {linked ? linked : "", FLUIDSYNTH_VERSION};
}

} // namespace zelk::sound
