#pragma once
#include "movie/movie_decoder.h"
#include "sound/mixer.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace zelk::movie {

class MovieAudio;

// Plays an opened movie: a decoding thread of its own fills a short queue of pictures
// (already converted to the output size) and of sound (44100 Hz stereo), and the main
// thread takes the picture due at each moment while the mixer takes the sound.
//
// The handshake.  The decoder belongs to the decoding thread alone once it runs.
// Everything else both threads touch is below `mutex_`: the queues, the request for a
// new range, the end flag and the stop flag.  The thread decodes while a queue has
// room (or while someone waits for it), and sleeps on `wake_` otherwise; the takers
// sleep on `ready_` when they must wait.  A new range is a request (with a new
// generation number) that the thread takes between two decoding steps: it empties the
// queues, seeks and goes on; what it decoded for an older generation is thrown away.
// To stop, the main thread sets the stop flag, interrupts the decoder and joins the
// thread.
//
// Paced mode (runs that follow a virtual clock): the takers wait until the decoder
// has got past the time they ask about, so the same picture and the same sound come
// out at the same clock time on every run.  Real-time mode: the takers never wait;
// what is not decoded yet is late (the picture stays, the sound is silent).
class MoviePlayer {
  public:
    // `withSound` false: the movie's sound is thrown away (no device takes it).
    MoviePlayer(std::unique_ptr<MovieDecoder> decoder, bool paced, bool withSound = true);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    const MovieInfo& info() const { return info_; }
    bool paced() const { return paced_; }

    // Plays frames first to last (last < 0: to the end) from the beginning of the
    // sound's next render; the movie time starts at the range's first frame.
    void playRange(int64_t first, int64_t last);

    // The newest picture whose time has come at `movieUs` (microseconds from the start
    // of the range), if any came since the last call.
    std::optional<VideoPicture> pictureAt(int64_t movieUs);
    // Microseconds from the range start of the next picture waiting, if one is known.
    std::optional<int64_t> nextPictureUs();
    // True once the range has been decoded to its end and `movieUs` lies past its end.
    bool finishedAt(int64_t movieUs);

    // The movie's sound as a source for the mixer.
    std::shared_ptr<sound::MixSource> audio() const;

  private:
    friend class MovieAudio;
    void run();
    // Waits (paced mode) until `done` holds or the range ended.  Lock held.
    template <typename Done> void waitFor(std::unique_lock<std::mutex>& lock, Done done);
    void renderAudio(int16_t* out, size_t frames);
    void queueAudio(const AudioChunk& chunk, int64_t rangeStartUs);

    std::unique_ptr<MovieDecoder> decoder_;
    MovieInfo info_;
    const bool paced_;
    const bool withSound_;
    std::shared_ptr<MovieAudio> audio_;

    std::mutex mutex_;
    std::condition_variable wake_, ready_;
    bool stop_ = false;
    std::optional<std::pair<int64_t, int64_t>> request_;
    uint64_t generation_ = 0;
    int waiting_ = 0;            // takers waiting for the decoder: queue limits do not hold
    bool ended_ = false;         // the range is decoded to its end
    bool picturesEnded_ = false; // no further picture comes
    bool soundEnded_ = false;    // no further sound comes
    int64_t rangeStartUs_ = 0;
    int64_t endUs_ = 0;          // end of what was decoded, from the range start
    int64_t rangeLengthUs_ = 0;  // the range's length (INT64_MAX: to the movie's end)
    int64_t lastPictureUs_ = -1; // time of the newest queued picture, from the range start
    std::deque<VideoPicture> pictures_;
    std::deque<int16_t> sound_; // interleaved frames not yet mixed
    int64_t soundWritten_ = 0;  // frames queued since the range started
    bool soundStarted_ = false;

    std::thread thread_;
};

} // namespace zelk::movie
