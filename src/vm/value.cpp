#include "vm/value.h"

#include "vm/messages.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace zelk {

const std::string& kindName(int32_t kind) {
    static const std::string names[] = {
        sj("未使用変数"),       sj("型なし（無意味数）"), sj("整数"),
        sj("小数"),             sj("文字列"),             sj("変数"),
        sj("参照"),             sj("ラベルオフセット"),   sj("定数化文字列"),
        sj("ラベル差分"),       sj("参照"),
    };
    static const std::string unknown = "?";
    if (kind < -1 || kind > 9) return unknown;
    return names[kind + 1];
}

ValuePool::~ValuePool() {
    // The budget may be gone already: nothing is given back to it here.
    budget_ = nullptr;
    // Only cells handed out can own a string.
    for (int32_t n = 0; n < fresh_; ++n) {
        Value* v = cellAt(static_cast<uint32_t>(n));
        if (v->kind == kString && v->s) freeString(v);
    }
}

void ValuePool::chargeStorage(uint64_t bytes) {
    if (budget_) budget_->charge(bytes);
    storageCharged_ += bytes;
}

void ValuePool::grow(uint32_t chunk) {
    while (chunks_.size() <= chunk) {
        chargeStorage(kChunkSize * sizeof(Value));
        // Left unset: a cell is set up when it is first handed out (tryAlloc), and
        // nothing reads the cells above the ones handed out.  Clearing the whole chunk
        // up front cost more than a short script's run.
        chunks_.push_back(std::make_unique_for_overwrite<Value[]>(kChunkSize));
    }
}

void ValuePool::build(int32_t capacity) {
    if (capacity < 0) capacity = 0;
    // Which of the cells handed out so far are free again; the others are live.
    std::vector<bool> isFree(static_cast<size_t>(fresh_), false);
    for (intptr_t i = 0; i < freeTop_; ++i) isFree[freeStack_[i]->cell] = true;
    for (Value* v : dropped_) isFree[v->cell] = true;
    int32_t frontier = 0;  // one past the highest live cell
    for (int32_t n = 0; n < fresh_; ++n) {
        Value* v = cellAt(static_cast<uint32_t>(n));
        if (!isFree[static_cast<size_t>(n)]) {
            frontier = n + 1;
            continue;
        }
        if (v->kind == kString && v->s) freeString(v);
        v->kind = kFree;
        v->s = nullptr;
    }
    if (frontier > freeCap_) chargeStorage(static_cast<uint64_t>(frontier - freeCap_) * sizeof(Value*));
    freeCap_ = std::max(frontier, 0);
    freeStack_ = std::make_unique_for_overwrite<Value*[]>(static_cast<size_t>(freeCap_) + 1);
    freeTop_ = 0;
    dropped_.clear();
    capacity_ = capacity;
    fresh_ = frontier;
    // Free cells below the live frontier go on the stack so that the lowest number is
    // handed out first, as from a freshly built list.
    for (int32_t n = std::min(frontier, capacity) - 1; n >= 0; --n)
        if (isFree[static_cast<size_t>(n)]) freeStack_[freeTop_++] = cellAt(static_cast<uint32_t>(n));
    for (int32_t n = capacity; n < frontier; ++n)
        if (isFree[static_cast<size_t>(n)]) dropped_.push_back(cellAt(static_cast<uint32_t>(n)));
}

void ValuePool::growFreeStack() {
    int32_t cap = std::max<int32_t>(4096, freeCap_ > INT32_MAX / 2 ? INT32_MAX : freeCap_ * 2);
    chargeStorage(static_cast<uint64_t>(cap - freeCap_) * sizeof(Value*));
    auto bigger = std::make_unique_for_overwrite<Value*[]>(static_cast<size_t>(cap) + 1);
    for (intptr_t i = 0; i < freeTop_; ++i) bigger[i] = freeStack_[i];
    freeStack_ = std::move(bigger);
    freeCap_ = cap;
}

int32_t ValuePool::touchedCells() const {
    int32_t count = 0;
    for (int32_t n = 0; n < fresh_; ++n)
        if (chunks_[static_cast<uint32_t>(n) >> kChunkBits][static_cast<uint32_t>(n) & (kChunkSize - 1)].kind != kFree)
            ++count;
    return count;
}

void ValuePool::freeString(Value* v) {
    if (v->s) {
        discardString(v->s);
        v->s = nullptr;
    }
}

void ValuePool::discardString(StringData* s) {
    if (!s) return;
    // The charge follows the length field, which never changes after the string is
    // made: what was counted is given back exactly.
    if (budget_) budget_->release(stringCost(static_cast<uint64_t>(std::max(s->length, 0))));
    std::free(s->data);
    delete s;
}

StringData* ValuePool::tryAllocString(uint64_t blockBytes, uint64_t length) {
    if (length > kMaxStringLength || blockBytes > kMaxStringLength + 1) return nullptr;
    if (budget_ && !budget_->tryCharge(stringCost(length))) return nullptr;
    auto* s = new (std::nothrow) StringData;
    char* data = s ? static_cast<char*>(std::malloc(blockBytes ? blockBytes : 1)) : nullptr;
    if (!data) {
        delete s;
        if (budget_) budget_->release(stringCost(length));
        return nullptr;
    }
    s->data = data;
    s->length = static_cast<int32_t>(length);
    return s;
}

StringData* ValuePool::stringBlock(uint64_t blockBytes, uint64_t length) {
    if (length > kMaxStringLength) throw MemoryRefused(MemoryRefused::Reason::Size, length);
    if (budget_ && !budget_->fits(stringCost(length)))
        throw MemoryRefused(MemoryRefused::Reason::Budget, length, budget_->limit());
    if (StringData* s = tryAllocString(blockBytes, length)) return s;
    throw MemoryRefused(MemoryRefused::Reason::Machine, blockBytes);
}

StringData* ValuePool::tryNewStringBlock(uint64_t length) { return tryAllocString(length, length); }

StringData* ValuePool::newString(std::string_view text) {
    const uint64_t length = static_cast<uint64_t>(text.size()) + 1;
    StringData* s = stringBlock(length, length);
    if (!text.empty()) std::memcpy(s->data, text.data(), text.size());
    s->data[text.size()] = 0;
    return s;
}

StringData* ValuePool::copyString(const StringData& src) {
    uint64_t n = src.length > 0 ? static_cast<uint64_t>(src.length) : 0;
    StringData* s = stringBlock(n, n);
    if (n) std::memcpy(s->data, src.data, n);
    else s->data[0] = 0;
    return s;
}

StringData* ValuePool::newByteString(uint64_t n) {
    StringData* s = stringBlock(n + 1, n);
    s->data[n] = 0;
    return s;
}

} // namespace zelk
