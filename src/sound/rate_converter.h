#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

typedef struct SRC_STATE_tag SRC_STATE;

namespace zelk::sound {

// Where a converter takes its input: up to `maxFrames` frames of interleaved floats
// (-1.0 to 1.0) written to `out`; 0 once the input has ended.
class FrameSource {
  public:
    virtual ~FrameSource() = default;
    virtual size_t readFrames(float* out, size_t maxFrames) = 0;
};

// Converts mono or stereo sound at any rate to the output format (44100 Hz, stereo,
// 16 bits) with libsamplerate's band-limited sinc interpolator (SRC_SINC_FASTEST: about
// 97 dB of signal-to-noise ratio and 80 % of the band kept, better than a linear or
// cubic resampler).  Mono is converted once and then played on both sides; results
// are rounded to the nearest 16-bit value and saturated.  The converter is pure
// floating-point C code without threads or run-time processor dispatch, so the same
// input pulled in the same pieces gives the same samples on every run.
class RateConverter {
  public:
    RateConverter(uint32_t inputRate, int channels);
    ~RateConverter();
    RateConverter(const RateConverter&) = delete;
    RateConverter& operator=(const RateConverter&) = delete;

    bool valid() const { return state_ != nullptr; }
    // Writes up to `frames` output frames to `out`; fewer only when the input has ended
    // and everything held back in the filter has come out.
    size_t produce(int16_t* out, size_t frames, FrameSource& input);

    static constexpr size_t kInputChunk = 512;

  private:
    static long pullInput(void* self, float** data);

    SRC_STATE* state_ = nullptr;
    int channels_;
    double ratio_;
    FrameSource* input_ = nullptr;
    std::vector<float> inputChunk_;
    std::vector<float> outputChunk_;
};

} // namespace zelk::sound
