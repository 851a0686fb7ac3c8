#pragma once
#include "vm/value.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace zelk {

class ValuePool;

// Every live slot array, so that a reference (a slot address held in a Ref) can be
// checked before it is followed: redimensioning a variable or ending the task that owns
// it leaves references to its old slots pointing at nothing.
class SlotRegistry {
public:
    void add(Slot* slots, uint32_t count) { ranges_[slots] = count; }
    void remove(Slot* slots) { ranges_.erase(slots); }
    // True when p is the address of a slot of a live variable.
    bool contains(const Slot* p) const {
        auto it = ranges_.upper_bound(p);
        if (it == ranges_.begin()) return false;
        --it;
        return p >= it->first && p < it->first + it->second;
    }

private:
    std::map<const Slot*, uint32_t> ranges_;
};

// A scalar (dim0 = 0), a one-dimensional array (dim0 > 0 elements) or a two-dimensional
// array (width -dim0, height dim1; element (i, j) at i + j * width).
struct Variable {
    int32_t dim0 = 0;
    int32_t dim1 = 0;
    uint32_t slotCount = 0;
    Slot* slots = nullptr;  // owned; each slot empty or owning one Value

    Variable() = default;
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;
};

constexpr int kRegisterCount = 1024;

// One task's (or the global) variables: appended in order of creation, looked up by
// register number through the map.
struct VarTable {
    std::vector<Variable*> variables;  // owned
    std::array<int16_t, kRegisterCount> map;

    VarTable() { map.fill(-1); }
    VarTable(const VarTable&) = delete;
    VarTable& operator=(const VarTable&) = delete;

    Variable* find(int reg) const {
        int idx = map[static_cast<size_t>(reg)];
        return idx < 0 ? nullptr : variables[static_cast<size_t>(idx)];
    }
};

// The variable store: creating, reshaping and freeing variables, with the slot
// registry kept in step.
class VariableStore {
public:
    VariableStore(ValuePool& pool) : pool_(pool) {}

    // A new scalar for the register, appended to the table.
    Variable* create(VarTable& table, int reg);
    // Frees every variable of the table with its Values; the map is reset.
    void clear(VarTable& table);
    // Statement 0x21: reshapes the variable, keeping the elements that still fit.
    // False (and nothing changed) when the new shape has more than kMaxElements or a
    // negative height.  Slot arrays count against the pool's memory budget: a refusal
    // throws MemoryRefused, also with nothing changed.
    bool redimension(Variable& v, int32_t first, int32_t second);
    static constexpr uint64_t kMaxElements = 1u << 24;
    // Releases every element and makes the variable a one-dimensional array of n
    // empty slots (n >= 1).
    void reshapeEmpty(Variable& v, int32_t n);
    // Releases a slot's Value, leaving it empty.
    void releaseSlot(Slot& slot);

    const SlotRegistry& registry() const { return registry_; }

private:
    Slot* allocSlots(uint32_t count);
    void freeSlots(Variable& v);

    ValuePool& pool_;
    SlotRegistry registry_;
};

} // namespace zelk
