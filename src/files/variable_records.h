#pragma once
#include "files/script_stream.h"

#include <cstdint>
#include <span>

namespace zelk {
struct Runtime;
struct Variable;
} // namespace zelk

namespace zelk::files {

// The variable record that fsave writes and fload reads (little-endian 32-bit
// numbers): the first dimension d0 (0 scalar, positive one-dimensional, negative
// two-dimensional), the second dimension d1 when d0 < 0, then the elements in storage
// order.  Each element is its Value kind, -1 for an element without Value, followed by
// a payload: a 32-bit number for kinds 1, 2, 4, 6 and 8; for kind 3 a byte count n and
// n bytes; nothing for any other kind.

struct RecordShape {
    int32_t d0 = 0;
    int32_t d1 = 0;      // 0 unless d0 < 0
    uint32_t count = 0;  // elements: 1, d0, or -d0 * d1 (0 when d1 < 0)
};

struct RecordElement {
    int32_t kind = -1;
    int32_t number = 0;              // the payload of the number kinds (a real's bits)
    std::span<const uint8_t> bytes;  // the payload of a string
};

// True for the kinds whose payload is one 32-bit number.
constexpr bool kindHasNumber(int32_t kind) {
    return kind == 1 || kind == 2 || kind == 4 || kind == 6 || kind == 8;
}

// Receives a record as it is read.  Returning false stops the reading.
class RecordSink {
  public:
    virtual ~RecordSink() = default;
    virtual bool begin(const RecordShape& shape) = 0;
    virtual bool element(uint32_t index, const RecordElement& element) = 0;
};

enum class RecordStatus {
    Complete,
    Broken,   // the data cannot be this record (see readRecord)
    Stopped,  // the sink stopped it
};

// Reads one record at the stream's position.  The data is broken when the stream ends
// before the record does, when d0 is greater than maxFirstDimension, when the element
// count is more than a variable may hold or than the bytes left could hold (4 per
// element at least), or when a string's byte count is negative or greater than the
// bytes left.  Nothing is allocated before the checks of the shape pass, and then no
// more than twice the bytes left, so any stream is safe to read.
RecordStatus readRecord(ScriptStream& stream, int64_t maxFirstDimension, RecordSink& sink);

// fsave: writes the variable's record at the stream's position.  False (nothing
// written) when the stream would grow past its limit.
bool saveVariable(ScriptStream& stream, const Variable& var);

enum class LoadResult {
    Loaded,
    Broken,         // the caller shows the broken-data warning
    PoolExhausted,  // the pool's own warning has been shown
};

// fload: releases every element of the variable (it becomes a scalar without Value),
// then restores it from the record at the stream's position.  The first dimension may
// not exceed the value pool's capacity.  When the data turns out broken, or the pool
// runs out, the variable keeps its new shape with the elements restored so far; the
// others stay without Value.  A kind of -1 is stored as a Value of kind -1, as read.
LoadResult loadVariable(Runtime& rt, Variable& var, ScriptStream& stream);

} // namespace zelk::files
