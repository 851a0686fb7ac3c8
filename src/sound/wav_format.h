#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

namespace zelk::sound {

// The wave format record that follows a "fmt " tag (its first 16 bytes).
struct WaveFormat {
    uint16_t tag = 0; // 1 = PCM
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint32_t avgBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
};

// What a WAV file holds, found the way the sound channels look for it: the first "fmt "
// anywhere in the bytes, and the first "data" from the format record on.  Every offset
// and size here lies inside the bytes.
struct WavLayout {
    bool hasFormat = false;  // "fmt " found with a whole 16-byte record after it
    size_t formatOffset = 0; // first byte of the format record (tag + 8)
    WaveFormat format;
    bool hasData = false;      // "data" found with its size field inside the bytes
    size_t payloadOffset = 0;  // first sample byte (after the size field)
    uint32_t declaredSize = 0; // the size field as written
    uint32_t payloadSize = 0;  // the size field, cut to the bytes present
};

// Offset of the first occurrence of the 4-byte tag in bytes [from, size), if any.
std::optional<size_t> findTag(const uint8_t* bytes, size_t size, size_t from, const char* tag);

WavLayout parseWav(const uint8_t* bytes, size_t size);

// Playing time in milliseconds of a WAV file of `fileSize` bytes: the whole file's size
// over the average byte rate (unsigned 64-bit, kept to 32 bits); 0 when the rate is 0.
int32_t wavLengthMs(uint32_t fileSize, uint32_t avgBytesPerSecond);

inline uint16_t readLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t readLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace zelk::sound
