/*
 * Resamples any FrameSource to 44100 Hz stereo 16-bit through libsamplerate's callback interface.
 * produce keeps the source in input_ for the length of the call. During that call,
 * src_callback_read calls pullInput, which fills inputChunk_ with up to 512 frames, and the
 * converted floats come back in outputChunk_. produce rounds, saturates and interleaves those
 * floats into the caller's buffer.
 */
#include "sound/rate_converter.h"

#include "sound/output_format.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace zelk::sound {

RateConverter::RateConverter(uint32_t inputRate, int channels)
    : channels_(channels), ratio_(static_cast<double>(kOutputRate) / inputRate) {
    int error = 0;
    // A zero rate, a channel count outside 1 to 2, or a ratio libsamplerate refuses leaves state_
    // null, so valid() is false and produce returns 0.
    if (inputRate == 0 || channels < 1 || channels > 2 || !src_is_valid_ratio(ratio_)) return;
    state_ = src_callback_new(&RateConverter::pullInput, SRC_SINC_FASTEST, channels, &error, this);
    inputChunk_.resize(kInputChunk * static_cast<size_t>(channels));
    outputChunk_.resize(kInputChunk * static_cast<size_t>(channels));
}

RateConverter::~RateConverter() {
    if (state_) src_delete(state_);
}

long RateConverter::pullInput(void* self, float** data) {
    auto* me = static_cast<RateConverter*>(self);
    *data = me->inputChunk_.data();
    // Returning 0 frames tells libsamplerate that the input has ended.
    if (!me->input_) return 0;
    return static_cast<long>(me->input_->readFrames(me->inputChunk_.data(), kInputChunk));
}

namespace {

int16_t toSample(float x) {
    const float scaled = x * 32768.0f;
    // Values at or below -32768 land here, and so does NaN; NaN fails scaled == scaled and gives
    // 0.
    if (!(scaled > -32768.0f)) return scaled == scaled ? -32768 : 0;
    if (scaled >= 32767.0f) return 32767;
    return static_cast<int16_t>(std::lrintf(scaled));
}

} // namespace

size_t RateConverter::produce(int16_t* out, size_t frames, FrameSource& input) {
    if (!state_) return 0;
    input_ = &input;
    size_t done = 0;
    while (done < frames) {
        const size_t want = std::min(frames - done, kInputChunk);
        const long got =
            src_callback_read(state_, ratio_, static_cast<long>(want), outputChunk_.data());
        if (got <= 0) break;
        for (long i = 0; i < got; ++i) {
            const float* f =
                outputChunk_.data() + static_cast<size_t>(i) * static_cast<size_t>(channels_);
            out[2 * (done + static_cast<size_t>(i))] = toSample(f[0]);
            // For mono, channels_ - 1 is 0, so the same sample goes to both sides.
            out[2 * (done + static_cast<size_t>(i)) + 1] = toSample(f[channels_ - 1]);
        }
        done += static_cast<size_t>(got);
    }
    input_ = nullptr;
    return done;
}

} // namespace zelk::sound
