#pragma once
#include "sound/rate_converter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zelk::sound {

// Result codes of buffer operations, with the sound device's numbering (their names
// are in sound_errors.h).
inline constexpr uint32_t kResultOk = 0;
inline constexpr uint32_t kResultInvalidParam = 0x80070057;
inline constexpr uint32_t kResultOutOfMemory = 0x8007000E;
inline constexpr uint32_t kResultBadFormat = 0x88780064;
inline constexpr uint32_t kResultNoDriver = 0x88780078;

// The sample format of a buffer: PCM, 1 or 2 channels, 8-bit (unsigned) or 16-bit
// (signed) samples, 100 to 200000 frames per second.
struct PcmFormat {
    uint32_t rate = 44100;
    uint16_t channels = 2;
    uint16_t bits = 16;
    uint32_t frameBytes() const { return channels * (bits / 8u); }
    bool isOutputFormat() const { return rate == 44100 && channels == 2 && bits == 16; }
    bool supported() const {
        return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= 100 &&
               rate <= 200000;
    }
};

// The mixer's volume lines, in the units of a system mixer (0 to 65535, linear, with a
// mute switch): master scales the whole mix, the others the sources attached to them.
enum class MixerLine : int { Master = 0, Wave = 1, Synth = 2, Cd = 3 };
inline constexpr int kMixerLineCount = 4;

// Something that produces sound in the output format besides the buffers: the MIDI
// synthesizer, CD tracks, a movie's sound track.
//
// render() is called on the thread that mixes (the device's audio thread, or the main
// thread when the mix follows the clock) with the mixer's lock held; it writes exactly
// `frames` frames of 44100 Hz stereo 16-bit samples (silence once it has nothing more).
// A source synchronises its own control calls with render() itself, and never calls
// the mixer from render().
class MixSource {
  public:
    virtual ~MixSource() = default;
    virtual void render(int16_t* out, size_t frames) = 0;
};

class SoundBuffer;
using BufferHandle = std::shared_ptr<SoundBuffer>;

// Our stand-in for the sound device's mixer.  Buffers work like the device's secondary
// buffers: a block of bytes in a PCM format with a play cursor that the mix advances,
// played once or round and round, with a volume and a pan.  Sources are added beside
// them.  mix() sums everything that plays at 44100 Hz, stereo, 16 bits, saturating.
//
// Volumes and pans are in the device's units.  Volume is the attenuation in hundredths
// of a decibel, -10000 (silent) to 0 (gain = 10^(volume / 2000)); pan runs from -10000
// (left) to 10000 (right) and attenuates the opposite side the same way.  A side whose
// attenuation reaches -10000 is silent.  The line volumes scale linearly on top (65535 =
// 1).  Gains are applied as 16.16 fixed-point factors, so a buffer at volume 0 and pan
// 0 with the lines at full volume passes its samples through bit for bit.
//
// Buffers in other formats are converted as they play: 44100 Hz mono or 8-bit sound
// frame by frame (exact: mono on both sides, 8-bit samples shifted to 16 bits), other
// rates through RateConverter.
//
// Every member function may be called from any thread; one lock guards the state.
class Mixer {
  public:
    Mixer();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // A new stopped buffer of `bytes` zero bytes (rounded down to whole frames), or an
    // error code (bad format, no size).
    uint32_t createBuffer(const PcmFormat& format, uint32_t bytes, MixerLine line,
                          BufferHandle& out);
    // Removes the buffer from the mix; the handle becomes empty.
    void release(BufferHandle& buffer);

    // Copies bytes into the buffer at `offset` (clipped to its size).
    void write(const BufferHandle& buffer, uint32_t offset, const uint8_t* bytes, uint32_t count);
    // Starts playing from the play cursor; `looping` wraps at the end instead of stopping.
    void play(const BufferHandle& buffer, bool looping);
    // Stops; the play cursor stays where it is.
    void stop(const BufferHandle& buffer);
    bool playing(const BufferHandle& buffer);
    // Byte offset of the next frame the mix takes.
    uint32_t playCursor(const BufferHandle& buffer);
    // False (and nothing changed) for values outside -10000 to 0 and -10000 to 10000.
    bool setVolume(const BufferHandle& buffer, int32_t volume);
    bool setPan(const BufferHandle& buffer, int32_t pan);

    void addSource(std::shared_ptr<MixSource> source, MixerLine line, int32_t volume = 0);
    void removeSource(const std::shared_ptr<MixSource>& source);
    bool setSourceVolume(const std::shared_ptr<MixSource>& source, int32_t volume);

    // A line's volume (0 to 65535) and mute switch.
    void setLine(MixerLine line, uint16_t volume, bool muted);

    // True when nothing plays: no playing buffer and no source.
    bool idle();

    // Mixes the next `frames` frames into `out` (interleaved stereo) and advances every
    // playing buffer and source by as much.
    void mix(int16_t* out, size_t frames);

    // The factor a side gets at a volume and pan (16.16 fixed point), before the lines.
    static int32_t sideGain(int32_t volume, int32_t pan, bool right, double lineFactor = 1.0);

    static constexpr size_t kChunkFrames = 1024;

  private:
    struct Source;
    void updateGains();
    void mixBuffer(SoundBuffer& buffer, size_t frames);
    double lineFactor(MixerLine line) const;

    std::mutex mutex_;
    std::vector<BufferHandle> buffers_;
    std::vector<Source> sources_;
    std::array<uint16_t, kMixerLineCount> lineVolume_;
    std::array<bool, kMixerLineCount> lineMuted_{};
    std::vector<int32_t> sum_;
    std::vector<int16_t> scratch_;
};

} // namespace zelk::sound
