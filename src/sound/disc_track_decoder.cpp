/*
 * Streams a disc's raw audio sectors as 16-bit stereo frames, refilling a buffer of up to 25
 * sectors whenever read() has used it up.
 */
#include "sound/disc_track_decoder.h"

#include <algorithm>
#include <cstring>

namespace zelk::sound {

// An end before the start is raised to the start, giving an empty track.
DiscTrackDecoder::DiscTrackDecoder(std::shared_ptr<resource::DiscSectors> disc, int32_t start,
                                   int32_t end)
    : disc_(std::move(disc)), next_(start), end_(std::max(start, end)),
      buffer_(kChunkSectors * resource::kFramesPerSector * 2) {}

bool DiscTrackDecoder::fill() {
    if (next_ >= end_) return false;
    const uint32_t count = static_cast<uint32_t>(std::min<int64_t>(end_ - next_, kChunkSectors));
    if (!disc_->readAudio(next_, count, buffer_.data())) {
        // A failed read ends the track: next_ jumps to end_, so no later call reads again.
        next_ = end_;
        return false;
    }
    next_ += static_cast<int32_t>(count);
    bufferFrames_ = count * resource::kFramesPerSector;
    position_ = 0;
    return true;
}

size_t DiscTrackDecoder::read(int16_t* out, size_t frames) {
    size_t done = 0;
    while (done < frames) {
        // Both counters start at 0, so the first call fills the buffer; each frame is two samples,
        // four bytes.
        if (position_ == bufferFrames_ && !fill()) break;
        const size_t n = std::min(frames - done, bufferFrames_ - position_);
        std::memcpy(out + 2 * done, buffer_.data() + 2 * position_, n * 4);
        position_ += n;
        done += n;
    }
    return done;
}

} // namespace zelk::sound
