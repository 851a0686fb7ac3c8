#pragma once
#include "codecs/movie_frames.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The interface between zelk and its codec module (zelk-codecs.so): FFmpeg for movies
// and FluidSynth for MIDI music, with the hundred-odd shared libraries they pull in,
// loaded only when a game first plays a movie or MIDI music (or `zelk --version`
// asks their versions), so that starting zelk does not wait for them.  Both sides are
// built from this tree with the same compiler in one build, so the interface may use
// C++ types; kCodecInterface changes whenever it does, and a module of another
// interface is refused.
namespace zelk::codecs {

inline constexpr int kCodecInterface = 2;
// The module's one exported function: extern "C" const CodecModule* zelk_codec_module().
inline constexpr const char* kCodecEntry = "zelk_codec_module";

// A movie decoder (see movie::MovieDecoder, which forwards to it).
class MovieBackend {
  public:
    virtual ~MovieBackend() = default;
    virtual bool openFile(const std::string& path, std::string& error) = 0;
    virtual bool openMemory(std::span<const uint8_t> bytes, std::string& error) = 0;
    virtual const movie::MovieInfo& info() const = 0;
    virtual void setOutputSize(int width, int height) = 0;
    virtual void setRange(int64_t first, int64_t last) = 0;
    virtual int64_t rangeStartUs() const = 0;
    virtual int64_t rangeEndUs() const = 0;
    virtual movie::MovieOutput next(movie::VideoPicture& picture, movie::AudioChunk& audio) = 0;
    virtual bool videoFinished() const = 0;
    virtual bool audioFinished() const = 0;
    virtual void interrupt() = 0;
    // Closes the movie; the sound resampler and picture scaler stay for the next one.
    virtual void close() = 0;
};

// A MIDI synthesizer with its file player (see sound::MidiRenderer, which forwards to
// it).  Thread-safe: the mixer renders while the script thread plays and stops.
class MidiSynth {
  public:
    virtual ~MidiSynth() = default;
    // Starts the synthesizer at `sampleRate` with the sound font.
    virtual bool open(const std::string& soundFont, int sampleRate, std::string& error) = 0;
    virtual bool play(const std::vector<uint8_t>& bytes, uint32_t startMs) = 0;
    virtual void stop() = 0;
    virtual bool finished() const = 0;
    // Interleaved stereo 16-bit samples.
    virtual void render(int16_t* out, size_t frames) = 0;
};

struct CodecModule {
    int interface;
    std::unique_ptr<MovieBackend> (*newMovieDecoder)(const movie::DecoderLimits& limits);
    std::unique_ptr<MidiSynth> (*newMidiSynth)();
    // For `zelk --version`: the lines of libavformat and libavcodec; FluidSynth's
    // description of itself at run time and the version built with.
    std::vector<std::string> (*movieLibraryVersions)();
    std::pair<std::string, std::string> (*midiLibraryVersion)();
};

// Ticks of a Standard MIDI file's time base that `ms` milliseconds from its start
// span, at the tempo `microsPerQuarter` (SMPTE time bases ignore the tempo).
inline int midiTicksForMs(const std::vector<uint8_t>& bytes, uint32_t ms, int microsPerQuarter) {
    if (bytes.size() < 14 || ms == 0) return 0;
    const int division = bytes[12] << 8 | bytes[13];
    if (division & 0x8000) {
        const int framesPerSecond = 256 - (division >> 8);
        const int ticksPerFrame = division & 0xFF;
        return static_cast<int>(static_cast<int64_t>(ms) * framesPerSecond * ticksPerFrame / 1000);
    }
    if (microsPerQuarter <= 0) microsPerQuarter = 500000;
    return static_cast<int>(static_cast<int64_t>(ms) * 1000 * division / microsPerQuarter);
}

} // namespace zelk::codecs
