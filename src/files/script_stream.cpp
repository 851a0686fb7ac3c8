/*
 * Holds an open script file's bytes in a growable buffer with a read/write position and a valid
 * length, and counts the buffer against an optional memory budget. assign loads a whole file, read
 * and read32 consume from the position, and write and write32 extend it. Each step that can fail
 * builds its new MemoryCharge before touching data, so a refused charge leaves the stream as it
 * was.
 */
#include "files/script_stream.h"

#include <algorithm>
#include <cstring>

namespace zelk::files {

void ScriptStream::assign(std::vector<uint8_t> contents) {
    // The charge is built before data is replaced, so a refused budget throws with the old
    // contents, length and position untouched.
    charge = MemoryCharge(budget, contents.size());
    data = std::move(contents);
    length = static_cast<int32_t>(data.size());
    position = 0;
}

int32_t ScriptStream::read(uint8_t* out, int32_t n) {
    // A negative n reads nothing, and reads stop at length, not capacity: with length 10, position
    // 8 and n 5, count is 2 and position becomes 10.
    const int32_t count = std::clamp(n, 0, remaining());
    if (count > 0) std::memcpy(out, data.data() + position, static_cast<size_t>(count));
    position += count;
    return count;
}

// Position is left alone on failure, so a caller can tell a short tail from a value.
bool ScriptStream::read32(int32_t& value) {
    if (remaining() < 4) return false;
    const uint8_t* p = data.data() + position;
    // Little-endian assembly: bytes 01 02 03 04 give 0x04030201.
    value = static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                 uint32_t{p[3]} << 24);
    position += 4;
    return true;
}

bool ScriptStream::write(std::span<const uint8_t> bytes, int32_t n) {
    if (n <= 0) return true;
    // Computed in 64 bits so that position plus n cannot overflow before the limit check.
    const int64_t end = int64_t{position} + n;
    if (end > kMaxBytes) return false;
    if (end > capacity()) {
        // An empty stream gets exactly what the first write needs.
        const int64_t grown = std::min<int64_t>(data.empty() ? end : (end + 4095) / 4096 * 4096, kMaxBytes);
        // The new charge is made before resizing, so a refusal throws with data unchanged; it
        // replaces the old charge only once the storage has grown.
        MemoryCharge grownCharge(budget, static_cast<uint64_t>(grown));
        data.resize(static_cast<size_t>(grown));
        charge = std::move(grownCharge);
    }
    const size_t copied = std::min(bytes.size(), static_cast<size_t>(n));
    if (copied) std::memcpy(data.data() + position, bytes.data(), copied);
    // Bytes beyond the span are zero-filled, so a short span still writes n bytes.
    std::memset(data.data() + position + copied, 0, static_cast<size_t>(n) - copied);
    position = static_cast<int32_t>(end);
    // Writing inside existing data moves the position but never shortens length.
    if (position > length) length = position;
    return true;
}

bool ScriptStream::write32(int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                              static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
    // Same little-endian order that read32 decodes; false only when the stream is at its limit.
    return write(bytes);
}

} // namespace zelk::files
