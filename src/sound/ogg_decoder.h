#pragma once
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace zelk::sound {

// Where decoding problems go: an error-log heading and text ("Sndskip" / "error1", ...).
using SoundLog = std::function<void(std::string_view heading, std::string_view text)>;

// The whole Ogg Vorbis file in memory and the position of the next byte to feed.
struct OggInput {
    const uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t* readPosition = nullptr;
};

// One Ogg Vorbis stream decoded from memory with libogg and libvorbis, fed in input
// blocks of 4096 bytes.  The decoder produces only what the segment being filled
// needs; the rest waits in the decoder for the next segment.
//
// Every loop here ends on any input: a missing page or header, or data that ends
// before the first audio packet, is logged and leaves the decoder silent instead of
// waiting for input that never comes.
class OggDecoder {
  public:
    static constexpr int32_t kInputBlock = 4096;

    OggDecoder() = default;
    ~OggDecoder() { clear(); }
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    // Starts the sync layer, reads the identification, comment and setup headers
    // (logging "Sndskip" / "error1" to "error6") and feeds one more input block.
    void readHeaders(const OggInput& in, const SoundLog& log);
    // Starts the Vorbis decoder and submits the first audio packet ("sndtop" /
    // "error7"; "error9" when the data ends before it).
    void startDecoder(const OggInput& in, const SoundLog& log);

    // Fills `bytes` (a multiple of 4) with 16-bit stereo frames at gain `gain`.  At the
    // end of the data: with `loop` the stream starts again from its first byte (headers
    // read again), else the rest is silence.  A stream that yields no sample between
    // two starts is silent from then on, so looping a broken file cannot spin.
    void fill(const OggInput& in, uint8_t* out, size_t bytes, bool loop, int32_t gain,
              const SoundLog& log);

    // Releases every library record (stream, block, DSP, comment, info, sync).
    void clear();

    // True when all three headers were accepted and the decoder runs.
    bool decoding() const { return dspReady_; }
    int channels() const { return headersOk_ ? info_.channels : 0; }
    int rate() const { return headersOk_ ? static_cast<int>(info_.rate) : 0; }

    // Playing time of the file: the granule position of the last page tag "OggS" whose
    // granule field lies inside the data, searched backwards from the end, in 1/44100 s
    // units; 0 when there is none or only the one at offset 0.
    static int32_t lengthMs(const uint8_t* data, int32_t size);

  private:
    bool feed(const OggInput& in);
    void restart(const OggInput& in, const SoundLog& log);

    ogg_sync_state sync_{};
    ogg_stream_state stream_{};
    ogg_page page_{};
    ogg_packet packet_{};
    vorbis_info info_{};
    vorbis_comment comment_{};
    vorbis_dsp_state dsp_{};
    vorbis_block block_{};

    bool syncReady_ = false;
    bool streamReady_ = false;
    bool infoReady_ = false;
    bool headersOk_ = false; // three headers accepted
    bool dspReady_ = false;  // DSP state and block initialised
    bool dead_ = false;      // a whole pass through the data gave no sample
    uint64_t samplesSinceStart_ = 0;
};

} // namespace zelk::sound
