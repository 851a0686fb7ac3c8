/*
 * Decodes a CD track held in memory into interleaved 16-bit frames of one or two channels.
 * openTrack picks a decoder for the given format and opens it; a failed open yields nullptr with
 * the reason. The Ogg and FLAC decoders pull bytes through MemoryFile callbacks, while the WAV
 * decoder reads the payload that parseWav located. Every read() returns at most the frames asked
 * for, keeps only the first two channels of a wider source, and returns 0 once nothing more comes.
 */
#include "sound/track_decoder.h"

#include "sound/wav_format.h"

#include <FLAC/stream_decoder.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <deque>

namespace zelk::sound {
namespace {

// Bytes in memory with a read position, for the decoders' read callbacks.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    // position never exceeds bytes.size(), because read() caps n and seek() rejects targets past
    // the end, so bytes.size() - position cannot wrap.
    size_t position = 0;

    size_t read(void* out, size_t n) {
        // Example: with 10 bytes at position 8, a request for 5 copies 2.
        n = std::min(n, bytes.size() - position);
        if (n == 0) return 0;
        std::memcpy(out, bytes.data() + position, n);
        position += n;
        return n;
    }
    bool seek(int64_t offset, int whence) {
        // Any whence other than SEEK_SET or SEEK_CUR counts from the end, as SEEK_END does.
        int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<int64_t>(position)
                                            : static_cast<int64_t>(bytes.size());
        int64_t to = base + offset;
        // A seek to exactly the end succeeds; one before the start or past the end fails and
        // leaves position unchanged.
        if (to < 0 || to > static_cast<int64_t>(bytes.size())) return false;
        position = static_cast<size_t>(to);
        return true;
    }
};

// Ogg Vorbis through libvorbisfile's callback interface, with file_ as the data source and the
// first two channels kept.
class OggTrack final : public TrackDecoder {
  public:
    bool open(std::vector<uint8_t> bytes, std::string& error) {
        file_.bytes = std::move(bytes);
        ov_callbacks callbacks{};
        // vorbisfile asks for `count` items of `size` bytes; the reply is the number of whole
        // items copied.
        callbacks.read_func = [](void* out, size_t size, size_t count, void* self) -> size_t {
            if (size == 0) return 0;
            return static_cast<MemoryFile*>(self)->read(out, size * count) / size;
        };
        callbacks.seek_func = [](void* self, ogg_int64_t offset, int whence) -> int {
            return static_cast<MemoryFile*>(self)->seek(offset, whence) ? 0 : -1;
        };
        callbacks.tell_func = [](void* self) -> long {
            return static_cast<long>(static_cast<MemoryFile*>(self)->position);
        };
        if (ov_open_callbacks(&file_, &vf_, nullptr, 0, callbacks) != 0) {
            error = "not an Ogg Vorbis file";
            return false;
        }
        // Set as soon as the open succeeds, so a file with no usable stream is still cleared by
        // the destructor.
        opened_ = true;
        // -1 asks for the info of the current logical bitstream.
        vorbis_info* info = ov_info(&vf_, -1);
        if (!info || info->channels < 1 || info->rate < 1) {
            error = "no Vorbis stream";
            return false;
        }
        channels_ = info->channels;
        rate_ = static_cast<uint32_t>(info->rate);
        return true;
    }
    ~OggTrack() override {
        if (opened_) ov_clear(&vf_);
    }
    uint32_t rate() const override { return rate_; }
    int channels() const override { return std::min(channels_, 2); }
    size_t read(int16_t* out, size_t frames) override {
        size_t done = 0;
        // Scratch space for ov_read, which returns every channel of the file interleaved, not only
        // the two kept.
        std::vector<int16_t> all;
        while (done < frames) {
            // Room for the remaining frames at the file's full channel count. Example: 1000 frames
            // of a 6-channel file take 6000 samples.
            all.resize((frames - done) * static_cast<size_t>(channels_));
            int section = 0;
            // The arguments ask for little-endian (0), 16-bit (2), signed (1) samples, at most the
            // scratch buffer's size in bytes.
            const long bytes = ov_read(&vf_, reinterpret_cast<char*>(all.data()),
                                       static_cast<int>(all.size() * 2), 0, 2, 1, &section);
            // OV_HOLE reports a gap in the data; decoding just goes on past it.
            if (bytes == OV_HOLE) continue;
            // 0 is the end of the stream and a negative value an error; either one returns the
            // frames decoded so far.
            if (bytes <= 0) break;
            // A chained file can change its channel count between sections, so the section just
            // read sets the stride.
            vorbis_info* info = ov_info(&vf_, section);
            const int ch = info ? info->channels : channels_;
            // Bytes to frames. Example: 4096 bytes of stereo give 4096 / 2 / 2 = 1024 frames.
            const size_t got = static_cast<size_t>(bytes) / 2 / static_cast<size_t>(ch);
            for (size_t i = 0; i < got; ++i) {
                const int16_t* f = all.data() + i * static_cast<size_t>(ch);
                // The output stride is channels(). A mono section inside a stereo output is
                // written to both sides.
                out[(done + i) * static_cast<size_t>(channels())] = f[0];
                if (channels() == 2) out[(done + i) * 2 + 1] = ch > 1 ? f[1] : f[0];
            }
            done += got;
        }
        return done;
    }

  private:
    MemoryFile file_;
    OggVorbis_File vf_{};
    bool opened_ = false;
    int channels_ = 0;
    uint32_t rate_ = 0;
};

// FLAC through libFLAC's stream decoder, fed from file_. writeCb turns decoded blocks into 16-bit
// output samples queued in pending_, and read() drains them in whole frames.
class FlacTrack final : public TrackDecoder {
  public:
    bool open(std::vector<uint8_t> bytes, std::string& error) {
        file_.bytes = std::move(bytes);
        decoder_ = FLAC__stream_decoder_new();
        // The chain stops at the first failure. Reading the metadata runs metadataCb, so zero
        // channels or rate here means no STREAMINFO block was seen. `this` is handed to every
        // callback as client data.
        if (!decoder_ ||
            FLAC__stream_decoder_init_stream(decoder_, &readCb, &seekCb, &tellCb, &lengthCb, &eofCb,
                                             &writeCb, &metadataCb, &errorCb,
                                             this) != FLAC__STREAM_DECODER_INIT_STATUS_OK ||
            !FLAC__stream_decoder_process_until_end_of_metadata(decoder_) || channels_ == 0 ||
            rate_ == 0 || bits_ < 4 || bits_ > 32) {
            error = "not a FLAC file";
            return false;
        }
        return true;
    }
    ~FlacTrack() override {
        if (decoder_) FLAC__stream_decoder_delete(decoder_);
    }
    uint32_t rate() const override { return rate_; }
    int channels() const override { return std::min(channels_, 2); }
    size_t read(int16_t* out, size_t frames) override {
        const size_t per = static_cast<size_t>(channels());
        size_t done = 0;
        while (done < frames) {
            // With nothing queued, one more frame is decoded. Reading stops at end of stream or
            // when a decode call fails.
            if (pending_.empty()) {
                if (FLAC__stream_decoder_get_state(decoder_) ==
                        FLAC__STREAM_DECODER_END_OF_STREAM ||
                    !FLAC__stream_decoder_process_single(decoder_) || failed_)
                    break;
                // A call that yields no samples, such as one that consumed a metadata block, loops
                // round unless the stream has ended.
                if (pending_.empty() &&
                    FLAC__stream_decoder_get_state(decoder_) == FLAC__STREAM_DECODER_END_OF_STREAM)
                    break;
                continue;
            }
            // Only whole frames are copied. Example: 3000 asked, 1000 done and 4608 stereo samples
            // queued give min(2000, 2304) = 2000 frames.
            const size_t n = std::min(frames - done, pending_.size() / per);
            std::copy_n(pending_.begin(), n * per, out + done * per);
            pending_.erase(pending_.begin(),
                           pending_.begin() + static_cast<std::ptrdiff_t>(n * per));
            done += n;
        }
        return done;
    }

  private:
    static FLAC__StreamDecoderReadStatus readCb(const FLAC__StreamDecoder*, FLAC__byte out[],
                                                size_t* bytes, void* self) {
        // The decoder asks for up to *bytes, and the count actually copied is written back; none
        // left is reported as end of stream.
        auto* me = static_cast<FlacTrack*>(self);
        *bytes = me->file_.read(out, *bytes);
        return *bytes ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE
                      : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }
    static FLAC__StreamDecoderSeekStatus seekCb(const FLAC__StreamDecoder*, FLAC__uint64 offset,
                                                void* self) {
        return static_cast<FlacTrack*>(self)->file_.seek(static_cast<int64_t>(offset), SEEK_SET)
                   ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                   : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }
    static FLAC__StreamDecoderTellStatus tellCb(const FLAC__StreamDecoder*, FLAC__uint64* offset,
                                                void* self) {
        *offset = static_cast<FlacTrack*>(self)->file_.position;
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }
    static FLAC__StreamDecoderLengthStatus lengthCb(const FLAC__StreamDecoder*,
                                                    FLAC__uint64* length, void* self) {
        *length = static_cast<FlacTrack*>(self)->file_.bytes.size();
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }
    static FLAC__bool eofCb(const FLAC__StreamDecoder*, void* self) {
        auto* me = static_cast<FlacTrack*>(self);
        return me->file_.position >= me->file_.bytes.size();
    }
    // Called once per decoded frame, with one sample array per channel and blocksize samples in
    // each.
    static FLAC__StreamDecoderWriteStatus writeCb(const FLAC__StreamDecoder*,
                                                  const FLAC__Frame* frame,
                                                  const FLAC__int32* const buffer[], void* self) {
        auto* me = static_cast<FlacTrack*>(self);
        const unsigned bits = frame->header.bits_per_sample;
        const unsigned channels = frame->header.channels;
        // Aborting makes the decode call fail, which ends read() with what was already queued.
        if (bits < 4 || bits > 32 || channels == 0) return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        // Scales each sample to 16 bits by its depth. Example: 24-bit 1000000 shifted right 8 is
        // 3906; 8-bit 100 times 256 is 25600.
        auto to16 = [bits](FLAC__int32 v) {
            return static_cast<int16_t>(bits >= 16 ? v >> (bits - 16) : v * (1 << (16 - bits)));
        };
        for (unsigned i = 0; i < frame->header.blocksize; ++i) {
            me->pending_.push_back(to16(buffer[0][i]));
            // The frame header's channel count is checked, so a mono frame in stereo output is
            // written to both sides; channels past the second are dropped.
            if (me->channels() == 2) me->pending_.push_back(to16(buffer[channels > 1 ? 1 : 0][i]));
        }
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    static void metadataCb(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* meta,
                           void* self) {
        // Only STREAMINFO is read; it gives the rate, channel count and bit depth that open()
        // checks.
        if (meta->type != FLAC__METADATA_TYPE_STREAMINFO) return;
        auto* me = static_cast<FlacTrack*>(self);
        me->rate_ = meta->data.stream_info.sample_rate;
        me->channels_ = static_cast<int>(meta->data.stream_info.channels);
        me->bits_ = meta->data.stream_info.bits_per_sample;
    }
    static void errorCb(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    MemoryFile file_;
    FLAC__StreamDecoder* decoder_ = nullptr;
    std::deque<int16_t> pending_;
    uint32_t rate_ = 0;
    int channels_ = 0;
    unsigned bits_ = 0;
    bool failed_ = false;
};

// PCM WAV read straight from the payload that parseWav found: 8-bit samples are unsigned, 16-bit
// ones little-endian signed.
class WavTrack final : public TrackDecoder {
  public:
    bool open(std::vector<uint8_t> bytes, std::string& error) {
        bytes_ = std::move(bytes);
        layout_ = parseWav(bytes_.data(), bytes_.size());
        const WaveFormat& f = layout_.format;
        if (!layout_.hasFormat || !layout_.hasData || f.tag != 1 || f.channels < 1 ||
            (f.bits != 8 && f.bits != 16) || f.rate < 1) {
            error = "not a PCM WAV file of 8 or 16 bits";
            return false;
        }
        // Bytes per frame in the file. Example: 2 channels of 16 bits give 4; a 6-channel 16-bit
        // file gives 12, though only two channels are kept.
        frameBytes_ = static_cast<size_t>(f.channels) * (f.bits / 8u);
        return true;
    }
    uint32_t rate() const override { return layout_.format.rate; }
    int channels() const override { return std::min<int>(layout_.format.channels, 2); }
    size_t read(int16_t* out, size_t frames) override {
        // The payload is rounded down to whole frames. Example: 4099 bytes at 4 per frame give
        // 4096, so a partial last frame is never read.
        const size_t end = layout_.payloadSize / frameBytes_ * frameBytes_;
        size_t done = 0;
        const bool sixteen = layout_.format.bits == 16;
        while (done < frames && position_ + frameBytes_ <= end) {
            const uint8_t* p = bytes_.data() + layout_.payloadOffset + position_;
            // 8-bit samples are centred on 128: 128 becomes 0 and 255 becomes 127 × 256 = 32512.
            auto sample = [&](size_t c) {
                return sixteen ? static_cast<int16_t>(p[2 * c] | p[2 * c + 1] << 8)
                               : static_cast<int16_t>((p[c] - 128) * 256);
            };
            out[done * static_cast<size_t>(channels())] = sample(0);
            if (channels() == 2) out[done * 2 + 1] = sample(1);
            // position_ carries across calls, so each read() resumes where the last one stopped.
            position_ += frameBytes_;
            ++done;
        }
        return done;
    }

  private:
    std::vector<uint8_t> bytes_;
    WavLayout layout_;
    size_t frameBytes_ = 0;
    size_t position_ = 0;
};

template <class T>
std::unique_ptr<TrackDecoder> openAs(std::vector<uint8_t> bytes, std::string& error) {
    // A fresh decoder per call; on a failed open it is destroyed here, releasing whatever open()
    // had set up.
    auto track = std::make_unique<T>();
    if (!track->open(std::move(bytes), error)) return nullptr;
    return track;
}

} // namespace

std::unique_ptr<TrackDecoder> openTrack(std::vector<uint8_t> bytes, TrackFormat format,
                                        std::string& error) {
    switch (format) {
    case TrackFormat::Ogg:
        return openAs<OggTrack>(std::move(bytes), error);
    case TrackFormat::Flac:
        return openAs<FlacTrack>(std::move(bytes), error);
    case TrackFormat::Wav:
        return openAs<WavTrack>(std::move(bytes), error);
    }
    // Reached only for a value outside the three enumerators.
    return nullptr;
}

} // namespace zelk::sound
