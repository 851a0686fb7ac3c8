#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelk::sound {

// A CD track file decoded as it plays: Ogg Vorbis (libvorbisfile), FLAC (libFLAC) or
// PCM WAV, from its bytes in memory.
class TrackDecoder {
  public:
    virtual ~TrackDecoder() = default;
    virtual uint32_t rate() const = 0;
    // 1 or 2: files with more channels play their first two.
    virtual int channels() const = 0;
    // Up to `frames` frames of interleaved 16-bit samples; 0 at the end.
    virtual size_t read(int16_t* out, size_t frames) = 0;
};

enum class TrackFormat { Ogg, Flac, Wav };

// A decoder for the bytes, or nullptr with the reason in `error`.
std::unique_ptr<TrackDecoder> openTrack(std::vector<uint8_t> bytes, TrackFormat format,
                                        std::string& error);

} // namespace zelk::sound
