/*
 * Builds audio fixtures in memory for sound tests: WAV files written byte by byte, Ogg Vorbis
 * through libvorbisenc, FLAC through libFLAC with in-memory callbacks, and a one-track Standard
 * MIDI file. It also decodes Ogg to per-channel floats, makes sine and counting signals, and reads
 * back a 16-bit stereo capture for comparison or measuring with rms. Multi-byte WAV fields are
 * little-endian and MIDI ones big-endian.
 */
#include "support/sound_fixtures.h"

#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace zelk::test {
namespace {

// Little-endian writers: put16(b, 0x1234) appends 0x34 then 0x12.
void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(tag[i]));
}

// The RIFF size is 36 + payload: 4 for "WAVE", 24 for the fmt chunk with its header, and 8 for the
// data chunk header. For 16-bit stereo at 44100 Hz the block is 4 bytes and the byte rate 176400.
Bytes wavHeader(uint32_t payload, int channels, uint32_t rate, int bits, uint16_t tag) {
    Bytes b;
    putTag(b, "RIFF");
    put32(b, 36 + payload);
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, tag);
    put16(b, static_cast<uint16_t>(channels));
    put32(b, rate);
    put32(b, rate * static_cast<uint32_t>(channels * bits / 8));
    put16(b, static_cast<uint16_t>(channels * bits / 8));
    put16(b, static_cast<uint16_t>(bits));
    putTag(b, "data");
    put32(b, payload);
    return b;
}

} // namespace

Bytes makeWav(const std::vector<int16_t>& samples, int channels, uint32_t rate, uint16_t tag) {
    // The payload counts two bytes per sample, whatever the channel count.
    Bytes b = wavHeader(static_cast<uint32_t>(samples.size() * 2), channels, rate, 16, tag);
    for (int16_t s : samples)
        put16(b, static_cast<uint16_t>(s));
    return b;
}

Bytes makeWav8(const std::vector<uint8_t>& samples, int channels, uint32_t rate) {
    Bytes b = wavHeader(static_cast<uint32_t>(samples.size()), channels, rate, 8, 1);
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

Bytes encodeOgg(const std::vector<std::vector<float>>& channels, uint32_t rate, float quality) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    EXPECT_EQ(vorbis_encode_init_vbr(&vi, static_cast<long>(channels.size()),
                                     static_cast<long>(rate), quality),
              0);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    Bytes out;
    ogg_page og;
    auto emit = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, comment, code;
    // The three header packets are flushed into pages before any audio packet is added, so the
    // headers sit on pages of their own.
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    while (ogg_stream_flush(&os, &og))
        emit(og);

    // The frame count comes from channel 0, and every channel is copied with that length.
    const size_t frames = channels.empty() ? 0 : channels[0].size();
    size_t done = 0;
    bool ended = false;
    // Each pass feeds up to 1024 frames, or, once all are fed, a write of 0 that marks the end of
    // the stream; 2500 frames are fed as 1024, 1024, 452, then 0. The loop ends only after a page
    // carrying the end-of-stream flag has been emitted.
    while (!ended) {
        const size_t n = std::min<size_t>(1024, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t c = 0; c < channels.size(); ++c)
                std::memcpy(buffer[c], channels[c].data() + done, n * sizeof(float));
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        // Every finished block is analysed, and its packets are paged out as soon as they fill
        // pages.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &og)) {
                    emit(og);
                    if (ogg_page_eos(&og)) ended = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<std::vector<float>> decodeOggFloats(const Bytes& ogg) {
    struct Memory {
        const Bytes* bytes;
        size_t at = 0;
    } memory{&ogg};
    ov_callbacks callbacks{};
    // Reads from the byte vector at the cursor and returns whole elements; with no seek or tell
    // callback, libvorbisfile treats the stream as unseekable.
    callbacks.read_func = [](void* out, size_t size, size_t count, void* self) -> size_t {
        auto* m = static_cast<Memory*>(self);
        const size_t n = std::min(size * count, m->bytes->size() - m->at);
        std::memcpy(out, m->bytes->data() + m->at, n);
        m->at += n;
        return size ? n / size : 0;
    };
    OggVorbis_File vf;
    std::vector<std::vector<float>> out;
    if (ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks) != 0) {
        ADD_FAILURE() << "libvorbisfile cannot open the Ogg fixture";
        return out;
    }
    // ov_info with -1 gives the current bitstream's channel count, and each channel gets one
    // output vector.
    out.resize(static_cast<size_t>(ov_info(&vf, -1)->channels));
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        // OV_HOLE marks a gap in the data and is skipped; 0 means the end and a negative value an
        // error, and both end the loop.
        if (n == OV_HOLE) continue;
        if (n <= 0) break;
        for (size_t c = 0; c < out.size(); ++c)
            out[c].insert(out[c].end(), pcm[c], pcm[c] + n);
    }
    ov_clear(&vf);
    return out;
}

Bytes encodeFlac(const std::vector<int16_t>& samples, int channels, uint32_t rate) {
    // Sink grows as needed and writes at its cursor, so a seek back made by the encoder rewrites
    // earlier bytes in place instead of appending them.
    struct Sink {
        Bytes bytes;
        size_t at = 0;
    } sink;
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    FLAC__stream_encoder_set_channels(encoder, static_cast<unsigned>(channels));
    FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
    FLAC__stream_encoder_set_sample_rate(encoder, rate);
    auto write = [](const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes, uint32_t,
                    uint32_t, void* self) {
        auto* s = static_cast<Sink*>(self);
        if (s->bytes.size() < s->at + bytes) s->bytes.resize(s->at + bytes);
        std::memcpy(s->bytes.data() + s->at, buffer, bytes);
        s->at += bytes;
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    };
    auto seek = [](const FLAC__StreamEncoder*, FLAC__uint64 offset, void* self) {
        static_cast<Sink*>(self)->at = static_cast<size_t>(offset);
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    };
    auto tell = [](const FLAC__StreamEncoder*, FLAC__uint64* offset, void* self) {
        *offset = static_cast<Sink*>(self)->at;
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    };
    EXPECT_EQ(FLAC__stream_encoder_init_stream(encoder, write, seek, tell, nullptr, &sink),
              FLAC__STREAM_ENCODER_INIT_STATUS_OK);
    // libFLAC takes 32-bit samples; the frame count is samples per channel, so 200 samples in
    // stereo are 100 frames.
    std::vector<FLAC__int32> wide(samples.begin(), samples.end());
    EXPECT_TRUE(FLAC__stream_encoder_process_interleaved(
        encoder, wide.data(),
        static_cast<uint32_t>(samples.size() / static_cast<size_t>(channels))));
    FLAC__stream_encoder_finish(encoder);
    FLAC__stream_encoder_delete(encoder);
    return sink.bytes;
}

Bytes makeMidi(const std::vector<int>& notes, int ticks) {
    Bytes track;
    // Variable-length delta: 7 bits per byte, with the high bit set on all but the last byte, most
    // significant first; 480 becomes 0x83 0x60.
    auto delta = [&](uint32_t v) {
        uint8_t tmp[4];
        int n = 0;
        tmp[n++] = v & 0x7F;
        while (v >>= 7)
            tmp[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
        while (n--)
            track.push_back(tmp[n]);
    };
    delta(0);
    track.insert(track.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}); // 500000 us per quarter
    delta(0);
    track.insert(track.end(), {0xC0, 0x00}); // piano
    for (int note : notes) {
        delta(0);
        track.insert(track.end(), {0x90, static_cast<uint8_t>(note), 100});
        delta(static_cast<uint32_t>(ticks));
        track.insert(track.end(), {0x80, static_cast<uint8_t>(note), 0});
    }
    delta(0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    Bytes b;
    putTag(b, "MThd");
    // Header length 6, format 0, one track, and 0x01E0 = 480 ticks per quarter note.
    b.insert(b.end(), {0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0});
    putTag(b, "MTrk");
    const uint32_t len = static_cast<uint32_t>(track.size());
    // Track length, big-endian.
    b.insert(b.end(), {static_cast<uint8_t>(len >> 24), static_cast<uint8_t>(len >> 16),
                       static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len)});
    b.insert(b.end(), track.begin(), track.end());
    return b;
}

std::vector<float> sine(size_t frames, double frequency, double amplitude, uint32_t rate) {
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = static_cast<float>(amplitude *
                                    std::sin(2 * M_PI * frequency * static_cast<double>(i) / rate));
    return out;
}

std::vector<int16_t> countingFrames(size_t frames) {
    std::vector<int16_t> out(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        // Frame 70000 (0x11170) holds 0x1170 on the left and 1 on the right.
        out[2 * i] = static_cast<int16_t>(static_cast<uint16_t>(i & 0xFFFF));
        out[2 * i + 1] = static_cast<int16_t>(static_cast<uint16_t>(i >> 16));
    }
    return out;
}

std::vector<int16_t> readCapture(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    Bytes b{std::istreambuf_iterator<char>(in), {}};
    // A capture needs at least the 44-byte header of the plain layout, where the fmt chunk
    // directly follows WAVE.
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVEfmt ", 8) != 0) {
        ADD_FAILURE() << "no capture WAV at " << path;
        return {};
    }
    auto le16 = [&](size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); };
    auto le32 = [&](size_t at) { return static_cast<uint32_t>(le16(at) | le16(at + 2) << 16); };
    // Offsets: 20 format tag, 22 channels, 24 rate, 34 bits per sample, 40 data size, 4 RIFF size.
    // Both sizes must match the file length, so nothing may follow the data.
    EXPECT_EQ(le16(20), 1);
    EXPECT_EQ(le16(22), 2);
    EXPECT_EQ(le32(24), 44100u);
    EXPECT_EQ(le16(34), 16);
    EXPECT_EQ(le32(40), b.size() - 44);
    EXPECT_EQ(le32(4), b.size() - 8);
    // An odd trailing byte is dropped.
    std::vector<int16_t> out((b.size() - 44) / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(le16(44 + 2 * i));
    return out;
}

double rms(const std::vector<int16_t>& samples, size_t fromFrame, size_t toFrame) {
    // Frames are stereo, two samples each; toFrame is clamped to the frames present, and an empty
    // range gives 0. For example, frames [1, 3) average the squares of samples 2 to 5.
    toFrame = std::min(toFrame, samples.size() / 2);
    if (toFrame <= fromFrame) return 0;
    double sum = 0;
    for (size_t i = 2 * fromFrame; i < 2 * toFrame; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(2 * (toFrame - fromFrame)));
}

} // namespace zelk::test
