#pragma once
#include "vm/memory_budget.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// Kinds of a Value cell, with the numbers scripts see (kindof) and save files store.
enum ValueKind : int32_t {
    kFree = -1,  // a cell never used since the pool was built
    kVoid = 0,
    kInt = 1,
    kReal = 2,
    kString = 3,
    kVarRef = 4,  // register number, not yet looked up
    kRef = 5,     // address of a variable slot
    kLabel = 6,   // code offset
    kConstString = 7,
    kLabelDiff = 8,
};

// The kind's name as messages show it (cp932), for kinds -1 to 9; "?" outside.
const std::string& kindName(int32_t kind);

// A string's bytes.  length counts the terminating NUL that every string the runtime
// makes carries; text operations stop at the first NUL or at length bytes.
struct StringData {
    char* data;
    int32_t length;

    // Bytes before the first NUL, at most length.
    size_t textLength() const {
        if (length <= 0) return 0;
        const void* nul = std::memchr(data, 0, static_cast<size_t>(length));
        return nul ? static_cast<size_t>(static_cast<const char*>(nul) - data)
                   : static_cast<size_t>(length);
    }
    std::string_view text() const { return {data, textLength()}; }
};

struct Value;
using Slot = Value*;  // a variable element: empty (nullptr) or owning one Value

// One cell of the value pool.  `cell` is the cell's number in the pool; it never
// changes, and cells never move.
struct Value {
    int32_t kind;
    uint32_t cell;
    union {
        int32_t i;
        float f;
        StringData* s;
        Slot* ref;
    };
};

// The process-wide pool of Value cells.  Free cells form a stack: the cell released
// last is the next one handed out, and cells never used are handed out in ascending
// order, so the cells ever touched are always the lowest-numbered ones.
//
// Storage grows in fixed chunks as cells are first touched, so cells never move and a
// rebuild can keep cells that are still live.
//
// The pool also makes and frees the strings that cells own.  With a budget set, the
// cell storage and every string block count against it; making a string or growing
// the storage throws MemoryRefused when the budget or the machine refuses.
class ValuePool {
public:
    ValuePool() = default;
    ValuePool(const ValuePool&) = delete;
    ValuePool& operator=(const ValuePool&) = delete;
    ~ValuePool();

    // The budget that cell storage and strings count against (none: nothing counted).
    // Set before the first build.
    void setBudget(MemoryBudget* budget) { budget_ = budget; }
    MemoryBudget* budget() const { return budget_; }

    // Builds a pool of `capacity` cells, all kind -1.  Cells still live (owned by a
    // variable or a stack) keep their number and contents; every other cell is
    // reset to kind -1 and becomes free.  Live cells numbered capacity or above stay
    // valid until released and are then dropped.
    void build(int32_t capacity);

    // Takes a cell (previous contents left as they were), or nullptr when none is free.
    Value* tryAlloc() {
        if (freeTop_ > 0) return freeStack_[--freeTop_];
        if (fresh_ < capacity_) {
            // The free stack only ever holds cells handed out before: keep it as large.
            if (fresh_ >= freeCap_) growFreeStack();
            const auto n = static_cast<uint32_t>(fresh_++);
            Value* v = cellAt(n);
            v->kind = kFree;
            v->cell = n;
            v->s = nullptr;
            return v;
        }
        return nullptr;
    }

    // Frees a string's bytes, then returns the cell to the top of the free stack.  The
    // cell's kind is not reset.
    [[gnu::always_inline]] void release(Value* v) {
        if (v->kind == kString) freeString(v);
        if (v->cell < static_cast<uint32_t>(capacity_)) [[likely]]
            freeStack_[freeTop_++] = v;
        else
            drop(v);
    }

    // The free stack itself, for the interpreter's fused instruction sequences, which
    // take and give back several cells at once: depth cells lie below top, and
    // tryAlloc hands out top[-1] first.  Only cells taken from here may be put back
    // directly (they are below the capacity); others go through release().
    intptr_t freeStackDepth() const { return freeTop_; }
    Value** freeStackTop() { return freeStack_.get() + freeTop_; }
    void setFreeStackDepth(intptr_t depth) { freeTop_ = depth; }

    int32_t capacity() const { return capacity_; }
    // Cells handed out and not released.
    int32_t live() const {
        return static_cast<int32_t>(fresh_ - freeTop_ - static_cast<intptr_t>(dropped_.size()));
    }
    // Number of cells whose kind is not -1.
    int32_t touchedCells() const;
    // Cell by number (for tests and diagnostics); cells never handed out read as free.
    const Value* cell(uint32_t number) {
        static constexpr Value kNeverUsed{kFree, 0, {0}};
        return static_cast<int64_t>(number) < fresh_ ? cellAt(number) : &kNeverUsed;
    }

    // Frees a String cell's bytes (the cell stays a String with no data).
    void freeString(Value* v);

    // New string blocks: the text followed by a NUL; a copy of all length bytes of
    // another string.  Throw MemoryRefused when the memory cannot be had.
    StringData* newString(std::string_view text);
    StringData* copyString(const StringData& s);
    // A block of `length` bytes (the length counting the NUL that the caller puts at
    // the end), contents unset; nullptr when a string cannot be that long or the budget
    // or the machine refuses.
    StringData* tryNewStringBlock(uint64_t length);
    // Bytes read from files and save data: a block of n bytes (contents unset) and a
    // NUL after them that the length (n) does not count.  Throws MemoryRefused.
    StringData* newByteString(uint64_t n);
    // Frees a string that no cell owns (yet).
    void discardString(StringData* s);
    // The longest string block (its length field is a signed 32-bit number).
    static constexpr uint64_t kMaxStringLength = INT32_MAX;
    // What one string counts against the budget: its block and the record beside it.
    static constexpr uint64_t stringCost(uint64_t length) { return (length ? length : 1) + 32; }

private:
    static constexpr uint32_t kChunkBits = 12;
    static constexpr uint32_t kChunkSize = 1u << kChunkBits;

    Value* cellAt(uint32_t n) {
        uint32_t chunk = n >> kChunkBits;
        if (chunk >= chunks_.size()) grow(chunk);
        return &chunks_[chunk][n & (kChunkSize - 1)];
    }
    void grow(uint32_t chunk);
    void growFreeStack();
    // A released cell above a shrunk capacity is never handed out again.
    void drop(Value* v) { dropped_.push_back(v); }
    void chargeStorage(uint64_t bytes);
    // A block of blockBytes bytes whose length field is `length`, counted by `length`
    // against the budget; nullptr when refused.
    StringData* tryAllocString(uint64_t blockBytes, uint64_t length);
    StringData* stringBlock(uint64_t blockBytes, uint64_t length);  // throws MemoryRefused

    MemoryBudget* budget_ = nullptr;
    uint64_t storageCharged_ = 0;  // cell chunks and free stack counted against budget_

    std::vector<std::unique_ptr<Value[]>> chunks_;
    // Free stack above the never-used cells; room for every cell handed out so far.
    std::unique_ptr<Value*[]> freeStack_;
    intptr_t freeTop_ = 0;  // not a 32-bit type: Value stores never alias it
    int32_t freeCap_ = 0;
    std::vector<Value*> dropped_;   // released cells numbered capacity or above
    int32_t fresh_ = 0;             // cells below this number have been handed out
    int32_t capacity_ = 0;
};

} // namespace zelk
