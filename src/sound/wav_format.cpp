/*
 * Locates a WAV file's format record and sample data by searching for their tags, not by walking
 * RIFF chunks. It also reads the record's little-endian fields and turns a file size into playing
 * time. parseWav fills a WavLayout as far as it gets, so callers check hasFormat and hasData
 * before using the rest.
 */
#include "sound/wav_format.h"

#include <algorithm>
#include <cstring>

namespace zelk::sound {

std::optional<size_t> findTag(const uint8_t* bytes, size_t size, size_t from, const char* tag) {
    // A tag starting after size - 4 cannot fit, and buffers under 4 bytes find nothing.
    if (size < 4 || from > size - 4) return std::nullopt;
    const uint8_t* end = bytes + size;
    const uint8_t* at = std::search(bytes + from, end, tag, tag + 4);
    if (at == end) return std::nullopt;
    return static_cast<size_t>(at - bytes);
}

WavLayout parseWav(const uint8_t* bytes, size_t size) {
    WavLayout out;
    auto fmt = findTag(bytes, size, 0, "fmt ");
    // The 8 bytes of tag and chunk size plus the 16-byte record must all lie inside the bytes.
    if (!fmt || size - *fmt < 8 + 16) return out;
    out.hasFormat = true;
    out.formatOffset = *fmt + 8;
    const uint8_t* f = bytes + out.formatOffset;
    out.format.tag = readLe16(f);
    out.format.channels = readLe16(f + 2);
    out.format.rate = readLe32(f + 4);
    out.format.avgBytesPerSecond = readLe32(f + 8);
    out.format.blockAlign = readLe16(f + 12);
    out.format.bits = readLe16(f + 14);

    // The search starts at the record, so a "data" before "fmt " is never found.
    auto data = findTag(bytes, size, out.formatOffset, "data");
    if (!data || size - *data < 8) return out;
    out.hasData = true;
    out.payloadOffset = *data + 8;
    out.declaredSize = readLe32(bytes + *data + 4);
    // Example: a declared 10000 with 6000 bytes after payloadOffset gives payloadSize 6000.
    out.payloadSize =
        static_cast<uint32_t>(std::min<uint64_t>(out.declaredSize, size - out.payloadOffset));
    return out;
}

int32_t wavLengthMs(uint32_t fileSize, uint32_t avgBytesPerSecond) {
    if (avgBytesPerSecond == 0) return 0;
    // Example: 176444 bytes at 176400 bytes per second give 176444000 / 176400 = 1000 ms.
    return static_cast<int32_t>(
        static_cast<uint32_t>(static_cast<uint64_t>(fileSize) * 1000u / avgBytesPerSecond));
}

} // namespace zelk::sound
