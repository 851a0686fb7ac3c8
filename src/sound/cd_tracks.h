#pragma once
#include "sound/mixer.h"
#include "sound/track_decoder.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace zelk::sound {

// The audio tracks of a game disc, as files: trackNN.ogg, trackNN.flac or trackNN.wav
// (NN the track number, with or without a leading zero, "track 2.ogg" too; any case)
// in the disc's root or in its folder "cdda".  Track 1 of a game disc holds the data,
// so its audio usually starts at track 2.
struct CdTrackFile {
    std::filesystem::path path;
    TrackFormat format;
};
struct CdTrackFiles {
    std::map<int, CdTrackFile> tracks; // by track number, 1 to 99
    // The highest track number present (0 without any).
    int count() const { return tracks.empty() ? 0 : tracks.rbegin()->first; }
};

// The track files under `discRoot`.  Where both places or several formats hold a
// track, the root wins over "cdda" and Ogg over FLAC over WAV.
CdTrackFiles findCdTracks(const std::filesystem::path& discRoot);

// One track playing into the mix; finished() once it has played to its end.
class CdTrackSource final : public MixSource {
  public:
    explicit CdTrackSource(std::unique_ptr<TrackDecoder> decoder);
    ~CdTrackSource() override;
    void render(int16_t* out, size_t frames) override;
    bool finished() const { return finished_.load(); }

  private:
    class DecoderFrames;
    std::mutex mutex_;
    std::unique_ptr<TrackDecoder> decoder_;
    std::unique_ptr<RateConverter> converter_; // when the track is not at 44100 Hz
    std::unique_ptr<DecoderFrames> converterInput_;
    std::vector<int16_t> frames_;
    std::atomic<bool> finished_{false};
};

} // namespace zelk::sound
