#pragma once
#include <cstddef>
#include <cstdint>

namespace zelk::sound {

// Decoded Ogg samples (floats, nominally -1.0 to 1.0) to 16 bits.
//
// Gain 1: sign(x) * min(floor(|x| * 32768), 32767), worked out from the float's bits
// without floating-point arithmetic: magnitudes below 2^-15 give 0, magnitudes of 1.0
// and more (infinities and NaNs included) give 32767, everything between is the 24-bit
// mantissa with its hidden bit shifted right by 135 minus the biased exponent.  So -1.0
// becomes -32767.
int16_t convertSampleUnitGain(float x);
// Any other gain g: v = x * 32767.0 * g truncated toward zero; v below -32728 becomes
// -32768, v above 32727 becomes 32767 (NaN becomes 0).
int16_t convertSampleWithGain(float x, int32_t gain);

// Writes n output frames (4 bytes each: left in the low half) from the decoder's
// per-channel arrays.  Two channels go to left and right; any other count plays
// channel 0 on both sides.
void convertFrames(const float* const* pcm, int channels, size_t n, int32_t gain, uint8_t* out);

} // namespace zelk::sound
