/*
 * Writes stereo 16-bit PCM at the output rate to a file. open() writes a header with zero sizes,
 * append() streams little-endian frames and counts them, and close() seeks back to rewrite the
 * header with the counted size. Write errors are gathered in failed_ and reported by close(), not
 * by each call.
 */
#include "sound/wav_writer.h"

#include "sound/output_format.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace zelk::sound {
namespace {

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void header(uint8_t* h, uint64_t dataBytes) {
    // The data size is capped so 36 + data still fits the 32-bit RIFF size; longer recordings get
    // header sizes at that cap.
    const uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(dataBytes, 0xFFFFFFFFu - 36));
    std::memcpy(h, "RIFF", 4);
    // The RIFF size counts everything after its first 8 bytes: the 36 header bytes left plus the
    // data.
    put32(h + 4, 36 + data);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, 2);
    put32(h + 24, kOutputRate);
    put32(h + 28, kOutputBytesPerSecond);
    // Block align 4 = 2 channels × 2 bytes.
    put16(h + 32, 4);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data);
}

} // namespace

bool WavWriter::open(const std::string& path, std::string& error) {
    // Any file still open is finished first.
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = std::strerror(errno);
        return false;
    }
    frames_ = 0;
    failed_ = false;
    uint8_t h[44];
    header(h, 0);
    // A failed header write is kept for close() to report; open() still returns true because the
    // file exists.
    if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) failed_ = true;
    return true;
}

void WavWriter::append(const int16_t* frames, size_t count) {
    if (!file_ || count == 0) return;
    uint8_t buffer[4096];
    size_t done = 0;
    while (done < count) {
        // At most 1024 frames per pass, since 4096 bytes hold 1024 frames of 4 bytes.
        const size_t n = std::min<size_t>(count - done, sizeof buffer / 4);
        // Each sample is stored low byte first, whatever the host's byte order.
        for (size_t i = 0; i < 2 * n; ++i)
            put16(buffer + 2 * i, static_cast<uint16_t>(frames[2 * done + i]));
        if (std::fwrite(buffer, 4, n, file_) != n) failed_ = true;
        done += n;
    }
    // frames_ counts every frame passed in, even after a failed write, which failed_ has recorded.
    frames_ += count;
}

void WavWriter::appendSilence(uint64_t count) {
    if (!file_) return;
    // 2048 zeros are 1024 stereo frames, matching the step size below.
    static const int16_t zeros[2048] = {};
    while (count > 0) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count, 1024));
        append(zeros, n);
        count -= n;
    }
}

bool WavWriter::close() {
    if (!file_) return !failed_;
    uint8_t h[44];
    // Example: 44100 frames give 176400 data bytes and a RIFF size of 176436.
    header(h, frames_ * 4);
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, file_) != sizeof h)
        failed_ = true;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

} // namespace zelk::sound
