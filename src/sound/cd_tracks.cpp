/*
 * Finds a disc's track files and turns a decoded track into a mix source. findCdTracks() scans the
 * disc root and then its "cdda" folder, keeping one file per track number. CdTrackSource renders
 * the decoder's samples as 44100 Hz stereo; when the decoder runs at another rate they go through
 * a RateConverter fed by DecoderFrames. Once the decoder runs dry it pads with silence.
 */
#include "sound/cd_tracks.h"

#include "sound/output_format.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace zelk::sound {
namespace {

// "track" [" "] digits "." extension, any case; the number and format, or false.
bool parseTrackName(const std::string& name, int& number, TrackFormat& format) {
    std::string lower;
    for (char c : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Only a prefix match counts: "Track 02.OGG" lowers to "track 02.ogg", the space is skipped,
    // "02" gives 2 and ".ogg" is left as the extension.
    if (lower.rfind("track", 0) != 0) return false;
    size_t i = 5;
    if (i < lower.size() && lower[i] == ' ') ++i;
    const size_t digits = i;
    number = 0;
    // A third digit is still read so that a three-digit number fails the length check below.
    while (i < lower.size() && std::isdigit(static_cast<unsigned char>(lower[i])) && i - digits < 3)
        number = number * 10 + (lower[i++] - '0');
    if (i == digits || i - digits > 2 || number < 1 || number > 99) return false;
    const std::string ext = lower.substr(i);
    if (ext == ".ogg")
        format = TrackFormat::Ogg;
    else if (ext == ".flac")
        format = TrackFormat::Flac;
    else if (ext == ".wav")
        format = TrackFormat::Wav;
    else
        return false;
    return true;
}

} // namespace

CdTrackFiles findCdTracks(const std::filesystem::path& discRoot) {
    namespace fs = std::filesystem;
    CdTrackFiles out;
    // Later places and formats only fill numbers still missing.
    for (const fs::path& folder : {discRoot, discRoot / "cdda"}) {
        std::error_code ec;
        std::map<int, CdTrackFile> here;
        // The error_code overload turns a missing folder into an empty loop instead of an
        // exception.
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            int number = 0;
            TrackFormat format;
            if (!entry.is_regular_file(ec) ||
                !parseTrackName(entry.path().filename().string(), number, format))
                continue;
            auto it = here.find(number);
            // Within one folder the format with the lower enum value replaces a file already found
            // for the same number.
            if (it == here.end() || static_cast<int>(format) < static_cast<int>(it->second.format))
                here[number] = {entry.path(), format};
        }
        // emplace keeps a number already taken, so a track in the root is not replaced by one in
        // "cdda".
        for (auto& [number, file] : here)
            out.tracks.emplace(number, file);
    }
    return out;
}

class CdTrackSource::DecoderFrames final : public FrameSource {
  public:
    explicit DecoderFrames(TrackDecoder& decoder) : decoder_(decoder) {}
    // Hands the rate converter floats in -1 to 1; samples_ is reused between calls instead of
    // being allocated each time.
    size_t readFrames(float* out, size_t maxFrames) override {
        const size_t channels = static_cast<size_t>(decoder_.channels());
        samples_.resize(maxFrames * channels);
        const size_t got = decoder_.read(samples_.data(), maxFrames);
        for (size_t i = 0; i < got * channels; ++i)
            out[i] = samples_[i] / 32768.0f;
        return got;
    }

  private:
    TrackDecoder& decoder_;
    std::vector<int16_t> samples_;
};

CdTrackSource::CdTrackSource(std::unique_ptr<TrackDecoder> decoder) : decoder_(std::move(decoder)) {
    if (decoder_->rate() != kOutputRate) {
        converter_ = std::make_unique<RateConverter>(decoder_->rate(), decoder_->channels());
        // DecoderFrames holds a reference to *decoder_. decoder_ is declared before
        // converterInput_, so it is destroyed after it and the reference never outlives the
        // decoder.
        converterInput_ = std::make_unique<DecoderFrames>(*decoder_);
    }
}

// Defined here, where DecoderFrames is complete, so the unique_ptr member can delete it.
CdTrackSource::~CdTrackSource() = default;

void CdTrackSource::render(int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t got = 0;
    if (!finished_.load()) {
        if (converter_) {
            got = converter_->produce(out, frames, *converterInput_);
        } else if (decoder_->channels() == 2) {
            // A stereo decoder at the output rate writes out's interleaved layout directly; a mono
            // one is widened to both sides below.
            while (got < frames) {
                const size_t n = decoder_->read(out + 2 * got, frames - got);
                if (n == 0) break;
                got += n;
            }
        } else {
            frames_.resize(frames);
            while (got < frames) {
                const size_t n = decoder_->read(frames_.data() + got, frames - got);
                if (n == 0) break;
                got += n;
            }
            for (size_t i = 0; i < got; ++i)
                out[2 * i] = out[2 * i + 1] = frames_[i];
        }
        // A short read means the decoder is exhausted: 1000 of 1024 frames sets finished_, the
        // last 24 frames are zeroed, and later calls write only silence.
        if (got < frames) finished_.store(true);
    }
    std::fill(out + 2 * got, out + 2 * frames, 0);
}

} // namespace zelk::sound
