/*
 * Decodes movies with FFmpeg for the codec module. DecoderState holds every FFmpeg context of one
 * open movie and does the work. FfmpegMovieDecoder is the MovieBackend face that forwards to it
 * and swaps in a fresh state on each close or open. A movie comes from a file, or from bytes in
 * memory through MemoryReader's callbacks; setRange then picks a span of frames and seeks to it.
 * Each call of next feeds packets to the decoders until it can hand out one scaled RGB32 picture
 * or one chunk of 44.1 kHz stereo 16-bit sound, or End when both streams are done or interrupt was
 * called.
 */
#include "codecs/module/codec_parts.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace zelk::movie {
namespace {

// Times inside the decoder are kept in microseconds, counted from the movie's origin.
constexpr AVRational kMicroseconds{1, 1000000};
// All sound comes out at this rate, in stereo, as 16-bit samples.
constexpr int kOutputRate = 44100;
// endUs takes this value when the range has no last frame.
constexpr int64_t kNoEnd = std::numeric_limits<int64_t>::max();

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// A block of bytes read through FFmpeg's I/O callbacks.
struct MemoryReader {
    const uint8_t* data = nullptr;
    int64_t size = 0;
    int64_t pos = 0;

    // Copies at most count bytes, e.g. 2 bytes when size is 10 and pos is 8. With nothing left, it
    // reports AVERROR_EOF.
    static int read(void* opaque, uint8_t* buf, int count) {
        auto* r = static_cast<MemoryReader*>(opaque);
        const int64_t n = std::min<int64_t>(count, r->size - r->pos);
        if (n <= 0) return AVERROR_EOF;
        std::memcpy(buf, r->data + r->pos, static_cast<size_t>(n));
        r->pos += n;
        return static_cast<int>(n);
    }
    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* r = static_cast<MemoryReader*>(opaque);
        int64_t base = 0;
        // AVSEEK_FORCE only asks for a seek at any cost, so it is masked off before the kind of
        // seek is looked at.
        switch (whence & ~AVSEEK_FORCE) {
        // AVSEEK_SIZE asks for the block's size without moving.
        case AVSEEK_SIZE:
            return r->size;
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = r->pos;
            break;
        case SEEK_END:
            base = r->size;
            break;
        default:
            return -1;
        }
        // Bounding the offset first keeps base + offset from overflowing, since base never exceeds
        // size.
        if (offset > r->size || offset < -r->size) return -1;
        const int64_t to = base + offset;
        // Positions from 0 up to size are allowed; size itself is the end.
        if (to < 0 || to > r->size) return -1;
        r->pos = to;
        return to;
    }
};

// All the FFmpeg state of one movie. The destructor frees it, and FfmpegMovieDecoder replaces it
// whole rather than resetting it.
struct DecoderState {
    DecoderLimits limits;
    // Set by interrupt, possibly from another thread; next and FFmpeg's interrupt callback both
    // read it.
    std::atomic<bool> interrupted{false};

    MemoryReader memory;
    AVIOContext* avio = nullptr;
    AVFormatContext* fmt = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;

    // Each index is -1 when the movie has no usable stream of that kind.
    int videoIndex = -1, audioIndex = -1;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    // The input the resampler was set up for, which tells whether the next frame's sound needs a
    // new setup.
    AVChannelLayout swrLayout{};
    int swrFormat = -1, swrRate = 0;

    // The start of the movie's timeline; streamUs subtracts it so that times begin near 0.
    int64_t originUs = 0;
    double frameRate = 0;
    int outWidth = 0, outHeight = 0;

    // The range and where decoding stands in it.
    int64_t firstFrame = 0, lastFrame = -1;
    // The range in microseconds; endUs lies one frame past lastFrame.
    int64_t startUs = 0, endUs = kNoEnd;
    bool readSomething = false; // a new range from frame 0 must seek back
    bool readEnded = false;     // the decoders were told the input ended
    bool videoDone = false, audioDone = false;
    bool landed = true;     // the first picture after a seek was checked
    bool restarted = false; // a seek that landed too late was redone from the start
    // Packets read since open, counted against limits.maxPackets.
    int64_t packets = 0;
    // The time of the last picture and the expected time of the next sound, used for frames that
    // lack a timestamp.
    int64_t lastVideoUs = 0, nextAudioUs = 0;
    bool sawPicture = false; // since the last seek

    // The custom I/O context and its buffer are freed last, after the format context that read
    // through it.
    ~DecoderState() {
        sws_freeContext(sws);
        swr_free(&swr);
        av_channel_layout_uninit(&swrLayout);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avformat_close_input(&fmt);
        if (avio) {
            av_freep(&avio->buffer);
            avio_context_free(&avio);
        }
    }

    // A nonzero return makes FFmpeg give up the blocking operation in progress.
    static int interruptCallback(void* opaque) {
        return static_cast<DecoderState*>(opaque)->interrupted.load(std::memory_order_relaxed) ? 1 : 0;
    }

    // Pictures larger than the limits are refused by the decoders themselves (a stream
    // may announce a small size and change it later): none of their memory is made.
    int64_t maxPixels() const {
        // Example: limits of 1920 by 1080 give 2073600; a limit of 0 or less counts as 1.
        return int64_t(std::max(limits.maxWidth, 1)) * std::max(limits.maxHeight, 1);
    }

    AVCodecContext* openCodec(int index) {
        AVStream* st = fmt->streams[index];
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        if (!codec) return nullptr;
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        if (!ctx) return nullptr;
        ctx->thread_count = limits.threads;
        ctx->max_pixels = maxPixels();
        if (avcodec_parameters_to_context(ctx, st->codecpar) < 0 ||
            avcodec_open2(ctx, codec, nullptr) < 0) {
            avcodec_free_context(&ctx);
            return nullptr;
        }
        // pkt_timebase lets the decoder read packet timestamps in the stream's time base.
        ctx->pkt_timebase = st->time_base;
        return ctx;
    }

    bool open(const char* url, std::string& error, MovieInfo& info) {
        fmt = avformat_alloc_context();
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (!fmt || !packet || !frame) {
            error = "out of memory";
            return false;
        }
        fmt->interrupt_callback.callback = interruptCallback;
        fmt->interrupt_callback.opaque = this;
        // A probeBytes of 0 or less keeps FFmpeg's own probing settings.
        if (limits.probeBytes > 0) {
            // Small probes: little is read and decoded to learn the streams (the fuzz
            // targets' setting: a few packets).
            fmt->probesize = std::max<int64_t>(limits.probeBytes, 32);
            fmt->max_analyze_duration = AV_TIME_BASE / 2;
            fmt->max_probe_packets = 4;
        }
        // No url means the bytes are in memory. They are read through MemoryReader with a
        // 4096-byte buffer, and the custom I/O flag marks pb as the caller's to free.
        if (!url) {
            auto* buffer = static_cast<uint8_t*>(av_malloc(4096));
            avio = buffer ? avio_alloc_context(buffer, 4096, 0, &memory, MemoryReader::read,
                                               nullptr, MemoryReader::seek)
                          : nullptr;
            if (!avio) {
                // Nothing owns the buffer yet, so it is freed here.
                av_free(buffer);
                error = "out of memory";
                return false;
            }
            fmt->pb = avio;
            fmt->flags |= AVFMT_FLAG_CUSTOM_IO;
        }
        const AVInputFormat* format = nullptr;
        if (!limits.format.empty()) {
            format = av_find_input_format(limits.format.c_str());
            if (!format) {
                error = "unknown container format " + limits.format;
                return false;
            }
        }
        // With custom I/O, the empty url is passed and FFmpeg reads through fmt->pb.
        int r = avformat_open_input(&fmt, url ? url : "", format, nullptr);
        if (r < 0) {
            error = errorText(r);
            return false; // avformat_open_input freed the context
        }
        // The decoders that look into the streams get the same bound on picture size.
        std::vector<AVDictionary*> streamOptions(fmt->nb_streams, nullptr);
        for (AVDictionary*& options : streamOptions)
            av_dict_set_int(&options, "max_pixels", maxPixels(), 0);
        // An empty vector passes null rather than the data of nothing.
        r = avformat_find_stream_info(fmt, streamOptions.empty() ? nullptr : streamOptions.data());
        for (AVDictionary*& options : streamOptions) av_dict_free(&options);
        if (r < 0) {
            error = errorText(r);
            return false;
        }
        videoIndex = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (videoIndex >= 0) {
            const AVStream* st = fmt->streams[videoIndex];
            const AVCodecParameters* par = st->codecpar;
            // Cover pictures, and streams with no size or a size beyond the limits, are not
            // decoded as video; such a movie may still play its sound.
            const bool usable = !(st->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
                                par->width > 0 && par->height > 0 &&
                                par->width <= limits.maxWidth && par->height <= limits.maxHeight;
            if (usable) video = openCodec(videoIndex);
            // A video stream that cannot be opened is treated as absent.
            if (!video) videoIndex = -1;
        }
        // The video stream is passed as the related one, so the chosen audio goes with it.
        audioIndex = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, videoIndex, nullptr, 0);
        if (audioIndex >= 0) {
            audio = openCodec(audioIndex);
            if (!audio) audioIndex = -1;
        }
        if (!video && !audio) {
            error = "no video or audio stream that can be decoded";
            return false;
        }
        // Every other stream is discarded, so the demuxer drops its packets.
        for (unsigned i = 0; i < fmt->nb_streams; ++i)
            if (static_cast<int>(i) != videoIndex && static_cast<int>(i) != audioIndex)
                fmt->streams[i]->discard = AVDISCARD_ALL;

        if (video) {
            const AVStream* st = fmt->streams[videoIndex];
            const AVRational rate = av_guess_frame_rate(fmt, const_cast<AVStream*>(st), nullptr);
            // A missing or absurd rate (below 1, above 1000, or NaN) falls back to 25 frames a
            // second.
            frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
            if (!(frameRate >= 1.0 && frameRate <= 1000.0)) frameRate = 25.0;
            // The video stream's own start sets the origin; the container's start is used only
            // when the stream has none.
            if (st->start_time != AV_NOPTS_VALUE)
                originUs = av_rescale_q(st->start_time, st->time_base, kMicroseconds);
            else if (fmt->start_time != AV_NOPTS_VALUE)
                originUs = fmt->start_time;
            info.hasVideo = true;
            info.width = video->width > 0 ? video->width : st->codecpar->width;
            info.height = video->height > 0 ? video->height : st->codecpar->height;
            info.frameRate = frameRate;
            // Estimates of the length differ (MPEG streams are measured by guesses):
            // the longer one counts.
            double seconds = 0;
            if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
                seconds = static_cast<double>(st->duration) * av_q2d(st->time_base);
            if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
                seconds = std::max(seconds, static_cast<double>(fmt->duration) / AV_TIME_BASE);
            // Example: 10.2 seconds at 25 frames a second gives 255 frames. A length of 1e7
            // seconds or more leaves frameCount as it was.
            if (seconds > 0 && seconds < 1e7) info.frameCount = std::llround(seconds * frameRate);
        } else if (fmt->start_time != AV_NOPTS_VALUE) {
            originUs = fmt->start_time;
        }
        info.hasAudio = audio != nullptr;
        return true;
    }

    int64_t streamUs(int64_t ts, const AVStream* st) const {
        // Example: with ticks of 1/90000 and the origin at 1 s, 180000 ticks give 2000000 -
        // 1000000 = 1000000 us.
        return av_rescale_q(ts, st->time_base, kMicroseconds) - originUs;
    }

    void flushDecoders() {
        // Flushing drops the frames the decoders still hold from the old position.
        if (video) avcodec_flush_buffers(video);
        if (audio) avcodec_flush_buffers(audio);
        // The resampler's buffered sound belongs to the old position: start it afresh.
        // swr_init on the same settings keeps its filter bank, which is the costly part
        // to build.
        if (swr && swr_init(swr) < 0) swr_free(&swr);
        // After the seek, both streams may produce again, and reading the input resumes.
        readEnded = videoDone = audioDone = false;
        sawPicture = false;
    }

    void seekToStart() {
        // Tries a timestamp seek to the movie's start, and a seek to byte 0 when the container
        // refuses.
        const int64_t start = fmt->start_time != AV_NOPTS_VALUE ? fmt->start_time : 0;
        if (avformat_seek_file(fmt, -1, std::numeric_limits<int64_t>::min(), start, start, 0) < 0)
            av_seek_frame(fmt, -1, 0, AVSEEK_FLAG_BYTE);
        flushDecoders();
    }

    // The key frame at or before `us` (the container's index or its own search).
    void seekTo(int64_t us) {
        int r;
        if (videoIndex >= 0) {
            const AVStream* st = fmt->streams[videoIndex];
            // Seeks on the video stream in its own ticks, so the frame found is a video key frame
            // at or before the target.
            r = av_seek_frame(fmt, videoIndex,
                              av_rescale_q(us + originUs, kMicroseconds, st->time_base),
                              AVSEEK_FLAG_BACKWARD);
        } else {
            // With stream -1, the timestamp is in AV_TIME_BASE units, which are microseconds.
            r = av_seek_frame(fmt, -1, us + originUs, AVSEEK_FLAG_BACKWARD);
        }
        if (r < 0) {
            // A failed seek falls back to the start. The range checks in convertVideo and
            // convertAudio then drop what lies before the range.
            seekToStart();
            return;
        }
        flushDecoders();
    }

    bool convertVideo(VideoPicture& picture) {
        // Containers leave timestamps out (MPEG program streams give them to some
        // frames only) or get them wrong: a picture without one, or with one that does
        // not come after the last, is the frame after the last.
        const auto frameUs = static_cast<int64_t>(std::llround(1e6 / frameRate));
        int64_t ts = frame->pts;
        // best_effort_timestamp is used only for the first picture after a seek; later pictures
        // without pts follow the last one.
        if (ts == AV_NOPTS_VALUE && !sawPicture) ts = frame->best_effort_timestamp;
        int64_t timeUs =
            ts != AV_NOPTS_VALUE ? streamUs(ts, fmt->streams[videoIndex]) : lastVideoUs + frameUs;
        if (sawPicture && timeUs <= lastVideoUs) timeUs = lastVideoUs + frameUs;
        sawPicture = true;
        lastVideoUs = timeUs;
        // Example: 1.0 s at 25 frames a second gives frame 25, and 0.98 s rounds to 25 as well.
        const int64_t index = std::llround(static_cast<double>(timeUs) * frameRate / 1e6);
        // landed is false only after setRange has sought to a later frame; the first picture
        // decoded shows whether the seek went too far.
        if (!landed) {
            landed = true;
            // The container's seek landed after the wanted frame: decode from the start.
            if (index > firstFrame && !restarted) {
                restarted = true;
                seekToStart();
                return false;
            }
        }
        // Frames before the range are decoded and then dropped.
        if (index < firstFrame) return false;
        if (lastFrame >= 0 && index > lastFrame) {
            // The first frame past the range ends the video.
            videoDone = true;
            return false;
        }
        picture.index = index;
        // The range's first frame is due at the range's start, whatever the rounding.
        picture.timeUs = index == firstFrame ? startUs : timeUs;
        // Width and height of 0 with no pixels mean a picture with its time but no image. This
        // happens when no output size is set or the frame is unusable.
        picture.width = picture.height = 0;
        if (outWidth <= 0 || outHeight <= 0 || frame->width <= 0 || frame->height <= 0 ||
            frame->width > limits.maxWidth || frame->height > limits.maxHeight) {
            picture.pixels.clear();
            return true;
        }
        // The cached context is kept when its settings match, so the scaler is rebuilt only when
        // the frame's or the output's shape or format changes.
        sws = sws_getCachedContext(sws, frame->width, frame->height,
                                   static_cast<AVPixelFormat>(frame->format), outWidth, outHeight,
                                   AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!sws) {
            picture.pixels.clear();
            return true;
        }
        // A picture handed back is filled again without clearing its pixels first.
        picture.pixels.resize(static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight));
        uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(picture.pixels.data()), nullptr, nullptr,
                           nullptr};
        // RGB32 takes 4 bytes a pixel, with the rows packed.
        int dstStride[4] = {outWidth * 4, 0, 0, 0};
        if (sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride) <= 0) {
            picture.pixels.clear();
            return true;
        }
        picture.width = outWidth;
        picture.height = outHeight;
        return true;
    }

    bool ensureResampler() {
        const int rate = frame->sample_rate;
        // Sound with an absurd rate or channel count is refused, so that frame is dropped.
        if (rate <= 0 || rate > 1000000 || frame->ch_layout.nb_channels <= 0 ||
            frame->ch_layout.nb_channels > 64)
            return false;
        // With the same format, rate and layout as before, the resampler is used as it is.
        if (swr && swrFormat == frame->format && swrRate == rate &&
            av_channel_layout_compare(&swrLayout, &frame->ch_layout) == 0)
            return true;
        // A resampler made before (for an earlier position or movie) is set up again
        // rather than made anew: when the rates stay the same it keeps its filter bank.
        av_channel_layout_uninit(&swrLayout);
        if (av_channel_layout_copy(&swrLayout, &frame->ch_layout) < 0) return false;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // The existing context in swr is handed to swr_alloc_set_opts2 to be set up again.
        if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kOutputRate, &frame->ch_layout,
                                static_cast<AVSampleFormat>(frame->format), rate, 0, nullptr) < 0 ||
            swr_init(swr) < 0) {
            swr_free(&swr);
            return false;
        }
        swrFormat = frame->format;
        swrRate = rate;
        return true;
    }

    bool convertAudio(AudioChunk& chunk) {
        const int64_t ts = frame->best_effort_timestamp;
        int64_t timeUs =
            ts != AV_NOPTS_VALUE ? streamUs(ts, fmt->streams[audioIndex]) : nextAudioUs;
        if (frame->nb_samples <= 0 || !ensureResampler()) return false;
        // Example: 1024 samples at 48000 Hz put the next chunk 21333 us later.
        nextAudioUs = timeUs + int64_t(frame->nb_samples) * 1000000 / swrRate;
        const int room = swr_get_out_samples(swr, frame->nb_samples);
        // More output than four seconds of sound in one call is refused.
        if (room <= 0 || room > 4 * kOutputRate) return false;
        // Each frame takes two samples: left and right.
        chunk.samples.resize(static_cast<size_t>(room) * 2);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(chunk.samples.data())};
        const int n = swr_convert(swr, out, room, const_cast<const uint8_t**>(frame->extended_data),
                                  frame->nb_samples);
        if (n <= 0) return false;
        chunk.samples.resize(static_cast<size_t>(n) * 2);
        // Only the range's part: cut what lies before its start and after its end.
        int64_t frames = n;
        if (timeUs < startUs) {
            const int64_t cut =
                std::min<int64_t>(frames, (startUs - timeUs) * kOutputRate / 1000000);
            chunk.samples.erase(chunk.samples.begin(), chunk.samples.begin() + 2 * cut);
            frames -= cut;
            timeUs = startUs;
            if (frames <= 0) return false;
        }
        if (endUs != kNoEnd) {
            if (timeUs >= endUs) {
                audioDone = true;
                return false;
            }
            // Example: 0.05 s left before endUs keeps 2205 frames.
            const int64_t keep = (endUs - timeUs) * kOutputRate / 1000000;
            if (keep < frames) chunk.samples.resize(static_cast<size_t>(keep) * 2);
            if (keep <= 0) return false;
        }
        chunk.timeUs = timeUs;
        return true;
    }

    // Takes one decoded frame from a decoder: 1 a frame, 0 it needs input, -1 it is done.
    int receive(AVCodecContext* ctx) {
        const int r = avcodec_receive_frame(ctx, frame);
        if (r == 0) return 1;
        // An EAGAIN after the end of input was signalled means the decoder has nothing more to
        // give.
        if (r == AVERROR(EAGAIN)) return readEnded ? -1 : 0;
        return -1;
    }

    MovieOutput next(VideoPicture& picture, AudioChunk& chunk) {
        // Loops until it has an output. It drains the video decoder first, then the audio decoder,
        // and reads a packet only when neither has a frame ready.
        for (;;) {
            if (interrupted.load(std::memory_order_relaxed)) return MovieOutput::End;
            if (video && !videoDone) {
                const int r = receive(video);
                if (r > 0) {
                    const bool shown = convertVideo(picture);
                    av_frame_unref(frame);
                    if (shown) return MovieOutput::Video;
                    continue;
                }
                if (r < 0) videoDone = true;
            }
            if (audio && !audioDone) {
                const int r = receive(audio);
                if (r > 0) {
                    const bool heard = convertAudio(chunk);
                    av_frame_unref(frame);
                    if (heard) return MovieOutput::Audio;
                    continue;
                }
                if (r < 0) audioDone = true;
            }
            if ((!video || videoDone) && (!audio || audioDone)) return MovieOutput::End;
            // Once the input has ended, nothing more is read; the loop keeps draining until both
            // decoders report done.
            if (readEnded) continue; // the decoders give out what they hold
            const bool budgetLeft = limits.maxPackets <= 0 || packets < limits.maxPackets;
            // Past the packet budget, the input is treated as ended.
            const int r = budgetLeft ? av_read_frame(fmt, packet) : AVERROR_EOF;
            // Set even on a failed read, so that setRange knows a later range from frame 0 must
            // seek back.
            readSomething = true;
            if (r < 0) {
                readEnded = true;
                // A null packet tells each decoder to give out the frames it still buffers.
                if (video) avcodec_send_packet(video, nullptr);
                if (audio) avcodec_send_packet(audio, nullptr);
                continue;
            }
            ++packets;
            // Packets of a finished stream are dropped.
            if (packet->stream_index == videoIndex && !videoDone)
                avcodec_send_packet(video, packet);
            else if (packet->stream_index == audioIndex && !audioDone)
                avcodec_send_packet(audio, packet);
            av_packet_unref(packet);
        }
    }
};

// The FFmpeg decoder behind movie::MovieDecoder.
class FfmpegMovieDecoder final : public codecs::MovieBackend {
  public:
    explicit FfmpegMovieDecoder(const DecoderLimits& limits);
    bool openFile(const std::string& path, std::string& error) override;
    bool openMemory(std::span<const uint8_t> bytes, std::string& error) override;
    const MovieInfo& info() const override { return info_; }
    void setOutputSize(int width, int height) override;
    void setRange(int64_t first, int64_t last) override;
    int64_t rangeStartUs() const override;
    int64_t rangeEndUs() const override;
    MovieOutput next(VideoPicture& picture, AudioChunk& audio) override;
    bool videoFinished() const override;
    bool audioFinished() const override;
    void interrupt() override;
    void close() override;

  private:
    // Never null: close swaps in a fresh state instead of resetting this one.
    std::unique_ptr<DecoderState> impl_ = std::make_unique<DecoderState>();
    MovieInfo info_;
};

FfmpegMovieDecoder::FfmpegMovieDecoder(const DecoderLimits& limits) {
    impl_->limits = limits;
    // FFmpeg's own notes about damaged streams would mix into the run's standard error
    // (whose lines the headless runs define); damage shows as a movie that ends.
    av_log_set_level(AV_LOG_QUIET);
}

void FfmpegMovieDecoder::close() {
    // The fresh state drops the movie but keeps the limits, the scaler and the resampler;
    // interrupted starts out false again.
    auto fresh = std::make_unique<DecoderState>();
    fresh->limits = impl_->limits;
    // The fresh state's swrFormat and swrRate are unset, so the next movie's first sound sets the
    // resampler up again through ensureResampler.
    fresh->swr = std::exchange(impl_->swr, nullptr);
    fresh->sws = std::exchange(impl_->sws, nullptr); // reused when the sizes match
    impl_ = std::move(fresh);
    info_ = {};
}

bool FfmpegMovieDecoder::openFile(const std::string& path, std::string& error) {
    // Any earlier movie is closed first, so one decoder can play many movies in turn.
    close();
    return impl_->open(path.c_str(), error, info_);
}

bool FfmpegMovieDecoder::openMemory(std::span<const uint8_t> bytes, std::string& error) {
    close();
    // Only the pointer is kept, so the caller's bytes must stay alive while the movie is open.
    impl_->memory = {bytes.data(), static_cast<int64_t>(bytes.size()), 0};
    return impl_->open(nullptr, error, info_);
}

void FfmpegMovieDecoder::setOutputSize(int width, int height) {
    // A size outside 1 to 8192 sets no output size, so pictures then come without pixels.
    const bool usable = width > 0 && height > 0 && width <= 8192 && height <= 8192;
    impl_->outWidth = usable ? width : 0;
    impl_->outHeight = usable ? height : 0;
}

void FfmpegMovieDecoder::setRange(int64_t first, int64_t last) {
    DecoderState& d = *impl_;
    // A negative first frame counts as 0; a negative last frame means the range runs to the end.
    first = std::max<int64_t>(first, 0);
    d.firstFrame = first;
    d.lastFrame = last;
    const double rate = d.frameRate > 0 ? d.frameRate : 0;
    // Example: at 25 frames a second, frames 50 to 99 give a startUs of 2000000 and an endUs of
    // 4000000.
    d.startUs =
        rate > 0 ? static_cast<int64_t>(std::llround(static_cast<double>(first) * 1e6 / rate)) : 0;
    d.endUs = last >= 0 && rate > 0
                  ? static_cast<int64_t>(std::llround(static_cast<double>(last + 1) * 1e6 / rate))
                  : kNoEnd;
    // The range starts fresh: no restart yet, and frames without a timestamp are placed from the
    // range's start.
    d.restarted = false;
    d.landed = true;
    d.lastVideoUs = d.nextAudioUs = d.startUs;
    // Before a movie is open, only the numbers are kept.
    if (!d.fmt) return;
    // A later start seeks to the key frame before it and leaves the seek to be checked by the
    // first picture.
    if (first > 0) {
        d.seekTo(d.startUs);
        d.landed = false;
    } else if (d.readSomething) {
        d.seekToStart();
    }
    d.readSomething = false;
}

int64_t FfmpegMovieDecoder::rangeStartUs() const {
    return impl_->startUs;
}
int64_t FfmpegMovieDecoder::rangeEndUs() const {
    return impl_->endUs;
}

MovieOutput FfmpegMovieDecoder::next(VideoPicture& picture, AudioChunk& audio) {
    // No movie is open, e.g. after a failed open, so there is nothing to give.
    if (!impl_->fmt) return MovieOutput::End;
    return impl_->next(picture, audio);
}

bool FfmpegMovieDecoder::videoFinished() const {
    // A movie without video counts as having finished its video, and likewise for audio below.
    return !impl_->video || impl_->videoDone;
}
bool FfmpegMovieDecoder::audioFinished() const {
    return !impl_->audio || impl_->audioDone;
}

void FfmpegMovieDecoder::interrupt() {
    // The flag is atomic because this may be called from another thread; close clears it by
    // swapping in a new state.
    impl_->interrupted = true;
}

} // namespace

std::unique_ptr<codecs::MovieBackend> newFfmpegMovieDecoder(const DecoderLimits& limits) {
    return std::make_unique<FfmpegMovieDecoder>(limits);
}

} // namespace zelk::movie
