#pragma once
#include "vm/runtime.h"

#include <string_view>

namespace zelk {

// Runs the task's byte code until one command or call has executed (or an error
// stopped it).  Returns the task's halted flag.
bool runTask(Runtime& rt, ScriptTask& task);

// Value cells.  allocValue shows the pool warning and returns nullptr when the pool is
// exhausted; consumers treat an empty entry as Void.
Value* allocValue(Runtime& rt);
inline void releaseValue(Runtime& rt, Value* v) {
    if (v) rt.pool.release(v);
}
Value* copyValue(Runtime& rt, const Value& v);
Value* makeInt(Runtime& rt, int32_t n);
Value* makeReal(Runtime& rt, float f);
Value* makeString(Runtime& rt, std::string_view text);

// The value stack.  pushValue reports a fatal error instead of growing past the stack.
void pushValue(Runtime& rt, ScriptTask& task, Value* v);
inline void pushInt(Runtime& rt, ScriptTask& task, int32_t n) { pushValue(rt, task, makeInt(rt, n)); }
inline void pushReal(Runtime& rt, ScriptTask& task, float f) { pushValue(rt, task, makeReal(rt, f)); }
inline void pushString(Runtime& rt, ScriptTask& task, std::string_view s) {
    pushValue(rt, task, makeString(rt, s));
}
// Takes the top entry off the stack (nullptr when the stack is empty or the entry is).
Value* popRaw(ScriptTask& task);
// Releases the Values above `base`.
void popTo(Runtime& rt, ScriptTask& task, int base);

// Argument readers.
Value* ngetvar(Runtime& rt, ScriptTask& task, bool follow = true);
int32_t ngetint(Runtime& rt, ScriptTask& task);
float ngetreal(Runtime& rt, ScriptTask& task);
Variable* ngetbody(Runtime& rt, ScriptTask& task);

// Variable slots.
Variable* variableFor(Runtime& rt, ScriptTask& task, int reg);
void declareGlobal(Runtime& rt, int reg);
Slot* findreg(Runtime& rt, VarTable& table, ScriptTask& task, int reg);
Slot* popSlot(Runtime& rt, ScriptTask& task);
Slot* popTargetSlot(Runtime& rt, ScriptTask& task);
// Follows a Ref held in *slot (one level); nullptr, after a fatal error, when the
// reference no longer names a live slot.
Slot* followRef(Runtime& rt, ScriptTask& task, Slot* slot, std::string_view label);

// Conversions used by the argument readers.
int32_t toIntLikeAtoi(std::string_view text);
float toRealLikeAtof(std::string_view text);

// Calls the subroutine at target (the byte code's call instructions).
bool callSubroutine(Runtime& rt, ScriptTask& task, int32_t target);

// Expression operator number opcode - 0x80.
void runOperator(Runtime& rt, ScriptTask& task, uint8_t opcode);
// Equality of two Values as operator 0x80 decides it (nullptr counts as Void).
bool valuesEqual(const Value* l, const Value* r);

} // namespace zelk
