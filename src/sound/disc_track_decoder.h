#pragma once
#include "resource/disc_sectors.h"
#include "sound/track_decoder.h"

#include <memory>
#include <vector>

namespace zelk::sound {

// CD audio read from a disc's sectors (an image or a drive), from sector `start` up to
// (not including) sector `end`: 44100 Hz stereo 16-bit, exactly as recorded.  A sector
// that cannot be read ends the track there.
class DiscTrackDecoder final : public TrackDecoder {
  public:
    DiscTrackDecoder(std::shared_ptr<resource::DiscSectors> disc, int32_t start, int32_t end);
    uint32_t rate() const override { return 44100; }
    int channels() const override { return 2; }
    size_t read(int16_t* out, size_t frames) override;

  private:
    // Sectors read at a time: a third of a second.
    static constexpr uint32_t kChunkSectors = 25;
    bool fill();

    std::shared_ptr<resource::DiscSectors> disc_;
    int32_t next_, end_;
    std::vector<int16_t> buffer_; // interleaved samples of the sectors read last
    size_t bufferFrames_ = 0, position_ = 0;
};

} // namespace zelk::sound
