#pragma once
#include "vm/memory_budget.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zelk::files {

// The in-memory contents of an open script file.  A file opened for reading is read
// whole into it at open time; one opened for writing is written whole from it at close.
//
// Storage is allocated exactly for the first bytes written to an empty stream and then
// grows to the next multiple of 4096 bytes.  A stream never exceeds kMaxBytes: a write
// that would pass it is refused whole (nothing is written).
//
// With a budget set, the storage counts against it: contents taken over or storage
// grown beyond what the budget has left throw MemoryRefused, the stream unchanged.
struct ScriptStream {
    static constexpr int32_t kMaxBytes = 256 << 20;

    std::vector<uint8_t> data;  // data.size() is the capacity
    int32_t length = 0;         // bytes of valid data
    int32_t position = 0;       // next byte to read or write
    MemoryBudget* budget = nullptr;  // none: nothing is counted
    MemoryCharge charge;             // the storage, as counted against the budget

    int32_t capacity() const { return static_cast<int32_t>(data.size()); }
    int32_t remaining() const { return length - position; }
    std::span<const uint8_t> bytes() const { return {data.data(), static_cast<size_t>(length)}; }

    // Takes over whole contents (a file just read), position 0.
    void assign(std::vector<uint8_t> contents);

    // Copies the smaller of n and the bytes left from the position and advances by
    // that count; returns it.
    int32_t read(uint8_t* out, int32_t n);
    // Reads a little-endian 32-bit number; false (position unchanged) when fewer than 4
    // bytes are left.
    bool read32(int32_t& value);

    // Writes n bytes at the position (from `bytes`, or zeros where bytes runs out),
    // growing the length as needed.  False when the stream would exceed kMaxBytes;
    // MemoryRefused when the budget refuses the storage.
    bool write(std::span<const uint8_t> bytes, int32_t n);
    bool write(std::span<const uint8_t> bytes) { return write(bytes, static_cast<int32_t>(bytes.size())); }
    bool write32(int32_t value);
};

} // namespace zelk::files
