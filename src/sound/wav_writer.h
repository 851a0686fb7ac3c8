#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace zelk::sound {

// Writes 44100 Hz stereo 16-bit sound to a WAV file as it comes; the sizes in the
// header are filled in by close().
class WavWriter {
  public:
    WavWriter() = default;
    ~WavWriter() { close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return file_ != nullptr; }
    void append(const int16_t* frames, size_t count);
    void appendSilence(uint64_t count);
    uint64_t frames() const { return frames_; }
    // Fills in the header and closes; false when anything could not be written.
    bool close();

  private:
    std::FILE* file_ = nullptr;
    uint64_t frames_ = 0;
    bool failed_ = false;
};

} // namespace zelk::sound
