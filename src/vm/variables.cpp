/*
 * Keeps the slot arrays behind script variables. Each array is charged to the pool's memory budget
 * when there is one, and it is recorded in the slot registry so that references into it can be
 * checked. The budget and registry are released again when the array is freed. create and clear
 * build and tear down a table's variables. redimension and reshapeEmpty replace one variable's
 * array. redimension allocates the new array before it frees the old one, so a throw from
 * allocSlots leaves the variable as it was. reshapeEmpty frees first and allocates afterwards.
 */
#include "vm/variables.h"

#include <algorithm>
#include <cstdlib>

namespace zelk {

Slot* VariableStore::allocSlots(uint32_t count) {
    MemoryBudget* budget = pool_.budget();
    // The size is computed in 64 bits, so count * sizeof(Slot) cannot wrap for any 32-bit count.
    const uint64_t bytes = uint64_t{count} * sizeof(Slot);
    // The budget is charged before any memory is taken, so a refused charge leaves nothing to
    // undo.
    if (budget) budget->charge(bytes);
    // calloc: the pages of a large array cost nothing until elements are stored.
    auto* slots = static_cast<Slot*>(std::calloc(count, sizeof(Slot)));
    if (!slots) {
        // The charge is given back so that the budget counts only arrays that exist.
        if (budget) budget->release(bytes);
        throw MemoryRefused(MemoryRefused::Reason::Machine, bytes);
    }
    // An array is registered only after calloc succeeded.
    registry_.add(slots, count);
    return slots;
}

// The bytes returned to the budget match those charged, because slotCount always equals the count
// that was passed to allocSlots.
void VariableStore::freeSlots(Variable& v) {
    // Calling this on a variable that is already freed does nothing.
    if (!v.slots) return;
    for (uint32_t i = 0; i < v.slotCount; ++i) releaseSlot(v.slots[i]);
    registry_.remove(v.slots);
    if (MemoryBudget* budget = pool_.budget()) budget->release(uint64_t{v.slotCount} * sizeof(Slot));
    std::free(v.slots);
    v.slots = nullptr;
    v.slotCount = 0;
}

void VariableStore::releaseSlot(Slot& slot) {
    if (slot) {
        // A null slot means empty, and redimension relies on that.
        pool_.release(slot);
        slot = nullptr;
    }
}

Variable* VariableStore::create(VarTable& table, int reg) {
    auto* v = new Variable;
    v->slotCount = 1;
    v->slots = allocSlots(1);
    // The table index is the vector size before the append, so the third variable created gets
    // index 2. reg must lie in 0..kRegisterCount-1 because the map is indexed without a check.
    table.map[static_cast<size_t>(reg)] = static_cast<int16_t>(table.variables.size());
    table.variables.push_back(v);
    return v;
}

void VariableStore::clear(VarTable& table) {
    for (Variable* v : table.variables) {
        freeSlots(*v);
        delete v;
    }
    table.variables.clear();
    // After this reset, find returns nullptr for every register.
    table.map.fill(-1);
}

bool VariableStore::redimension(Variable& v, int32_t first, int32_t second) {
    int64_t newW, newH;
    if (first < 0) {
        // A negative height is no shape at all: refused like an oversized array.
        if (second < 0) return false;
        // Example: first = -3 and second = 4 give a width of 3, a height of 4 and 12 elements.
        newW = -static_cast<int64_t>(first);
        newH = second;
    } else {
        // For a 1-D shape, first = 0 still means one element, and dim1 is stored as 0.
        newW = first == 0 ? 1 : first;
        newH = 1;
        second = 0;
    }
    int64_t oldW, oldH;
    if (v.dim0 == 0) {
        oldW = 1;
        oldH = 1;
    } else if (v.dim0 > 0) {
        oldW = v.dim0;
        oldH = 1;
    } else {
        oldW = -static_cast<int64_t>(v.dim0);
        oldH = v.dim1;
    }
    // Example: -4096 × 4096 is 16,777,216, exactly kMaxElements, so it is accepted. A 4097th row
    // is refused.
    uint64_t count = static_cast<uint64_t>(newW) * static_cast<uint64_t>(newH);
    if (count > kMaxElements) return false;
    // A 2-D shape with height 0 gives count 0, but one slot is still allocated, so slots is never
    // null.
    Slot* slots = allocSlots(static_cast<uint32_t>(count ? count : 1));
    // Only the part both shapes share is carried over (the rest of a large new array
    // is never touched, so its pages cost nothing until used).
    const int64_t keptH = std::min(newH, oldH), keptW = std::min(newW, oldW);
    // Element (k, j) moves from k + j*oldW to k + j*newW. Example: going from 3×2 to 2×3, element
    // (1,1) moves from index 4 to index 3.
    for (int64_t j = 0; j < keptH; ++j)
        for (int64_t k = 0; k < keptW; ++k) {
            uint64_t from = static_cast<uint64_t>(k + j * oldW);
            if (from < v.slotCount) {
                slots[k + j * newW] = v.slots[from];
                // Moved slots are nulled so that freeSlots below releases only the elements left
                // behind.
                v.slots[from] = nullptr;
            }
        }
    freeSlots(v);
    v.slots = slots;
    v.slotCount = static_cast<uint32_t>(count ? count : 1);
    v.dim0 = first;
    v.dim1 = second;
    return true;
}

// n must be at least 1. The old array is freed before the new one is allocated.
void VariableStore::reshapeEmpty(Variable& v, int32_t n) {
    freeSlots(v);
    v.slots = allocSlots(static_cast<uint32_t>(n));
    v.slotCount = static_cast<uint32_t>(n);
    v.dim0 = n;
    v.dim1 = 0;
}

} // namespace zelk
