#pragma once
#include <cstdint>

namespace zelk::sound {

// The format everything is mixed and streamed in: 44100 frames per second, two
// channels, signed 16-bit little-endian samples, left in the low half of each 4-byte
// frame.
inline constexpr uint32_t kOutputRate = 44100;
inline constexpr uint32_t kFrameBytes = 4;
inline constexpr uint32_t kOutputBytesPerSecond = kOutputRate * kFrameBytes; // 176400

// A streamed channel's ring: 16 segments of 32768 bytes (about 2.97 s), refilled every
// 100 ms a little ahead of the play cursor.
inline constexpr uint32_t kSegmentBytes = 0x8000;
inline constexpr int kSegmentCount = 16;
inline constexpr uint32_t kRingBytes = kSegmentBytes * kSegmentCount; // 0x80000
inline constexpr uint32_t kStreamPeriodMs = 100;

// The output frame that belongs to a clock time (milliseconds since the start of the
// run): frame n plays at n / 44.1 ms.
inline constexpr uint64_t frameAtMs(uint64_t ms) {
    return ms * kOutputRate / 1000;
}

} // namespace zelk::sound
