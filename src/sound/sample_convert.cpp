/*
 * Converts decoded float samples to signed 16-bit values and packs them into 4-byte little-endian
 * stereo frames. convertFrames chooses per block between two paths: unit gain uses unitGainBits, a
 * branch-free twin of convertSampleUnitGain, and any other gain goes through
 * convertSampleWithGain.
 */
#include "sound/sample_convert.h"

#include <bit>
#include <cmath>

namespace zelk::sound {

int16_t convertSampleUnitGain(float x) {
    const uint32_t bits = std::bit_cast<uint32_t>(x);
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF);
    int32_t magnitude;
    if (exponent < 127 - 15)
        magnitude = 0; // below 2^-15
    else if (exponent >= 127)
        magnitude = 32767; // 1.0 and more
    else
        magnitude = static_cast<int32_t>(((bits & 0x7FFFFFu) | 0x800000u) >> (135 - exponent));
    return static_cast<int16_t>((bits >> 31) ? -magnitude : magnitude);
}

int16_t convertSampleWithGain(float x, int32_t gain) {
    const double v = std::trunc(static_cast<double>(x) * 32767.0 * gain);
    // E.g. x = 0.25 with gain 2 gives 16383.5, truncated to 16383.
    if (v < -32728.0) return -32768;
    if (v > 32727.0) return 32767;
    if (!(v == v)) return 0; // NaN
    return static_cast<int16_t>(v);
}

namespace {

// Branch-free form of convertSampleUnitGain for whole blocks (the compiler turns the
// loop into vector code); same results.
inline int32_t unitGainBits(uint32_t bits) {
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF);
    const uint32_t mantissa = (bits & 0x7FFFFFu) | 0x800000u;
    int32_t shift = 135 - exponent;
    // Clamping the shift to 0..31 keeps every shift defined for any exponent; the selects below
    // override the out-of-range cases, so the results match the branched version.
    shift = shift < 0 ? 0 : (shift > 31 ? 31 : shift);
    int32_t magnitude = static_cast<int32_t>(mantissa >> shift);
    magnitude = exponent < 127 - 15 ? 0 : magnitude;
    magnitude = exponent >= 127 ? 32767 : magnitude;
    const int32_t sign = -static_cast<int32_t>(bits >> 31); // 0 or -1
    // With sign -1, (m ^ -1) + 1 is -m; with sign 0, m is unchanged.
    return (magnitude ^ sign) - sign;
}

// Low byte first, giving the little-endian samples of the output format.
inline void store16(uint8_t* out, int32_t v) {
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
}

} // namespace

void convertFrames(const float* const* pcm, int channels, size_t n, int32_t gain, uint8_t* out) {
    const float* left = pcm[0];
    // Any channel count other than 2 uses channel 0 for the right side too.
    const float* right = channels == 2 ? pcm[1] : pcm[0];
    if (gain == 1) {
        for (size_t i = 0; i < n; ++i) {
            store16(out + 4 * i, unitGainBits(std::bit_cast<uint32_t>(left[i])));
            store16(out + 4 * i + 2, unitGainBits(std::bit_cast<uint32_t>(right[i])));
        }
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        store16(out + 4 * i, convertSampleWithGain(left[i], gain));
        store16(out + 4 * i + 2, convertSampleWithGain(right[i], gain));
    }
}

} // namespace zelk::sound
