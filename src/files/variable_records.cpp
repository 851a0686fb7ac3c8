/*
 * Encodes and decodes the variable records that fsave and fload use. readRecord checks the shape
 * against the bytes left before handing anything on, then streams each element to a RecordSink,
 * which may stop the read. loadVariable pairs it with VariableSink, which rebuilds a Variable from
 * pool Values and copies string bytes out of the stream. saveVariable sizes the whole record first
 * and writes nothing when it would pass the stream's limit.
 */
#include "files/variable_records.h"

#include "vm/interpreter.h"
#include "vm/runtime.h"
#include "vm/variables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zelk::files {
namespace {

// Elements of a variable in storage order, as its dimensions count them.
uint32_t elementCount(int32_t d0, int32_t d1) {
    // A scalar holds one element; a negative d1 gives 0 elements, and a product too large for 32
    // bits is capped so readRecord's element limit rejects it: d0 -3 and d1 4 give 12.
    if (d0 == 0) return 1;
    if (d0 > 0) return static_cast<uint32_t>(d0);
    if (d1 <= 0) return 0;
    const uint64_t count = static_cast<uint64_t>(-static_cast<int64_t>(d0)) * static_cast<uint64_t>(d1);
    return static_cast<uint32_t>(std::min<uint64_t>(count, UINT32_MAX));
}

// Bytes of one element's record.
int64_t elementSize(const Value* v) {
    // Sizes mirror saveVariable: a missing Value is just its -1 kind, numbers are kind plus value,
    // and a 5-byte string is kind, count and bytes, 13.
    if (!v) return 4;
    if (kindHasNumber(v->kind)) return 8;
    if (v->kind == kString) return 8 + (v->s && v->s->length > 0 ? v->s->length : 0);
    return 4;
}

// Restores the elements into a variable.
class VariableSink final : public RecordSink {
  public:
    VariableSink(Runtime& rt, Variable& var) : rt_(rt), var_(var) {}

    bool begin(const RecordShape& shape) override {
        // At least one slot even for a zero-element record, so the variable always has storage for
        // its shape.
        rt_.store.reshapeEmpty(var_, static_cast<int32_t>(std::max<uint32_t>(shape.count, 1)));
        var_.dim0 = shape.d0;
        var_.dim1 = shape.d1;
        return true;
    }

    bool element(uint32_t index, const RecordElement& e) override {
        Value* v = allocValue(rt_);
        // Pool exhaustion is recorded apart from a stop so loadVariable can report it instead of
        // broken data.
        if (!v) {
            exhausted_ = true;
            return false;
        }
        v->kind = e.kind;
        v->ref = nullptr;  // no payload: no stale address or string in the cell
        if (kindHasNumber(e.kind)) {
            v->i = e.number;
        } else if (e.kind == kString) {
            // The bytes as read, plus a NUL after them that the length does not count,
            // so that the storage is always terminated.
            StringData* s = rt_.pool.newByteString(e.bytes.size());
            // The span points into the stream's storage, so the bytes are copied into pool-owned
            // string storage.
            if (!e.bytes.empty()) std::memcpy(s->data, e.bytes.data(), e.bytes.size());
            v->s = s;
        }
        var_.slots[index] = v;
        return true;
    }

    bool exhausted() const { return exhausted_; }

  private:
    Runtime& rt_;
    Variable& var_;
    bool exhausted_ = false;
};

} // namespace

RecordStatus readRecord(ScriptStream& stream, int64_t maxFirstDimension, RecordSink& sink) {
    RecordShape shape;
    // Only an upper bound applies here: any negative d0 passes on to the two-dimensional case.
    if (!stream.read32(shape.d0) || shape.d0 > maxFirstDimension) return RecordStatus::Broken;
    if (shape.d0 < 0 && !stream.read32(shape.d1)) return RecordStatus::Broken;
    shape.count = elementCount(shape.d0, shape.d1);
    // Each element needs at least its 4-byte kind, so a record claiming 1000 elements with 100
    // bytes left is refused before the sink allocates anything.
    if (shape.count > VariableStore::kMaxElements || int64_t{shape.count} * 4 > stream.remaining())
        return RecordStatus::Broken;
    if (!sink.begin(shape)) return RecordStatus::Stopped;

    for (uint32_t i = 0; i < shape.count; ++i) {
        RecordElement e;
        if (!stream.read32(e.kind)) return RecordStatus::Broken;
        if (kindHasNumber(e.kind)) {
            if (!stream.read32(e.number)) return RecordStatus::Broken;
        } else if (e.kind == 3) {
            int32_t n = 0;
            if (!stream.read32(n) || n < 0 || n > stream.remaining()) return RecordStatus::Broken;
            // The span is valid only while the stream's storage is unchanged, so sinks must copy
            // it during element.
            e.bytes = {stream.data.data() + stream.position, static_cast<size_t>(n)};
            stream.position += n;
        }
        if (!sink.element(i, e)) return RecordStatus::Stopped;
    }
    return RecordStatus::Complete;
}

bool saveVariable(ScriptStream& stream, const Variable& var) {
    const uint32_t count = elementCount(var.dim0, var.dim1);
    // Elements past slotCount are written as missing (-1).
    auto slotAt = [&](uint32_t i) -> const Value* { return i < var.slotCount ? var.slots[i] : nullptr; };

    // The header is d0 alone, or d0 and d1 for a two-dimensional variable.
    int64_t size = var.dim0 < 0 ? 8 : 4;
    for (uint32_t i = 0; i < count; ++i) size += elementSize(slotAt(i));
    // Checking the full size first keeps the writes below from hitting the limit part-way, which
    // would leave a partial record.
    if (int64_t{stream.position} + size > ScriptStream::kMaxBytes) return false;

    stream.write32(var.dim0);
    if (var.dim0 < 0) stream.write32(var.dim1);
    for (uint32_t i = 0; i < count; ++i) {
        const Value* v = slotAt(i);
        if (!v) {
            stream.write32(-1);
            continue;
        }
        stream.write32(v->kind);
        if (kindHasNumber(v->kind)) {
            stream.write32(v->i);
        } else if (v->kind == kString) {
            // A missing string or a non-positive length is written as an empty string.
            const int32_t n = v->s && v->s->length > 0 ? v->s->length : 0;
            stream.write32(n);
            if (n > 0) stream.write({reinterpret_cast<const uint8_t*>(v->s->data), static_cast<size_t>(n)});
        }
    }
    return true;
}

LoadResult loadVariable(Runtime& rt, Variable& var, ScriptStream& stream) {
    // The old elements go first, so even a broken record leaves a scalar without Value rather than
    // stale data.
    rt.store.reshapeEmpty(var, 1);
    var.dim0 = 0;
    var.dim1 = 0;
    VariableSink sink(rt, var);
    const RecordStatus status = readRecord(stream, rt.pool.capacity(), sink);
    // Checked before the status, since an exhausted pool stops the read and would otherwise be
    // reported as broken data.
    if (sink.exhausted()) return LoadResult::PoolExhausted;
    return status == RecordStatus::Complete ? LoadResult::Loaded : LoadResult::Broken;
}

} // namespace zelk::files
