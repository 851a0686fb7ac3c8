/*
 * Builds the clocks behind makeRealClock and makeVirtualClock, each handed out as an owned
 * unique_ptr: one reads the steady clock and blocks the thread, the other only moves its own
 * counter.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace zelk::platform {
namespace {

class RealClock final : public Clock {
public:
    uint64_t nowMs() override {
        using namespace std::chrono;
        return static_cast<uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void sleepMs(uint32_t ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(uint64_t start) : now_(start) {}
    uint64_t nowMs() override { return now_; }
    void sleepMs(uint32_t ms) override {
        now_ += ms;
        if (ms > 0) sleptThisPass_ = true;
    }
    // A pass that slept 16 ms has already moved 16 ms; a pass without a nonzero sleep moves 1 ms,
    // and the flag resets each pass.
    void endOfPass() override {
        if (!sleptThisPass_) now_ += 1;
        sleptThisPass_ = false;
    }
    bool isVirtual() const override { return true; }

private:
    uint64_t now_;
    bool sleptThisPass_ = false;
};

} // namespace

std::unique_ptr<Clock> makeRealClock() { return std::make_unique<RealClock>(); }
std::unique_ptr<Clock> makeVirtualClock(uint64_t startMs) {
    return std::make_unique<VirtualClock>(startMs);
}

} // namespace zelk::platform
