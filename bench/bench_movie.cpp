// Movie decoding: our decoder (FFmpeg decoding plus the conversion of every picture to
// the screen's 0x00RRGGBB pixels with swscale) beside FFmpeg's own decode-only loop of
// the same 640 x 480, 30 frames per second files, one decoding thread each.  The
// counter x_realtime says how many seconds of movie one second of work plays.
#include "movie/movie_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Length of each test file in seconds, used as the numerator of the x_realtime counter.
constexpr double kMovieSeconds = 6.0;

// Argument 0: flat test pictures; 1: the same with film grain.
std::string movieFile(const benchmark::State& state) {
    // Any nonzero first argument selects the film-grain file, so Arg(0) and Arg(1) run the same
    // code on the two kinds of picture.
    return std::string(ZELK_MOVIE_DIR) + (state.range(0) ? "/bench640_grain.mpg" : "/bench640.mpg");
}

void setRealTime(benchmark::State& state) {
    // kIsIterationInvariantRate multiplies the value by the iteration count and divides by the
    // elapsed time: for example, 10 iterations of 6 s of movie done in 2 s of work give 30.
    state.counters["x_realtime"] =
        benchmark::Counter(kMovieSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_movie_ffmpeg_decode_only(benchmark::State& state) {
    const std::string kMovie = movieFile(state);
    int64_t frames = 0;
    // Each iteration opens, probes, decodes and closes the file, so container parsing and codec
    // set-up are timed along with decoding.
    for (auto _ : state) {
        AVFormatContext* fmt = nullptr;
        if (avformat_open_input(&fmt, kMovie.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(fmt, nullptr) < 0) {
            state.SkipWithError("cannot open the movie");
            return;
        }
        const AVCodec* codec = nullptr;
        const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx, fmt->streams[index]->codecpar);
        // One decoding thread, matching limits.threads in the other benchmark, so the two compare
        // single-thread work.
        ctx->thread_count = 1;
        avcodec_open2(ctx, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        // Reset on every pass, so the counter reports the frames of one pass rather than a sum
        // over all iterations.
        frames = 0;
        while (av_read_frame(fmt, packet) >= 0) {
            // Packets of other streams are only released. After each accepted packet, frames are
            // drained in a loop because one packet can yield zero or several frames.
            if (packet->stream_index == index && avcodec_send_packet(ctx, packet) >= 0)
                while (avcodec_receive_frame(ctx, frame) == 0)
                    ++frames;
            av_packet_unref(packet);
        }
        // A null packet puts the decoder into draining mode and releases frames it still holds
        // back; without it the last frames would be neither returned nor counted.
        avcodec_send_packet(ctx, nullptr);
        while (avcodec_receive_frame(ctx, frame) == 0)
            ++frames;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&ctx);
        avformat_close_input(&fmt);
    }
    state.counters["frames"] = static_cast<double>(frames);
    setRealTime(state);
}
BENCHMARK(BM_movie_ffmpeg_decode_only)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_movie_decode_and_convert(benchmark::State& state) {
    const std::string kMovie = movieFile(state);
    int64_t frames = 0;
    for (auto _ : state) {
        zelk::movie::DecoderLimits limits;
        limits.threads = 1;
        zelk::movie::MovieDecoder decoder(limits);
        std::string error;
        if (!decoder.openFile(kMovie, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        // Output is requested at the movie's own width and height, so no size change is asked for
        // beyond the conversion to screen pixels.
        decoder.setOutputSize(decoder.info().width, decoder.info().height);
        zelk::movie::VideoPicture picture;
        zelk::movie::AudioChunk chunk;
        frames = 0;
        // next is called until it returns End; a call adds a frame only when picture holds pixels
        // afterwards.
        while (decoder.next(picture, chunk) != zelk::movie::MovieDecoder::Output::End)
            frames += picture.pixels.empty() ? 0 : 1;
        // Keeps the last picture's buffer observable so the decoding and conversion work cannot be
        // optimised away.
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    state.counters["frames"] = static_cast<double>(frames);
    setRealTime(state);
}
BENCHMARK(BM_movie_decode_and_convert)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
