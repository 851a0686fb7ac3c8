/*
 * Throwing forms of the budget checks: refusals raise MemoryRefused carrying the Budget reason,
 * requested bytes and limit.
 */
#include "vm/memory_budget.h"

namespace zelk {

void MemoryBudget::charge(uint64_t bytes) {
    if (!tryCharge(bytes)) throw MemoryRefused(MemoryRefused::Reason::Budget, bytes, limit_);
}

void MemoryBudget::require(uint64_t bytes) const {
    if (!fits(bytes)) throw MemoryRefused(MemoryRefused::Reason::Budget, bytes, limit_);
}

} // namespace zelk
