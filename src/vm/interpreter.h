#pragma once
#include "vm/runtime.h"

#include <string_view>

namespace zelk {

// Runs the task's byte code until one command or call has executed (or an error
// stopped it).  Returns the task's halted flag.
bool runTask(Runtime& rt, ScriptTask& task);
// Runs the task run after run, as the scheduling pass would call runTask again and
// again: until a run reports the task halted, the quit flag is set, the task is no
// longer due at `now` (wakeTime < now, unsigned) or `budget` runs (at least 1) are
// done.  `runs` is set to the number of runs done.  Returns what the last run returned.
bool runTaskWhileDue(Runtime& rt, ScriptTask& task, uint32_t now, int32_t budget, int32_t& runs);

// Value cells.  allocValue shows the pool warning and returns nullptr when the pool is
// exhausted; consumers treat an empty entry as Void.
Value* reportPoolExhausted(Runtime& rt);
inline Value* allocValue(Runtime& rt) {
    if (Value* v = rt.pool.tryAlloc()) return v;
    return reportPoolExhausted(rt);
}
inline void releaseValue(Runtime& rt, Value* v) {
    if (v) rt.pool.release(v);
}
Value* copyValue(Runtime& rt, const Value& v);
inline Value* makeInt(Runtime& rt, int32_t n) {
    Value* v = allocValue(rt);
    if (v) {
        v->kind = kInt;
        v->i = n;
    }
    return v;
}
Value* makeReal(Runtime& rt, float f);
Value* makeString(Runtime& rt, std::string_view text);

// The value stack.  pushValue reports a fatal error instead of growing past the stack.
void reportStackOverflow(Runtime& rt, ScriptTask& task, Value* v);
inline void pushValue(Runtime& rt, ScriptTask& task, Value* v) {
    if (task.top >= kValueStackSize) {
        reportStackOverflow(rt, task, v);
        return;
    }
    task.valueStack[static_cast<size_t>(task.top++)] = v;
}
inline void pushInt(Runtime& rt, ScriptTask& task, int32_t n) { pushValue(rt, task, makeInt(rt, n)); }
inline void pushReal(Runtime& rt, ScriptTask& task, float f) { pushValue(rt, task, makeReal(rt, f)); }
inline void pushString(Runtime& rt, ScriptTask& task, std::string_view s) {
    pushValue(rt, task, makeString(rt, s));
}
// Takes the top entry off the stack (nullptr when the stack is empty or the entry is).
Value* popRaw(ScriptTask& task);
// Releases the Values above `base`.
void popTo(Runtime& rt, ScriptTask& task, intptr_t base);

// Argument readers.
Value* ngetvarSlow(Runtime& rt, ScriptTask& task, bool follow);
Slot* popTargetSlotSlow(Runtime& rt, ScriptTask& task);

// The variable a register names for reading (the task's own first, then the global
// one), or nullptr.  reg must be 0-1023.
[[gnu::always_inline]] inline Variable* visibleVariable(Runtime& rt, ScriptTask& task, int32_t reg) {
    int idx = task.vars.map[static_cast<size_t>(reg)];
    if (idx >= 0) return task.vars.variables[static_cast<size_t>(idx)];
    idx = rt.globals.map[static_cast<size_t>(reg)];
    return idx >= 0 ? rt.globals.variables[static_cast<size_t>(idx)] : nullptr;
}

// Pops one argument.  The common cases (a plain value, or a scalar variable holding a
// number) are handled here; everything else, with its errors, by ngetvarSlow.
[[gnu::always_inline]] inline Value* ngetvar(Runtime& rt, ScriptTask& task, bool follow = true) {
    if (task.top > 0) {
        Value* v = task.valueStack[static_cast<size_t>(task.top - 1)];
        if (v && v->kind != kVarRef) {
            task.valueStack[static_cast<size_t>(--task.top)] = nullptr;
            return v;
        }
        if (v && static_cast<uint32_t>(v->i) < static_cast<uint32_t>(kRegisterCount)) {
            Variable* var = visibleVariable(rt, task, v->i);
            if (var && var->dim0 == 0) {
                Value* value = var->slots[0];
                if (value && (value->kind == kInt || value->kind == kReal)) {
                    task.valueStack[static_cast<size_t>(--task.top)] = nullptr;
                    rt.pool.release(v);
                    // The copy takes the cell the reference just gave back.
                    Value* copy = allocValue(rt);
                    if (copy) {
                        copy->kind = value->kind;
                        copy->ref = value->ref;
                    }
                    return copy;
                }
            }
        }
    }
    return ngetvarSlow(rt, task, follow);
}
int32_t ngetint(Runtime& rt, ScriptTask& task);
float ngetreal(Runtime& rt, ScriptTask& task);
Variable* ngetbody(Runtime& rt, ScriptTask& task);

// Variable slots.
Variable* variableFor(Runtime& rt, ScriptTask& task, int reg);
void declareGlobal(Runtime& rt, int reg);
Slot* findreg(Runtime& rt, VarTable& table, ScriptTask& task, int reg);
Slot* popSlot(Runtime& rt, ScriptTask& task);
// Pops an assignment target; the common case (a scalar variable that exists and holds
// no reference) is handled here.
[[gnu::always_inline]] inline Slot* popTargetSlot(Runtime& rt, ScriptTask& task) {
    if (task.top > 0) {
        Value* v = task.valueStack[static_cast<size_t>(task.top - 1)];
        if (v && v->kind == kVarRef && static_cast<uint32_t>(v->i) < static_cast<uint32_t>(kRegisterCount)) {
            Variable* var = visibleVariable(rt, task, v->i);
            if (var && var->dim0 == 0 && (!var->slots[0] || var->slots[0]->kind != kRef)) {
                task.valueStack[static_cast<size_t>(--task.top)] = nullptr;
                rt.pool.release(v);
                return &var->slots[0];
            }
        }
    }
    return popTargetSlotSlow(rt, task);
}
// Follows a Ref held in *slot (one level); nullptr, after a fatal error, when the
// reference no longer names a live slot.
Slot* followRef(Runtime& rt, ScriptTask& task, Slot* slot, std::string_view label);

// Conversions used by the argument readers.
int32_t toIntLikeAtoi(std::string_view text);
float toRealLikeAtof(std::string_view text);

// Calls the subroutine at target (the byte code's call instructions).
bool callSubroutine(Runtime& rt, ScriptTask& task, int32_t target);

// Integer results of the operators that combine two integers without any error case;
// false for the other operators.
[[gnu::always_inline]] inline bool intResult(uint8_t opcode, int32_t l, int32_t r, int32_t& out) {
    switch (opcode) {
    case 0x80: out = l == r; return true;
    case 0x81: out = l != r; return true;
    case 0x83: out = l >= r; return true;
    case 0x84: out = l <= r; return true;
    case 0x89: out = static_cast<int32_t>(static_cast<uint32_t>(l) + static_cast<uint32_t>(r)); return true;
    case 0x8A: out = static_cast<int32_t>(static_cast<uint32_t>(l) - static_cast<uint32_t>(r)); return true;
    case 0x8B: out = static_cast<int32_t>(static_cast<uint32_t>(l) * static_cast<uint32_t>(r)); return true;
    case 0x8E: out = l > r; return true;
    case 0x8F: out = l < r; return true;
    default: return false;
    }
}

// Expression operator number opcode - 0x80.
void runOperator(Runtime& rt, ScriptTask& task, uint8_t opcode);
// Equality of two Values as operator 0x80 decides it (nullptr counts as Void).
bool valuesEqual(const Value* l, const Value* r);

} // namespace zelk
