/*
 * Drives the channels' streaming steps in one of two ways. The clock runner runs a channel's first
 * step inside start(), then refills only when its owner calls refillAll(), in start order. The
 * thread runner gives each channel a worker thread with its own mutex and condition variable. Its
 * stop() clears `running` under that mutex, notifies the worker and joins it, so once stop()
 * returns nothing of that channel runs any more.
 */
#include "sound/stream_runner.h"

#include <algorithm>
#include <chrono>

namespace zelk::sound {

void ClockStreamRunner::start(SoundChannel& channel) {
    channel.running.store(1);
    streamStart(channel, context_);
    active_.push_back(&channel);
}

void ClockStreamRunner::stop(SoundChannel& channel) {
    channel.running.store(0);
    // Erasing the channel keeps refillAll from reaching it again; `running` is also checked there
    // in case a step stops it mid-walk.
    std::erase(active_, &channel);
}

void ClockStreamRunner::refillAll() {
    for (SoundChannel* channel : active_)
        if (channel->running.load()) streamRefill(*channel, context_);
}

ThreadStreamRunner::~ThreadStreamRunner() {
    // stop() erases the map entry, so this loop ends once every worker has been joined.
    while (!workers_.empty())
        stop(*workers_.begin()->first);
}

void ThreadStreamRunner::start(SoundChannel& channel) {
    // A repeated start first joins the old worker, so two threads never share one channel's
    // streaming state.
    stop(channel); // at most one thread per channel
    auto worker = std::make_unique<Worker>();
    // `running` is set before the thread exists, so the worker's first check sees 0 only after a
    // stop().
    channel.running.store(1);
    Worker& w = *worker;
    // The Worker is heap-owned by the map, so `w` stays valid until stop() erases it, which
    // happens only after the join.
    w.thread = std::thread([&channel, &w, this] { run(channel, w, context_); });
    workers_[&channel] = std::move(worker);
}

void ThreadStreamRunner::stop(SoundChannel& channel) {
    auto it = workers_.find(&channel);
    if (it == workers_.end()) {
        channel.running.store(0);
        return;
    }
    Worker& w = *it->second;
    {
        // Clearing `running` under the worker's mutex means the thread is either before its
        // predicate check or already waiting, so the notify below cannot slip between the check
        // and the wait.
        std::lock_guard<std::mutex> lock(w.mutex);
        channel.running.store(0);
    }
    w.wake.notify_all();
    w.thread.join();
    workers_.erase(it);
}

void ThreadStreamRunner::run(SoundChannel& channel, Worker& worker, const StreamContext& context) {
    streamStart(channel, context);
    std::unique_lock<std::mutex> lock(worker.mutex);
    for (;;) {
        if (!channel.running.load()) return;
        // The refill runs unlocked, so stop() can take the mutex without waiting out a whole
        // refill.
        lock.unlock();
        streamRefill(channel, context);
        lock.lock();
        // Sleeps up to one period. The predicate ends the wait at once when `running` is cleared;
        // a timeout loops back into the next refill.
        worker.wake.wait_for(lock, std::chrono::milliseconds(kStreamPeriodMs),
                             [&] { return !channel.running.load(); });
    }
}

} // namespace zelk::sound
