#pragma once
#include <cstdint>
#include <exception>
#include <utility>

namespace zelk {

// Memory that a script decides the size of (strings, arrays, value cells, frames,
// loaded scripts and the buffers of data files) is counted against one budget per
// run, so that a broken or hostile game ends with a clear fatal script error long
// before the machine runs out of memory.  Main thread only.
class MemoryBudget {
public:
    // 1 GiB: several times what the largest games hold at once (their frames, the
    // biggest item, stay well below a few hundred MiB).  The --memory-budget option
    // changes it.
    static constexpr uint64_t kDefaultBytes = uint64_t(1024) << 20;

    uint64_t limit() const { return limit_; }
    void setLimit(uint64_t bytes) { limit_ = bytes; }
    uint64_t used() const { return used_; }

    // True when `bytes` more fit in the budget beside what is charged now.
    bool fits(uint64_t bytes) const { return bytes <= limit_ && used_ <= limit_ - bytes; }
    // Counts `bytes` as used; false (nothing counted) when they do not fit.
    bool tryCharge(uint64_t bytes) {
        if (!fits(bytes)) return false;
        used_ += bytes;
        return true;
    }
    // As tryCharge, but a refusal throws MemoryRefused.
    void charge(uint64_t bytes);
    // Throws MemoryRefused unless `bytes` more would fit (for passing buffers that are
    // not counted: they must still leave the budget's room intact).
    void require(uint64_t bytes) const;
    void release(uint64_t bytes) { used_ = bytes > used_ ? 0 : used_ - bytes; }

private:
    uint64_t limit_ = kDefaultBytes;
    uint64_t used_ = 0;
};

// Why script data could not get its memory.  Thrown from deep inside a command and
// caught where the scheduler runs the task, which ends the run with a fatal script
// error (see runTaskSafely); it never leaves the script machine.
struct MemoryRefused : std::exception {
    enum class Reason {
        Budget,   // the run's memory budget would be exceeded
        Machine,  // the system refused the allocation
        Size,     // larger than any such item can be (a string beyond 2^31 - 1 bytes)
    };
    MemoryRefused(Reason r, uint64_t n, uint64_t budgetLimit = 0)
        : reason(r), bytes(n), limit(budgetLimit) {}
    const char* what() const noexcept override { return "script data: memory refused"; }

    Reason reason;
    uint64_t bytes;  // the size asked for (0 when unknown)
    uint64_t limit;  // the budget's limit (Reason::Budget)
};

// A charge held for as long as the memory it counts lives (a frame's pixels, a loaded
// script); released when destroyed.  Move-only.
class MemoryCharge {
public:
    MemoryCharge() = default;
    // Charges `bytes` to `budget` (which may be null: nothing is counted); throws
    // MemoryRefused when they do not fit.
    MemoryCharge(MemoryBudget* budget, uint64_t bytes) : budget_(budget), bytes_(bytes) {
        if (budget_) budget_->charge(bytes_);
    }
    ~MemoryCharge() { reset(); }
    MemoryCharge(MemoryCharge&& other) noexcept
        : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}
    MemoryCharge& operator=(MemoryCharge&& other) noexcept {
        if (this != &other) {
            reset();
            budget_ = std::exchange(other.budget_, nullptr);
            bytes_ = std::exchange(other.bytes_, 0);
        }
        return *this;
    }
    MemoryCharge(const MemoryCharge&) = delete;
    MemoryCharge& operator=(const MemoryCharge&) = delete;

    void reset() {
        if (budget_) budget_->release(bytes_);
        budget_ = nullptr;
        bytes_ = 0;
    }
    uint64_t bytes() const { return bytes_; }

private:
    MemoryBudget* budget_ = nullptr;
    uint64_t bytes_ = 0;
};

} // namespace zelk
