// Sound: decoding Ogg Vorbis into ring segments (headers, priming, decoding and the
// float-to-16-bit conversion, as a channel streams) beside libvorbisfile's ov_read of
// the same file, and mixing 32 playing channels.  The counter "x_realtime" is seconds
// of sound per second of work.
#include "sound/mixer.h"
#include "sound/ogg_decoder.h"
#include "sound/output_format.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace zelk::sound;
using Bytes = std::vector<uint8_t>;

// Length of the generated signal; it also sizes the segment loop and the x_realtime counter.
constexpr int kSeconds = 10;

// Ten seconds of a music-like stereo signal (chords, a beat, some noise) at quality 0.5.
const Bytes& musicOgg() {
    static const Bytes ogg = [] {
        // 44100 frames per second; each frame is one left and one right sample.
        const size_t frames = 44100 * kSeconds;
        std::vector<float> left(frames), right(frames);
        std::mt19937 random(1);
        std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
        for (size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / 44100;
            // The three sines peak at 0.47 together. Adding the 0.3 beat and 0.05 of noise gives
            // at most 0.82, so samples stay inside -1..1.
            const double chord = 0.2 * std::sin(2 * M_PI * 220 * t) +
                                 0.15 * std::sin(2 * M_PI * 277.2 * t) +
                                 0.12 * std::sin(2 * M_PI * 329.6 * t);
            // A 60 Hz burst during the first 0.05 s of every half second; it is subtracted on the
            // right, so the two channels differ.
            const double beat = std::fmod(t, 0.5) < 0.05 ? 0.3 * std::sin(2 * M_PI * 60 * t) : 0.0;
            left[i] = static_cast<float>(chord + beat) + noise(random);
            right[i] = static_cast<float>(0.8 * chord - beat) + noise(random);
        }
        vorbis_info vi;
        vorbis_info_init(&vi);
        // Stereo at 44100 Hz with variable bit rate at quality 0.5.
        vorbis_encode_init_vbr(&vi, 2, 44100, 0.5f);
        vorbis_comment vc;
        vorbis_comment_init(&vc);
        vorbis_dsp_state vd;
        vorbis_analysis_init(&vd, &vi);
        vorbis_block vb;
        vorbis_block_init(&vd, &vb);
        ogg_stream_state os;
        ogg_stream_init(&os, 1);
        Bytes out;
        ogg_page og;
        auto emit = [&] {
            out.insert(out.end(), og.header, og.header + og.header_len);
            out.insert(out.end(), og.body, og.body + og.body_len);
        };
        ogg_packet h1, h2, h3;
        vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
        ogg_stream_packetin(&os, &h1);
        ogg_stream_packetin(&os, &h2);
        ogg_stream_packetin(&os, &h3);
        // Flushing after the three headers ends their pages, so the first audio packet starts a
        // fresh page, as Vorbis in Ogg expects.
        while (ogg_stream_flush(&os, &og))
            emit();
        size_t done = 0;
        bool end = false;
        while (!end) {
            // Input is fed in chunks of 4096 frames: 441000 frames make 107 full chunks and one of
            // 2728. After that n is 0, and vorbis_analysis_wrote(0) marks the end of input.
            const size_t n = std::min<size_t>(4096, frames - done);
            if (n == 0) {
                vorbis_analysis_wrote(&vd, 0);
            } else {
                float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
                std::memcpy(buffer[0], left.data() + done, n * sizeof(float));
                std::memcpy(buffer[1], right.data() + done, n * sizeof(float));
                vorbis_analysis_wrote(&vd, static_cast<int>(n));
                done += n;
            }
            while (vorbis_analysis_blockout(&vd, &vb) == 1) {
                vorbis_analysis(&vb, nullptr);
                vorbis_bitrate_addblock(&vb);
                ogg_packet p;
                while (vorbis_bitrate_flushpacket(&vd, &p)) {
                    ogg_stream_packetin(&os, &p);
                    while (ogg_stream_pageout(&os, &og)) {
                        emit();
                        // The loop ends only once a page carrying the end-of-stream flag has been
                        // emitted, so every page of the stream is in out.
                        end = end || ogg_page_eos(&og);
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
    }();
    return ogg;
}

// kIsRate divides the value by elapsed time: for example, 10 s of sound times 20 iterations done
// in 0.5 s gives 400.
void realTimeCounter(benchmark::State& state, double secondsPerIteration) {
    state.counters["x_realtime"] = benchmark::Counter(
        secondsPerIteration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_OggToSegments(benchmark::State& state) {
    const Bytes& ogg = musicOgg();
    std::vector<uint8_t> segment(kSegmentBytes);
    const SoundLog log = [](std::string_view, std::string_view) {};
    for (auto _ : state) {
        int32_t readPosition = 0;
        // The read position starts at zero with a fresh decoder on every pass, so header parsing
        // and priming are timed each time.
        const OggInput in{ogg.data(), static_cast<int32_t>(ogg.size()), &readPosition};
        OggDecoder decoder;
        decoder.readHeaders(in, log);
        decoder.startDecoder(in, log);
        // 10 s of 16-bit stereo is 44100 × 4 bytes per second, 1764000 bytes in all. That total is
        // divided by the segment size, plus one segment to cover any remainder.
        for (int s = 0; s < kSeconds * 44100 * 4 / static_cast<int>(kSegmentBytes) + 1; ++s) {
            decoder.fill(in, segment.data(), segment.size(), false, 1, log);
            benchmark::DoNotOptimize(segment.data());
        }
    }
    realTimeCounter(state, kSeconds);
}
BENCHMARK(BM_OggToSegments)->Unit(benchmark::kMillisecond);

// The reference: libvorbisfile decoding the same bytes to 16-bit stereo.
void BM_VorbisfileOvRead(benchmark::State& state) {
    const Bytes& ogg = musicOgg();
    struct Memory {
        const Bytes* bytes;
        size_t at;
    };
    // Value-initialising leaves the seek, close and tell callbacks null, so vorbisfile reads the
    // memory as a stream without seeking.
    ov_callbacks callbacks{};
    // Copies at most the bytes that remain and returns whole items. With size 1, count 4096 and
    // 100 bytes left it returns 100, and at the end it returns 0, which vorbisfile takes as end of
    // file.
    callbacks.read_func = [](void* out, size_t size, size_t count, void* self) -> size_t {
        auto* m = static_cast<Memory*>(self);
        const size_t n = std::min(size * count, m->bytes->size() - m->at);
        std::memcpy(out, m->bytes->data() + m->at, n);
        m->at += n;
        return size ? n / size : 0;
    };
    std::vector<char> pcm(kSegmentBytes);
    for (auto _ : state) {
        Memory memory{&ogg, 0};
        OggVorbis_File vf;
        ov_open_callbacks(&memory, &vf, nullptr, 0, callbacks);
        int section = 0;
        // Asks for little-endian, 2-byte, signed samples. The loop stops at 0 (end of file) or at
        // a negative error.
        while (ov_read(&vf, pcm.data(), static_cast<int>(pcm.size()), 0, 2, 1, &section) > 0)
            benchmark::DoNotOptimize(pcm.data());
        ov_clear(&vf);
    }
    realTimeCounter(state, kSeconds);
}
BENCHMARK(BM_VorbisfileOvRead)->Unit(benchmark::kMillisecond);

// 32 rings of the output format playing round, at volumes and pans of every kind
// (argument 1: all at full volume, the exact path).
void BM_Mix32Channels(benchmark::State& state) {
    Mixer mixer;
    std::mt19937 random(3);
    std::uniform_int_distribution<int> sample(-20000, 20000);
    std::vector<uint8_t> bytes(kRingBytes);
    std::vector<BufferHandle> rings(32);
    for (size_t c = 0; c < rings.size(); ++c) {
        for (size_t i = 0; i < bytes.size(); i += 2) {
            // Samples are divided by 32 to lie within ±625, so even 32 rings summed at full volume
            // reach at most 20000, below the 16-bit limit.
            const int16_t s = static_cast<int16_t>(sample(random) / 32);
            std::memcpy(&bytes[i], &s, 2);
        }
        mixer.createBuffer(PcmFormat{}, kRingBytes, MixerLine::Wave, rings[c]);
        mixer.write(rings[c], 0, bytes.data(), kRingBytes);
        if (state.range(0) == 0) {
            // Channel c gets volume -100·c (0 down to -3100) and pan 600·c - 9000 (-9000 up to
            // 9600).
            mixer.setVolume(rings[c], -static_cast<int32_t>(c) * 100);
            mixer.setPan(rings[c], static_cast<int32_t>(c) * 600 - 9000);
        }
        mixer.play(rings[c], true);
    }
    // Interleaved stereo, 2 × 44100 samples, so each mix call produces one second at 44100 Hz.
    std::vector<int16_t> out(2 * 44100);
    for (auto _ : state) {
        mixer.mix(out.data(), 44100);
        benchmark::DoNotOptimize(out.data());
    }
    // One second of output per iteration, matching the 44100 frames mixed.
    realTimeCounter(state, 1.0);
}
BENCHMARK(BM_Mix32Channels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
