#include "sound/midi_renderer.h"

#include "sound/output_format.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>

namespace zelk::sound {

MidiRenderer::~MidiRenderer() {
    deletePlayer();
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
}

bool MidiRenderer::open(const std::string& soundFont, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (synth_) return true;
    // FluidSynth's messages would mix into our standard error lines.
    for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
        fluid_set_log_function(level, nullptr, nullptr);
    settings_ = new_fluid_settings();
    if (!settings_) {
        error = "cannot create the synthesizer settings";
        return false;
    }
    fluid_settings_setnum(settings_, "synth.sample-rate", kOutputRate);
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
    if (synth_) delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
    synth_ = nullptr;
    settings_ = nullptr;
    return false;
}

int MidiRenderer::ticksForMs(const std::vector<uint8_t>& bytes, uint32_t ms, int microsPerQuarter) {
    if (bytes.size() < 14 || ms == 0) return 0;
    const int division = bytes[12] << 8 | bytes[13];
    if (division & 0x8000) {
        const int framesPerSecond = 256 - (division >> 8);
        const int ticksPerFrame = division & 0xFF;
        return static_cast<int>(static_cast<int64_t>(ms) * framesPerSecond * ticksPerFrame / 1000);
    }
    if (microsPerQuarter <= 0) microsPerQuarter = 500000;
    return static_cast<int>(static_cast<int64_t>(ms) * 1000 * division / microsPerQuarter);
}

void MidiRenderer::deletePlayer() {
    if (!player_) return;
    fluid_player_stop(player_);
    delete_fluid_player(player_);
    player_ = nullptr;
}

bool MidiRenderer::play(const std::vector<uint8_t>& bytes, uint32_t startMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!synth_) return false;
    deletePlayer();
    fluid_synth_system_reset(synth_);
    finished_.store(false);
    player_ = new_fluid_player(synth_);
    if (!player_ || fluid_player_add_mem(player_, bytes.data(), bytes.size()) != FLUID_OK) {
        deletePlayer();
        return false;
    }
    const int ticks = ticksForMs(bytes, startMs, tempoSeen_ ? startTempo_ : 500000);
    if (ticks > 0) fluid_player_seek(player_, ticks);
    if (startMs == 0) tempoSeen_ = false;
    if (fluid_player_play(player_) != FLUID_OK) {
        deletePlayer();
        return false;
    }
    return true;
}

void MidiRenderer::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    deletePlayer();
    if (synth_) fluid_synth_system_reset(synth_);
    finished_.store(false);
}

void MidiRenderer::render(int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!synth_) {
        std::fill_n(out, 2 * frames, 0);
        return;
    }
    left_.resize(frames);
    right_.resize(frames);
    fluid_synth_write_float(synth_, static_cast<int>(frames), left_.data(), 0, 1, right_.data(), 0,
                            1);
    for (size_t i = 0; i < frames; ++i) {
        for (int side = 0; side < 2; ++side) {
            const float v = (side ? right_[i] : left_[i]) * 32768.0f;
            int16_t s;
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
        if (!tempoSeen_) {
            startTempo_ = fluid_player_get_midi_tempo(player_);
            tempoSeen_ = true;
        }
        // The music has ended with its last event (the player itself reports so only
        // after letting the sound die away for a while).
        const int total = fluid_player_get_total_ticks(player_);
        if (fluid_player_get_status(player_) == FLUID_PLAYER_DONE ||
            (total > 0 && fluid_player_get_current_tick(player_) >= total))
            finished_.store(true);
    }
}

} // namespace zelk::sound
