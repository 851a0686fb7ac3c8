#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zelk::movie {

// What an opened movie holds.  Times are microseconds from the start of the movie (the
// first video timestamp, else the container's start).
struct MovieInfo {
    bool hasVideo = false;
    bool hasAudio = false;
    int width = 0, height = 0; // native video size (0 without video)
    double frameRate = 0;      // video frames per second
    int64_t frameCount = 0;    // frames in the whole movie, from its duration (0: unknown)
};

// A video frame converted to the output size: 0x00RRGGBB pixels, top row first.
struct VideoPicture {
    int64_t index = 0;  // frame number (time x frame rate)
    int64_t timeUs = 0; // presentation time
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

// Decoded sound at 44100 Hz, stereo, 16 bits, starting at timeUs.
struct AudioChunk {
    int64_t timeUs = 0;
    std::vector<int16_t> samples; // interleaved
};

// Safety bounds for files we did not make ourselves.
struct DecoderLimits {
    int maxWidth = 8192, maxHeight = 8192; // larger video is not decoded
    int64_t maxPackets = 0; // packets read before the movie counts as ended (0: no bound)
    int threads = 0;        // decoding threads (0: FFmpeg's choice)
    int64_t probeBytes = 0; // bytes read to recognise the format (0: default)
    // Read the bytes as this container (FFmpeg's demuxer name: "mpeg", "avi", ...)
    // instead of recognising it by trying every format FFmpeg knows (empty).  A name
    // FFmpeg does not know opens nothing.
    std::string format;
};

// One movie file (or block of bytes) decoded with FFmpeg: its video converted by
// swscale to 0x00RRGGBB at the output size, its sound resampled by swresample to the
// mixer's 44100 Hz stereo 16 bits.  Used by one thread at a time.
//
// A range of frames can be chosen: decoding then seeks to the key frame at or before
// the first frame of the range and decodes forward to it, so the first picture that
// comes out is exactly that frame; the sound starts at the same time.  Output ends
// after the last frame of the range (its sound to the end of that frame).
class MovieDecoder {
  public:
    explicit MovieDecoder(DecoderLimits limits = {});
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // Opens a file by its host path, or a block of bytes (which must outlive the
    // decoder).  False, with a reason, when it holds no playable video or audio stream.
    // A decoder may open one movie after another (not while another thread may call
    // interrupt()): the movie open before is closed, but its sound resampler and its
    // picture scaler are kept (building a resampler for a rate costs more than opening
    // and decoding a short movie); the output size and the range start afresh.
    bool openFile(const std::string& path, std::string& error);
    bool openMemory(std::span<const uint8_t> bytes, std::string& error);
    const MovieInfo& info() const { return info_; }

    // The size pictures are converted to (1 to 8192 each; other sizes convert nothing).
    void setOutputSize(int width, int height);

    // Frames first to last (inclusive; last < 0: to the end).  Seeks when needed.
    void setRange(int64_t first, int64_t last);
    int64_t rangeStartUs() const;
    // The end of the range in time (INT64_MAX: the end of the movie).
    int64_t rangeEndUs() const;

    enum class Output { Video, Audio, End };
    // Decodes until a picture or some sound of the range is ready, or the range ends.
    Output next(VideoPicture& picture, AudioChunk& audio);

    // No further picture (sound) of the range will come.
    bool videoFinished() const;
    bool audioFinished() const;

    // Set from another thread to make a blocking read give up (the movie is stopped).
    void interrupt();

    // Closes the movie (the resampler and scaler are kept for the next one).
    void close();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    MovieInfo info_;
};

} // namespace zelk::movie
