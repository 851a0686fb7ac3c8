#include "vm/value.h"

#include "vm/messages.h"

#include <algorithm>
#include <cstdlib>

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
    for (auto& chunk : chunks_) {
        for (uint32_t i = 0; i < kChunkSize; ++i)
            if (chunk[i].kind == kString && chunk[i].s) freeString(&chunk[i]);
    }
}

void ValuePool::grow(uint32_t chunk) {
    while (chunks_.size() <= chunk) {
        auto block = std::make_unique<Value[]>(kChunkSize);
        for (uint32_t i = 0; i < kChunkSize; ++i) {
            block[i].kind = kFree;
            block[i].cell = static_cast<uint32_t>(chunks_.size()) * kChunkSize + i;
            block[i].s = nullptr;
        }
        chunks_.push_back(std::move(block));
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
    freeCap_ = std::max(frontier, 0);
    freeStack_ = std::make_unique<Value*[]>(static_cast<size_t>(freeCap_) + 1);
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
    auto bigger = std::make_unique<Value*[]>(static_cast<size_t>(cap) + 1);
    for (intptr_t i = 0; i < freeTop_; ++i) bigger[i] = freeStack_[i];
    freeStack_ = std::move(bigger);
    freeCap_ = cap;
}

int32_t ValuePool::touchedCells() const {
    int32_t count = 0;
    for (const auto& chunk : chunks_)
        for (uint32_t i = 0; i < kChunkSize; ++i)
            if (chunk[i].kind != kFree) ++count;
    return count;
}

void ValuePool::freeString(Value* v) {
    if (v->s) {
        std::free(v->s->data);
        delete v->s;
        v->s = nullptr;
    }
}

StringData* makeStringData(std::string_view text) {
    auto* s = new StringData;
    s->length = static_cast<int32_t>(text.size() + 1);
    s->data = static_cast<char*>(std::malloc(text.size() + 1));
    if (!text.empty()) std::memcpy(s->data, text.data(), text.size());
    s->data[text.size()] = 0;
    return s;
}

StringData* copyStringData(const StringData& src) {
    auto* s = new StringData;
    s->length = src.length;
    size_t n = src.length > 0 ? static_cast<size_t>(src.length) : 0;
    s->data = static_cast<char*>(std::malloc(n ? n : 1));
    if (n) std::memcpy(s->data, src.data, n);
    else s->data[0] = 0;
    return s;
}

} // namespace zelk
