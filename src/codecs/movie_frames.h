#pragma once
#include <cstdint>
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

// What MovieDecoder::next produced.
enum class MovieOutput { Video, Audio, End };

} // namespace zelk::movie
