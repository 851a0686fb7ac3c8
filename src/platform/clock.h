#pragma once
#include <cstdint>
#include <memory>

namespace zelk::platform {

// Millisecond time source and sleeping.  The runtime's script clock is built on it.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary fixed origin (monotonic, 64 bits, never wraps).
    virtual uint64_t nowMs() = 0;
    // Blocks (or, for the virtual clock, advances time) for ms milliseconds.
    virtual void sleepMs(uint32_t ms) = 0;
    // Called once at the end of every main-loop pass.  The virtual clock moves by at
    // least 1 ms per pass so that a loop that never sleeps still sees time advance.
    virtual void endOfPass() {}
    // True when time only moves by sleeps (deterministic runs).
    virtual bool isVirtual() const { return false; }
};

// The machine's monotonic clock.
std::unique_ptr<Clock> makeRealClock();
// Time that moves only by sleepMs and by at least 1 ms per main-loop pass.
std::unique_ptr<Clock> makeVirtualClock(uint64_t startMs = 0);

// A clock for unit tests: time moves only when the test says so; sleeps advance it too.
class ManualClock final : public Clock {
public:
    explicit ManualClock(uint64_t start = 0) : now_(start) {}
    uint64_t nowMs() override { return now_; }
    void sleepMs(uint32_t ms) override { now_ += ms; }
    bool isVirtual() const override { return true; }
    void set(uint64_t ms) { now_ = ms; }
    void advance(uint64_t ms) { now_ += ms; }

private:
    uint64_t now_;
};

} // namespace zelk::platform
