#include "movie/movie_player.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zelk::movie {
namespace {

constexpr size_t kMaxPictures = 4;
constexpr size_t kMaxSoundFrames = 44100; // one second
constexpr int64_t kRate = 44100;
// Sound that comes a little early or late joins the queue as it is; larger gaps are
// filled with silence and overlaps cut (up to ten seconds, beyond which a timestamp is
// not believed).
constexpr int64_t kSoundSlack = 441;
constexpr int64_t kMaxGap = 10 * kRate;
// A paced taker stops waiting for one stream when the other got this far beyond the
// time it asks about (a file whose streams lie far apart must not fill the memory);
// what it waited for is then late.  Containers commonly put pictures a second or so
// ahead of their sound: pictures may run ahead by about 96 MB of them, at least 2 s.
constexpr int64_t kSoundAheadUs = 10000000;
constexpr double kPictureAheadBytes = 96.0 * 1024 * 1024;

int64_t picturesAheadUs(const MovieInfo& info) {
    const double bytesPerSecond = 4.0 * info.width * info.height * std::max(info.frameRate, 1.0);
    const double seconds = bytesPerSecond > 0 ? kPictureAheadBytes / bytesPerSecond : 10.0;
    return static_cast<int64_t>(std::clamp(seconds, 2.0, 10.0) * 1e6);
}

int64_t framesToUs(int64_t frames) {
    return frames * 1000000 / kRate;
}

} // namespace

// The movie's sound in the mix.  The player may go before the mixer lets go of this
// source: detach() then leaves it silent.
class MovieAudio final : public sound::MixSource {
  public:
    explicit MovieAudio(MoviePlayer* player) : player_(player) {}
    void render(int16_t* out, size_t frames) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (player_)
            player_->renderAudio(out, frames);
        else
            std::fill_n(out, 2 * frames, int16_t{0});
    }
    void detach() {
        std::lock_guard<std::mutex> lock(mutex_);
        player_ = nullptr;
    }

  private:
    std::mutex mutex_;
    MoviePlayer* player_;
};

MoviePlayer::MoviePlayer(std::unique_ptr<MovieDecoder> decoder, bool paced, bool withSound)
    : decoder_(std::move(decoder)), info_(decoder_->info()), paced_(paced), withSound_(withSound),
      audio_(std::make_shared<MovieAudio>(this)) {
    thread_ = std::thread([this] { run(); });
}

MoviePlayer::~MoviePlayer() {
    audio_->detach();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    decoder_->interrupt();
    wake_.notify_all();
    ready_.notify_all();
    thread_.join();
}

std::shared_ptr<sound::MixSource> MoviePlayer::audio() const {
    return audio_;
}

void MoviePlayer::playRange(int64_t first, int64_t last) {
    std::lock_guard<std::mutex> lock(mutex_);
    request_ = std::make_pair(first, last);
    ++generation_;
    pictures_.clear();
    sound_.clear();
    soundWritten_ = 0;
    soundStarted_ = false;
    ended_ = picturesEnded_ = soundEnded_ = false;
    lastPictureUs_ = -1;
    endUs_ = 0;
    wake_.notify_all();
}

void MoviePlayer::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    VideoPicture picture;
    AudioChunk chunk;
    for (;;) {
        wake_.wait(lock, [&] {
            const bool room =
                pictures_.size() < kMaxPictures && sound_.size() / 2 < kMaxSoundFrames;
            return stop_ || request_ || (!ended_ && (room || waiting_ > 0));
        });
        if (stop_) return;
        const uint64_t generation = generation_;
        if (request_) {
            const auto [first, last] = *request_;
            request_.reset();
            lock.unlock();
            decoder_->setRange(first, last);
            lock.lock();
            if (generation == generation_) {
                rangeStartUs_ = decoder_->rangeStartUs();
                const int64_t end = decoder_->rangeEndUs();
                rangeLengthUs_ =
                    end == INT64_MAX ? INT64_MAX : std::max<int64_t>(0, end - rangeStartUs_);
            }
            continue;
        }
        lock.unlock();
        const MovieDecoder::Output out = decoder_->next(picture, chunk);
        const bool picturesDone = decoder_->videoFinished(), soundDone = decoder_->audioFinished();
        lock.lock();
        if (stop_) return;
        if (generation != generation_ || request_) continue; // decoded for an older range
        picturesEnded_ = picturesDone;
        soundEnded_ = soundDone;
        switch (out) {
        case MovieDecoder::Output::Video:
            picture.timeUs -= rangeStartUs_;
            lastPictureUs_ = picture.timeUs;
            pictures_.push_back(std::move(picture));
            picture = {};
            break;
        case MovieDecoder::Output::Audio:
            queueAudio(chunk, rangeStartUs_);
            break;
        case MovieDecoder::Output::End: {
            ended_ = picturesEnded_ = soundEnded_ = true;
            const int64_t frameUs =
                info_.frameRate > 0 ? static_cast<int64_t>(std::llround(1e6 / info_.frameRate)) : 0;
            // The range ends with its last frame, though sound may reach a little beyond.
            endUs_ = std::min(rangeLengthUs_,
                              std::max(lastPictureUs_ >= 0 ? lastPictureUs_ + frameUs : 0,
                                       framesToUs(soundWritten_)));
            break;
        }
        }
        ready_.notify_all();
    }
}

void MoviePlayer::queueAudio(const AudioChunk& chunk, int64_t rangeStartUs) {
    if (!withSound_) return;
    const auto frames = static_cast<int64_t>(chunk.samples.size() / 2);
    const int64_t pos = static_cast<int64_t>(
        std::llround(static_cast<double>(chunk.timeUs - rangeStartUs) * kRate / 1e6));
    int64_t pad = 0, skip = 0;
    if (!soundStarted_ || pos > soundWritten_ + kSoundSlack) {
        pad = pos - soundWritten_;
    } else if (pos < soundWritten_ - kSoundSlack) {
        skip = soundWritten_ - pos;
    }
    soundStarted_ = true;
    if (pad < 0) skip = -pad, pad = 0;
    if (pad > kMaxGap) pad = 0;
    skip = std::min(skip, frames);
    sound_.insert(sound_.end(), static_cast<size_t>(2 * pad), int16_t{0});
    sound_.insert(sound_.end(), chunk.samples.begin() + 2 * skip, chunk.samples.end());
    soundWritten_ += pad + frames - skip;
}

template <typename Done> void MoviePlayer::waitFor(std::unique_lock<std::mutex>& lock, Done done) {
    if (!paced_) return;
    ++waiting_;
    wake_.notify_all();
    ready_.wait(lock, [&] { return stop_ || ended_ || (!request_ && done()); });
    --waiting_;
}

std::optional<VideoPicture> MoviePlayer::pictureAt(int64_t movieUs) {
    std::unique_lock<std::mutex> lock(mutex_);
    waitFor(lock, [&] {
        return picturesEnded_ || lastPictureUs_ > movieUs ||
               framesToUs(soundWritten_) > movieUs + kSoundAheadUs;
    });
    std::optional<VideoPicture> due;
    while (!pictures_.empty() && pictures_.front().timeUs <= movieUs) {
        due = std::move(pictures_.front());
        pictures_.pop_front();
    }
    if (due) wake_.notify_all();
    return due;
}

std::optional<int64_t> MoviePlayer::nextPictureUs() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pictures_.empty()) return std::nullopt;
    return pictures_.front().timeUs;
}

bool MoviePlayer::finishedAt(int64_t movieUs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Known not to be over at movieUs once a picture or sound of the range lies beyond
    // it; sound past the range's end says nothing (the end is cut to the range), so
    // there only the decoder's end decides, else the answer would depend on how far the
    // decoding thread happened to be.
    waitFor(lock, [&] {
        return lastPictureUs_ > movieUs ||
               std::min(framesToUs(soundWritten_), rangeLengthUs_) > movieUs;
    });
    return ended_ && movieUs >= endUs_;
}

void MoviePlayer::renderAudio(int16_t* out, size_t frames) {
    std::unique_lock<std::mutex> lock(mutex_);
    const int64_t neededUs = framesToUs(soundWritten_ - static_cast<int64_t>(sound_.size() / 2) +
                                        static_cast<int64_t>(frames));
    waitFor(lock, [&] {
        return soundEnded_ || sound_.size() / 2 >= frames ||
               lastPictureUs_ > neededUs + picturesAheadUs(info_);
    });
    const size_t n = std::min(frames, sound_.size() / 2);
    std::copy_n(sound_.begin(), 2 * n, out);
    sound_.erase(sound_.begin(), sound_.begin() + static_cast<std::ptrdiff_t>(2 * n));
    std::fill(out + 2 * n, out + 2 * frames, int16_t{0});
    if (n) wake_.notify_all();
}

} // namespace zelk::movie
