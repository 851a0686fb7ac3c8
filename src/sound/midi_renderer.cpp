/*
 * Wraps the codec module's MIDI synthesizer as a mix source; every call takes mutex_, so control
 * calls never overlap render() on the mixing thread.
 */
#include "sound/midi_renderer.h"

#include "codecs/codec_loader.h"
#include "sound/output_format.h"

#include <algorithm>

namespace zelk::sound {

MidiRenderer::~MidiRenderer() = default;

bool MidiRenderer::open(const std::string& soundFont, std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (synth_) return true;
    std::string why;
    const codecs::CodecModule* module = codecs::codecModule(&why);
    if (!module) {
        error = "MIDI music cannot be played: " + why;
        return false;
    }
    std::unique_ptr<codecs::MidiSynth> synth = module->newMidiSynth();
    // synth_ is set only on success, so a failed open leaves the renderer closed and a later call
    // tries again.
    if (!synth->open(soundFont, kOutputRate, error)) return false;
    synth_ = std::move(synth);
    return true;
}

bool MidiRenderer::isOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return synth_ != nullptr;
}

bool MidiRenderer::play(const std::vector<uint8_t>& bytes, uint32_t startMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Without an open synthesizer play() fails and finished() stays false.
    return synth_ && synth_->play(bytes, startMs);
}

void MidiRenderer::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (synth_) synth_->stop();
}

bool MidiRenderer::finished() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return synth_ && synth_->finished();
}

void MidiRenderer::render(int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Before open() succeeds the source renders silence, so it can be added to the mix early.
    if (synth_)
        synth_->render(out, frames);
    else
        std::fill_n(out, 2 * frames, 0);
}

} // namespace zelk::sound
