#pragma once
#include "codecs/codec_module.h"
#include "codecs/movie_frames.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace zelk::movie {

// One movie file (or block of bytes) decoded with FFmpeg (in the codec module, loaded
// when the first decoder is made; see codecs/codec_loader.h): its video converted by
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
    const MovieInfo& info() const;

    // The size pictures are converted to (1 to 8192 each; other sizes convert nothing).
    void setOutputSize(int width, int height);

    // Frames first to last (inclusive; last < 0: to the end).  Seeks when needed.
    void setRange(int64_t first, int64_t last);
    int64_t rangeStartUs() const;
    // The end of the range in time (INT64_MAX: the end of the movie).
    int64_t rangeEndUs() const;

    using Output = MovieOutput;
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
    // nullptr when the codec module cannot be loaded (every open then fails, saying why).
    std::unique_ptr<codecs::MovieBackend> backend_;
    std::string unavailable_;
    MovieInfo none_;
};

} // namespace zelk::movie
