#pragma once
#include "sound/sound_channel.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zelk::sound {

// Runs the streaming steps of the channels that play.  start() runs the channel's
// first step (start time, segments, play) at once; the refill steps follow every
// 100 ms until stop(), which returns only when no step of the channel runs any more.
class StreamRunner {
  public:
    virtual ~StreamRunner() = default;
    virtual void start(SoundChannel& channel) = 0;
    virtual void stop(SoundChannel& channel) = 0;
};

// The steps on the main thread, at the 100 ms marks of the clock: the sound system's
// clock pump calls refillAll() at each mark, in the order the channels started.
class ClockStreamRunner final : public StreamRunner {
  public:
    explicit ClockStreamRunner(StreamContext context) : context_(std::move(context)) {}
    void start(SoundChannel& channel) override;
    void stop(SoundChannel& channel) override;
    void refillAll();

  private:
    StreamContext context_;
    std::vector<SoundChannel*> active_;
};

// One thread per playing channel, for real-time devices.
//
// Handshake: the main thread sets everything up, sets `running` to 1 and starts the
// thread; from then on the thread owns the channel's streaming state (see
// SoundChannel).  The thread runs the first step, then a refill step every 100 ms,
// checking `running` before each.  stop() (main thread) clears `running`, wakes the
// thread from its 100 ms wait at once and joins it; only then does the main thread
// touch the streaming state or release the buffer again.
class ThreadStreamRunner final : public StreamRunner {
  public:
    explicit ThreadStreamRunner(StreamContext context) : context_(std::move(context)) {}
    ~ThreadStreamRunner() override;
    void start(SoundChannel& channel) override;
    void stop(SoundChannel& channel) override;

  private:
    struct Worker {
        std::mutex mutex;
        std::condition_variable wake;
        std::thread thread;
    };
    static void run(SoundChannel& channel, Worker& worker, const StreamContext& context);

    StreamContext context_;
    std::map<SoundChannel*, std::unique_ptr<Worker>> workers_;
};

} // namespace zelk::sound
