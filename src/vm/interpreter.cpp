#include "vm/interpreter.h"

#include "vm/decoded_code.h"
#include "vm/errors.h"
#include "vm/format.h"
#include "vm/messages.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zelk {

// ---------------------------------------------------------------------------
// Cells

Value* reportPoolExhausted(Runtime& rt) {
    platform::MessageBoxRequest box;
    box.caption = sj("システムの警告");
    box.text = sj("変数使用数が最大値を超えました");
    box.ownedByMainWindow = false;
    rt.platform.ui->messageBox(box);
    return nullptr;
}

Value* copyValue(Runtime& rt, const Value& src) {
    Value* v = allocValue(rt);
    if (!v) return nullptr;
    if (src.kind == kString) {
        // Void until the bytes exist: a refused copy (MemoryRefused) leaves a harmless cell.
        v->kind = kVoid;
        v->s = src.s ? rt.pool.copyString(*src.s) : rt.pool.newString({});
        v->kind = kString;
    } else {
        v->kind = src.kind;
        v->ref = src.ref;  // copies whichever payload the kind uses
    }
    return v;
}

Value* makeReal(Runtime& rt, float f) {
    Value* v = allocValue(rt);
    if (v) {
        v->kind = kReal;
        v->f = f;
    }
    return v;
}

Value* makeString(Runtime& rt, std::string_view text) {
    Value* v = allocValue(rt);
    if (v) {
        v->kind = kVoid;
        v->s = rt.pool.newString(text);
        v->kind = kString;
    }
    return v;
}

// ---------------------------------------------------------------------------
// Stack

void reportStackOverflow(Runtime& rt, ScriptTask& task, Value* v) {
    releaseValue(rt, v);
    scriptError(rt, task, sj("値スタックがあふれました"), sj("実行時のエラー"));
}

Value* popRaw(ScriptTask& task) {
    if (task.top <= 0) return nullptr;
    Value*& slot = task.valueStack[static_cast<size_t>(--task.top)];
    Value* v = slot;
    slot = nullptr;
    return v;
}

void popTo(Runtime& rt, ScriptTask& task, intptr_t base) {
    if (base < 0) base = 0;
    while (task.top > base) releaseValue(rt, popRaw(task));
}

// ---------------------------------------------------------------------------
// Variables

Variable* variableFor(Runtime& rt, ScriptTask& task, int reg) {
    if (Variable* v = task.vars.find(reg)) return v;
    if (Variable* v = rt.globals.find(reg)) return v;
    return rt.store.create(task.vars, reg);
}

void declareGlobal(Runtime& rt, int reg) {
    if (rt.globals.map[static_cast<size_t>(reg)] != -1) return;
    rt.store.create(rt.globals, reg);
}

namespace {

bool registerInRange(Runtime& rt, ScriptTask& task, int32_t reg, const char* label) {
    if (reg >= 0 && reg < kRegisterCount) return true;
    scriptError(rt, task, format(sj("変数番号が範囲外です(#%x)").c_str(), reg), label);
    return false;
}

// Pops the indices of an element of `var`.  With report set, out-of-range indices are
// the fatal errors of findreg; otherwise they just give nullptr.
Slot* popElement(Runtime& rt, ScriptTask& task, Variable& var, int reg, bool report) {
    if (var.dim0 == 0) return &var.slots[0];
    int32_t i = ngetint(rt, task);
    if (var.dim0 < 0) {
        int32_t w = -var.dim0;
        if (i >= 0 && i < w) {
            int32_t j = ngetint(rt, task);
            if (j >= 0 && j < var.dim1) {
                uint64_t idx = static_cast<uint64_t>(i) + static_cast<uint64_t>(j) * static_cast<uint64_t>(w);
                if (idx < var.slotCount) return &var.slots[idx];
            }
            if (report)
                scriptError(rt, task,
                            format(sj("２次配列参照が範囲外です(変数:#%x[hex],id:(%d,%d)[d],max:(%d,%d)[d])").c_str(),
                                   reg, i, j, w, var.dim1),
                            "findreg");
            return nullptr;
        }
        if (report)
            scriptError(rt, task,
                        format(sj("２次配列参照が範囲外です(変数:#%x[hex],id:(%d,%d)[d],max:(%d,%d)[d])").c_str(),
                               reg, i, -1, w, var.dim1),
                        "findreg");
        return nullptr;
    }
    if (i >= 0 && i < var.dim0 && static_cast<uint32_t>(i) < var.slotCount) return &var.slots[i];
    if (report)
        scriptError(rt, task,
                    format(sj("配列参照が範囲外です(変数:#%x[hex],id:%d[d],max:%d[d])").c_str(), reg, i,
                           var.dim0),
                    "findreg");
    return nullptr;
}

} // namespace

Slot* findreg(Runtime& rt, VarTable& table, ScriptTask& task, int reg) {
    Variable* var = table.find(reg);
    if (!var) return nullptr;
    return popElement(rt, task, *var, reg, true);
}

Slot* followRef(Runtime& rt, ScriptTask& task, Slot* slot, std::string_view label) {
    Value* v = *slot;
    if (!v || v->kind != kRef) return slot;
    if (!rt.store.registry().contains(v->ref)) {
        scriptError(rt, task, sj("参照先の変数はもうありません"), label);
        return nullptr;
    }
    return v->ref;
}

Slot* popSlot(Runtime& rt, ScriptTask& task) {
    Value* raw = popRaw(task);
    if (!raw) {
        scriptError(rt, task, sj("変数がありません"), "ngetbody");
        return nullptr;
    }
    if (raw->kind != kVarRef) {
        releaseValue(rt, raw);
        scriptError(rt, task, sj("変数名ではありません"), "ngetbody");
        return nullptr;
    }
    int32_t reg = raw->i;
    releaseValue(rt, raw);
    if (!registerInRange(rt, task, reg, "ngetbody")) return nullptr;
    Variable* var = variableFor(rt, task, reg);
    return popElement(rt, task, *var, reg, false);
}

Slot* popTargetSlotSlow(Runtime& rt, ScriptTask& task) {
    Slot* slot = popSlot(rt, task);
    if (!slot) return nullptr;
    return followRef(rt, task, slot, "ngetbody");
}

// ---------------------------------------------------------------------------
// Argument readers

namespace {

// An element of a one-dimensional array read with an index that is an Int or a scalar
// variable holding one (array loops).  The general path gives back the array's
// reference cell and the index cell, takes the index cell again for the index's copy
// (when it was a variable) and gives it back, then takes it once more for the copy of
// the element: the element ends up in the index cell and the reference cell is free.
// Done here in one step when nothing can go wrong (index in range, the element set and
// neither a string nor a reference, both cells below the pool's capacity); nullptr
// otherwise, with nothing changed.
Value* readArrayElement(Runtime& rt, ScriptTask& task) {
    if (task.top < 2) return nullptr;
    Value* ref = task.valueStack[static_cast<size_t>(task.top - 1)];
    Value* index = task.valueStack[static_cast<size_t>(task.top - 2)];
    if (!ref || !index || ref->kind != kVarRef ||
        static_cast<uint32_t>(ref->i) >= static_cast<uint32_t>(kRegisterCount))
        return nullptr;
    Variable* var = visibleVariable(rt, task, ref->i);
    if (!var || var->dim0 <= 0) return nullptr;
    int32_t i;
    if (index->kind == kInt) {
        i = index->i;
    } else if (index->kind == kVarRef && static_cast<uint32_t>(index->i) < static_cast<uint32_t>(kRegisterCount)) {
        Variable* iv = visibleVariable(rt, task, index->i);
        if (!iv || iv->dim0 != 0 || !iv->slots[0] || iv->slots[0]->kind != kInt) return nullptr;
        i = iv->slots[0]->i;
    } else {
        return nullptr;
    }
    if (i < 0 || i >= var->dim0 || static_cast<uint32_t>(i) >= var->slotCount) return nullptr;
    const Value* element = var->slots[i];
    if (!element || element->kind == kString || element->kind == kRef) return nullptr;
    const auto capacity = static_cast<uint32_t>(rt.pool.capacity());
    if (ref->cell >= capacity || index->cell >= capacity) return nullptr;
    task.valueStack[static_cast<size_t>(task.top - 1)] = nullptr;
    task.valueStack[static_cast<size_t>(task.top - 2)] = nullptr;
    task.top -= 2;
    rt.pool.release(ref);
    index->kind = element->kind;
    index->ref = element->ref;
    return index;
}

} // namespace

Value* ngetvarSlow(Runtime& rt, ScriptTask& task, bool follow) {
    if (Value* element = readArrayElement(rt, task)) return element;
    if (task.top <= 0) {
        scriptError(rt, task, sj("パラメータがたりません"), "ngetvar");
        return nullptr;
    }
    Value* raw = popRaw(task);
    if (!raw || raw->kind != kVarRef) return raw;
    int32_t reg = raw->i;
    releaseValue(rt, raw);
    if (!registerInRange(rt, task, reg, "ngetvar")) return nullptr;
    Slot* slot;
    if (task.vars.map[static_cast<size_t>(reg)] != -1)
        slot = findreg(rt, task.vars, task, reg);
    else if (rt.globals.map[static_cast<size_t>(reg)] != -1)
        slot = findreg(rt, rt.globals, task, reg);
    else {
        scriptError(rt, task, format(sj("未使用変数(#%x[hex])を使用しました").c_str(), reg), "ngetvar");
        return nullptr;
    }
    if (!slot) return nullptr;
    if (!*slot) {
        scriptError(rt, task, format(sj("未初期化変数(#%x[hex])を使用しました").c_str(), reg), "ngetvar");
        return nullptr;
    }
    if (follow && (*slot)->kind == kRef) {
        slot = followRef(rt, task, slot, "ngetvar");
        if (!slot) return nullptr;
        if (!*slot) {
            scriptError(rt, task, format(sj("未初期化変数(#%x[hex])を使用しました").c_str(), reg),
                        "ngetvar");
            return nullptr;
        }
    }
    return copyValue(rt, **slot);
}

int32_t toIntLikeAtoi(std::string_view text) {
    std::string s(text);
    return static_cast<int32_t>(std::strtol(s.c_str(), nullptr, 10));
}

float toRealLikeAtof(std::string_view text) {
    std::string s(text);
    return static_cast<float>(std::strtod(s.c_str(), nullptr));
}

namespace {

// Converts a popped Value for ngetint / ngetreal; reports the kinds that have no number.
template <typename T, typename FromText>
T numberOf(Runtime& rt, ScriptTask& task, Value* v, const char* label, FromText fromText) {
    if (!v) return T(0);
    T result = T(0);
    switch (v->kind) {
    case kInt:
        result = static_cast<T>(v->i);
        break;
    case kReal:
        if constexpr (std::is_same_v<T, int32_t>) {
            // Toward zero; values beyond the 32-bit range give the x86 "indefinite" integer.
            float f = v->f;
            result = (f > -2147483649.0f && f < 2147483648.0f) ? static_cast<int32_t>(f)
                                                                  : INT32_MIN;
        } else {
            result = v->f;
        }
        break;
    case kString:
        result = fromText(v->s ? v->s->text() : std::string_view{});
        break;
    case kVoid:
        scriptError(rt, task, sj("パラメータがありません"), label);
        break;
    default:
        scriptError(rt, task,
                    format(sj("数値化できないパラメータです(%s)").c_str(), kindName(v->kind).c_str()),
                    label);
        break;
    }
    releaseValue(rt, v);
    return result;
}

} // namespace

int32_t ngetint(Runtime& rt, ScriptTask& task) {
    Value* v = nullptr;
    if (task.top > 0) {
        v = task.valueStack[static_cast<size_t>(task.top - 1)];
        // The common case: a plain integer on the stack.
        if (v && v->kind == kInt) {
            int32_t n = v->i;
            task.valueStack[static_cast<size_t>(--task.top)] = nullptr;
            rt.pool.release(v);
            return n;
        }
    }
    v = ngetvar(rt, task, true);
    return numberOf<int32_t>(rt, task, v, "ngetint", toIntLikeAtoi);
}

float ngetreal(Runtime& rt, ScriptTask& task) {
    Value* v = ngetvar(rt, task, true);
    return numberOf<float>(rt, task, v, "ngetreal", toRealLikeAtof);
}

Variable* ngetbody(Runtime& rt, ScriptTask& task) {
    if (task.top <= 0) {
        scriptError(rt, task, sj("変数がありません"), "ngetbody");
        return nullptr;
    }
    Value* raw = popRaw(task);
    if (!raw || raw->kind != kVarRef) {
        releaseValue(rt, raw);
        scriptError(rt, task, sj("変数名ではありません"), "ngetbody");
        return nullptr;
    }
    int32_t reg = raw->i;
    releaseValue(rt, raw);
    if (!registerInRange(rt, task, reg, "ngetbody")) return nullptr;
    return variableFor(rt, task, reg);
}

// ---------------------------------------------------------------------------
// Calls

bool callSubroutine(Runtime& rt, ScriptTask& task, int32_t target) {
    if (task.returnDepth >= kReturnStackSize) {
        scriptError(rt, task,
                    sj("リターンスタックレベルを超えました\n不当な再帰呼び出しと思われます"),
                    "(call)");
    } else if (task.frameDepth >= kFrameStackSize) {
        scriptError(rt, task,
                    sj("パラメータスタックレベルを超えました\n不当な再帰呼び出しと思われます"),
                    "(call)");
    } else {
        task.returnStack[static_cast<size_t>(task.returnDepth++)] = task.code.pc;
        task.code.pc = target;
        task.frameStack[static_cast<size_t>(task.frameDepth++)] = task.top;
    }
    if (task.code.pc < 0 || task.code.pc >= task.code.size) {
        scriptError(rt, task, sj("未定義ラベルを関数呼び出しに使用しました"), "(call)");
        return false;
    }
    return task.halted;
}

// ---------------------------------------------------------------------------
// Fetch loop

namespace {

void reportOutsideCode(Runtime& rt, ScriptTask& task, int32_t address) {
    scriptError(rt, task,
                format(sj("アドレス%5d : コードの範囲外を実行しようとしました").c_str(), address),
                sj("実行時のエラー"));
}

void reportBadString(Runtime& rt, ScriptTask& task, int32_t offset, int32_t opAddress) {
    scriptError(rt, task,
                format(sj("アドレス%5d : 文字列の位置がコードの範囲外です(%d)").c_str(), opAddress, offset),
                sj("実行時のエラー"));
}

// A literal checked when the code was decoded: its text lies inside the block.
Value* makeStringLiteral(Runtime& rt, ScriptTask& task, int32_t offset) {
    const uint8_t* literal = task.code.data + offset;
    const size_t n = static_cast<size_t>(literal[0] | (literal[1] << 8));
    return makeTemplateString(rt, task, literal + 2, n);
}

// The number an operand stands for when it is an Int or a scalar variable holding one;
// nullptr for everything else (which the general operator code handles).
[[gnu::always_inline]] inline const Value* plainInt(Runtime& rt, ScriptTask& task, const Value* v) {
    if (!v) return nullptr;
    if (v->kind == kInt) return v;
    if (v->kind != kVarRef || static_cast<uint32_t>(v->i) >= static_cast<uint32_t>(kRegisterCount)) return nullptr;
    Variable* var = visibleVariable(rt, task, v->i);
    if (!var || var->dim0 != 0) return nullptr;
    const Value* value = var->slots[0];
    return value && value->kind == kInt ? value : nullptr;
}

// The value of a scalar variable (register checked when the code was decoded) that
// holds an Int, or nullptr.
[[gnu::always_inline]] inline const Value* intVariable(Runtime& rt, ScriptTask& task, int32_t reg) {
    Variable* var = visibleVariable(rt, task, reg);
    if (!var || var->dim0 != 0) return nullptr;
    const Value* value = var->slots[0];
    return value && value->kind == kInt ? value : nullptr;
}

// Binary operators on two integers, with the cells taken and given back in the same
// order as the general path (reading a variable gives its reference cell back and
// takes it again for the copy, so the pool ends in the same state).
[[gnu::always_inline]] inline bool fastIntOperator(Runtime& rt, ScriptTask& task, uint8_t opcode) {
    if (task.top < 2) return false;
    Value* r = task.valueStack[static_cast<size_t>(task.top - 1)];
    Value* l = task.valueStack[static_cast<size_t>(task.top - 2)];
    const Value* rv = plainInt(rt, task, r);
    if (!rv) return false;
    const Value* lv = plainInt(rt, task, l);
    if (!lv) return false;
    int32_t n;
    if (!intResult(opcode, lv->i, rv->i, n)) return false;
    Value* result = rt.pool.tryAlloc();
    if (!result) return false;
    result->kind = kInt;
    result->i = n;
    task.valueStack[static_cast<size_t>(task.top - 1)] = nullptr;
    task.valueStack[static_cast<size_t>(task.top - 2)] = result;
    task.top -= 1;
    rt.pool.release(l);
    rt.pool.release(r);
    return true;
}

// Assignment of a plain number, or of a scalar variable holding one, to a scalar
// variable that holds no reference; cells are taken and given back as the general
// path does.
[[gnu::always_inline]] inline bool fastAssign(Runtime& rt, ScriptTask& task) {
    if (task.top < 2) return false;
    Value* v = task.valueStack[static_cast<size_t>(task.top - 1)];
    Value* target = task.valueStack[static_cast<size_t>(task.top - 2)];
    if (!v || (v->kind != kInt && v->kind != kReal)) return false;
    if (!target || target->kind != kVarRef ||
        static_cast<uint32_t>(target->i) >= static_cast<uint32_t>(kRegisterCount))
        return false;
    Variable* var = visibleVariable(rt, task, target->i);
    if (!var || var->dim0 != 0) return false;
    Slot& slot = var->slots[0];
    if (slot && slot->kind == kRef) return false;
    task.valueStack[static_cast<size_t>(task.top - 1)] = nullptr;
    task.valueStack[static_cast<size_t>(task.top - 2)] = nullptr;
    task.top -= 2;
    rt.pool.release(target);
    if (slot != v && slot) rt.pool.release(slot);
    slot = v;
    return true;
}

// The one-byte jumps with a plain integer condition and a valid label, done in place
// with the same effect as the statements (both cells released, condition first).
[[gnu::always_inline]] inline bool fastIfgoto(Runtime& rt, ScriptTask& task) {
    if (task.top < 2 || !rt.commands.get(0x02)) return false;
    Value* cond = task.valueStack[static_cast<size_t>(task.top - 1)];
    Value* target = task.valueStack[static_cast<size_t>(task.top - 2)];
    if (!cond || cond->kind != kInt || !target || target->kind != kLabel || target->i < 0) return false;
    if (cond->i == 0) task.code.pc = target->i;
    task.valueStack[static_cast<size_t>(task.top - 1)] = nullptr;
    task.valueStack[static_cast<size_t>(task.top - 2)] = nullptr;
    task.top -= 2;
    rt.pool.release(cond);
    rt.pool.release(target);
    return true;
}

[[gnu::always_inline]] inline bool fastGoto(Runtime& rt, ScriptTask& task) {
    if (task.top < 1 || !rt.commands.get(0x01)) return false;
    Value* target = task.valueStack[static_cast<size_t>(task.top - 1)];
    if (!target || target->kind != kLabel) return false;
    task.code.pc = target->i;
    task.valueStack[static_cast<size_t>(--task.top)] = nullptr;
    rt.pool.release(target);
    return true;
}

// The fused sequences.  Each does exactly what its instructions would do one by one
// (the same cells taken from the pool, written and given back in the same order, the
// same variables changed), but only when none of them could take a slow path: every
// variable exists and holds what the fast path needs, the value stack has room and
// the pool's free stack holds every cell the sequence takes (so nothing can fail or
// grow).  Otherwise they return false and the instructions run one by one.

// The cell i places below the top of the free stack.  Loaded one by one on purpose:
// the sequence before stored these entries one by one, and a wide load over several
// such stores waits for all of them to reach the cache.
[[gnu::always_inline]] inline Value* freeCell(Value** top, int i) {
    return static_cast<Value* const volatile*>(top)[-i];
}

// The value of an operand of a fused form: an integer push or a variable holding an Int.
[[gnu::always_inline]] inline bool operandValue(Runtime& rt, ScriptTask& task, const DecodedStep& s,
                                                bool isVar, int32_t& out) {
    if (!isVar) {
        out = s.operand;
        return true;
    }
    const Value* v = intVariable(rt, task, s.operand);
    if (!v) return false;
    out = v->i;
    return true;
}

// The cell an operand push writes.
[[gnu::always_inline]] inline void writeOperandCell(Value* c, const DecodedStep& s, bool isVar) {
    c->kind = isVar ? kVarRef : kInt;
    c->i = s.operand;
}

// The target of an assignment: a scalar variable holding no reference.
[[gnu::always_inline]] inline Slot* plainTarget(Runtime& rt, ScriptTask& task, int32_t reg) {
    Variable* var = visibleVariable(rt, task, reg);
    if (!var || var->dim0 != 0) return nullptr;
    Slot* slot = &var->slots[0];
    if (*slot && (*slot)->kind == kRef) return nullptr;
    return slot;
}

// var a; X; Y; op; set
[[gnu::always_inline]] inline bool fusedAssignExpr(Runtime& rt, ScriptTask& task, const DecodedStep* e) {
    const DecodedStep& x = e[e->length];
    const DecodedStep& y = (&x)[x.length];
    if (task.top > kValueStackSize - 3) return false;
    Slot* slot = plainTarget(rt, task, e->operand);
    if (!slot) return false;
    const bool xVar = e->aux & DecodedStep::kXVar, yVar = e->aux & DecodedStep::kYVar;
    int32_t l, r, n = 0;
    if (!operandValue(rt, task, x, xVar, l) || !operandValue(rt, task, y, yVar, r)) return false;
    intResult(e->fusedOperator(), l, r, n);
    ValuePool& pool = rt.pool;
    const intptr_t depth = pool.freeStackDepth();
    if (depth < 4) return false;
    Value** free = pool.freeStackTop();
    Value* target = freeCell(free, 1);
    Value* left = freeCell(free, 2);
    Value* right = freeCell(free, 3);
    Value* result = freeCell(free, 4);
    target->kind = kVarRef;
    target->i = e->operand;
    writeOperandCell(left, x, xVar);
    writeOperandCell(right, y, yVar);
    result->kind = kInt;
    result->i = n;
    // The operator gives back its operands, the assignment the target's cell and then
    // the variable's old value.
    free[-4] = left;
    free[-3] = right;
    free[-2] = target;
    pool.setFreeStackDepth(depth - 1);
    Value* old = *slot;
    *slot = result;
    if (old) pool.release(old);
    return true;
}

// var a; X; set
[[gnu::always_inline]] inline bool fusedAssign(Runtime& rt, ScriptTask& task, const DecodedStep* e) {
    const DecodedStep& x = e[e->length];
    if (task.top > kValueStackSize - 2) return false;
    const bool xVar = e->aux & DecodedStep::kXVar;
    // A variable's value is copied (the reference cell is given back and taken again
    // for the copy); only numbers take that path.
    const Value* from = nullptr;
    if (xVar) {
        Variable* var = visibleVariable(rt, task, x.operand);
        if (!var || var->dim0 != 0) return false;
        from = var->slots[0];
        if (!from || (from->kind != kInt && from->kind != kReal)) return false;
    }
    Slot* slot = plainTarget(rt, task, e->operand);
    if (!slot) return false;
    ValuePool& pool = rt.pool;
    const intptr_t depth = pool.freeStackDepth();
    if (depth < 2) return false;
    Value** free = pool.freeStackTop();
    Value* target = freeCell(free, 1);
    Value* value = freeCell(free, 2);
    target->kind = kVarRef;
    target->i = e->operand;
    if (from) {
        value->kind = from->kind;
        value->ref = from->ref;
    } else {
        value->kind = kInt;
        value->i = x.operand;
    }
    free[-2] = target;
    pool.setFreeStackDepth(depth - 1);
    Value* old = *slot;
    *slot = value;
    if (old) pool.release(old);
    return true;
}

// pushl L; X; Y; op; ifgoto.  `next` is where the code goes on: past the sequence, or L.
[[gnu::always_inline]] inline bool fusedCompareJump(Runtime& rt, ScriptTask& task, const DecodedStep* e,
                                                    int32_t at, int32_t& next) {
    const DecodedStep& x = e[e->length];
    const DecodedStep& y = (&x)[x.length];
    if (task.top > kValueStackSize - 3 || !rt.commands.get(0x02)) return false;
    const bool xVar = e->aux & DecodedStep::kXVar, yVar = e->aux & DecodedStep::kYVar;
    int32_t l, r, n = 0;
    if (!operandValue(rt, task, x, xVar, l) || !operandValue(rt, task, y, yVar, r)) return false;
    intResult(e->fusedOperator(), l, r, n);
    ValuePool& pool = rt.pool;
    const intptr_t depth = pool.freeStackDepth();
    if (depth < 4) return false;
    Value** free = pool.freeStackTop();
    Value* label = freeCell(free, 1);
    Value* left = freeCell(free, 2);
    Value* right = freeCell(free, 3);
    Value* cond = freeCell(free, 4);
    label->kind = kLabel;
    label->i = e->operand;
    writeOperandCell(left, x, xVar);
    writeOperandCell(right, y, yVar);
    cond->kind = kInt;
    cond->i = n;
    // The operator gives back its operands, the jump the condition and then the label
    // (which is back on top, where it was).
    free[-4] = left;
    free[-3] = right;
    free[-2] = cond;
    next = n == 0 ? e->operand : at + e->fusedLength();
    return true;
}

// pushl L; goto1
[[gnu::always_inline]] inline bool fusedJump(Runtime& rt, ScriptTask& task, const DecodedStep* e) {
    if (task.top >= kValueStackSize || !rt.commands.get(0x01)) return false;
    ValuePool& pool = rt.pool;
    if (pool.freeStackDepth() < 1) return false;
    // The label's cell is taken and given straight back.
    Value* label = freeCell(pool.freeStackTop(), 1);
    label->kind = kLabel;
    label->i = e->operand;
    return true;
}

const DecodedCode& decodedFor(ScriptCode& code) {
    const DecodedCode* d = code.decoded.get();
    if (!d || d->data != code.data || d->size != code.size) {
        code.decoded = decodeCode(code.data, code.size);
        d = code.decoded.get();
    }
    return *d;
}

// The fetch loop.  With kUntilNotDue unset it does one run (instructions up to one
// command or call).  With it set it goes on with the next run for as long as the
// scheduler would call it again at once: the task neither halted nor stopped, still
// due at `now`, and fewer than `budget` runs done (*runs counts them).
template <bool kUntilNotDue>
bool fetchLoop(Runtime& rt, ScriptTask& task, uint32_t now, int32_t budget, int32_t* runs) {
    if (rt.quitFlag) return task.halted;
    const DecodedStep* steps;
    uint32_t size;

    static const void* const kHandlers[] = {
        &&PushInt, &&PushReal, &&PushString, &&BadString, &&PushLabel, &&PushVarRef, &&PushVoid,
        &&Command, &&Ifgoto, &&Goto1, &&Call, &&Operator, &&Invalid, &&Truncated, &&End,
        &&AssignExpr, &&Assign, &&CompareJump, &&Jump,
    };
    static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == static_cast<size_t>(Step::Jump) + 1);

    int32_t p;
    int32_t next;  // where a fused jump goes on
    int32_t done = 0;  // runs done
    const DecodedStep* e;
    bool result;

#define ZELK_DISPATCH() goto* kHandlers[static_cast<uint8_t>(e->step)]
#define ZELK_NEXT()           \
    do {                      \
        p += e->length;       \
        e = steps + p;        \
        ZELK_DISPATCH();      \
    } while (0)
#define ZELK_NEXT_UNLESS_QUIT()                   \
    do {                                          \
        if (rt.quitFlag) [[unlikely]] goto Quit;  \
        ZELK_NEXT();                              \
    } while (0)

Start: __attribute__((unused));
    // Again after every command: one may have given the task another script (chain).
    {
        const DecodedCode& decoded = decodedFor(task.code);
        steps = decoded.steps.data();
        size = static_cast<uint32_t>(decoded.size);
    }
    p = task.code.pc;
    if (static_cast<uint32_t>(p) > size) [[unlikely]] {
        reportOutsideCode(rt, task, p);
        result = task.halted;
        goto RunDone;
    }
    e = steps + p;
    ZELK_DISPATCH();

PushInt:
    pushInt(rt, task, e->operand);
    ZELK_NEXT_UNLESS_QUIT();
PushReal: {
    float f;
    std::memcpy(&f, &e->operand, 4);
    pushReal(rt, task, f);
    ZELK_NEXT_UNLESS_QUIT();
}
PushString:
    pushValue(rt, task, makeStringLiteral(rt, task, e->operand));
    ZELK_NEXT_UNLESS_QUIT();
BadString:
    reportBadString(rt, task, e->operand, p);
    pushValue(rt, task, nullptr);
    ZELK_NEXT_UNLESS_QUIT();
PushLabel: {
    Value* v = allocValue(rt);
    if (v) {
        v->kind = kLabel;
        v->i = e->operand;
    }
    pushValue(rt, task, v);
    ZELK_NEXT_UNLESS_QUIT();
}
PushVarRef: {
    Value* v = allocValue(rt);
    if (v) {
        v->kind = kVarRef;
        v->i = e->operand;
    }
    pushValue(rt, task, v);
    ZELK_NEXT_UNLESS_QUIT();
}
PushVoid: {
    Value* v = allocValue(rt);
    if (v) {
        v->kind = kVoid;
        v->ref = nullptr;
    }
    pushValue(rt, task, v);
    ZELK_NEXT_UNLESS_QUIT();
}
Operator: {
    const uint8_t op = static_cast<uint8_t>(e->aux);
    if (op == 0x97 ? fastAssign(rt, task) : fastIntOperator(rt, task, op)) ZELK_NEXT();
    runOperator(rt, task, op);
    ZELK_NEXT_UNLESS_QUIT();
}
// Commands: one per run.
Command:
    task.code.pc = p + e->length;
    dispatchCommand(rt, task, e->operand);
    result = task.halted;
    goto RunDone;
Ifgoto:
    task.code.pc = p + e->length;
    if (!fastIfgoto(rt, task)) dispatchCommand(rt, task, 0x02);
    result = task.halted;
    goto RunDone;
Goto1:
    task.code.pc = p + e->length;
    if (!fastGoto(rt, task)) dispatchCommand(rt, task, 0x01);
    result = task.halted;
    goto RunDone;
Call:
    task.code.pc = p + e->length;
    result = callSubroutine(rt, task, e->operand);
    goto RunDone;
Invalid:
    task.code.pc = p + 1;
    scriptError(rt, task, format(sj("アドレス%5d : おかしな命令「%02x」を実行しました").c_str(), p, e->aux),
                sj("実行時のエラー"));
    result = task.halted;
    goto RunDone;
Truncated:
    task.code.pc = p + 1;
    reportOutsideCode(rt, task, p);
    result = task.halted;
    goto RunDone;
End:
    task.code.pc = p;
    reportOutsideCode(rt, task, p);
    result = task.halted;
    goto RunDone;
AssignExpr:
    if (!fusedAssignExpr(rt, task, e)) goto PushVarRef;
    p += e->fusedLength();
    e = steps + p;
    ZELK_DISPATCH();
Assign:
    if (!fusedAssign(rt, task, e)) goto PushVarRef;
    p += e->fusedLength();
    e = steps + p;
    ZELK_DISPATCH();
CompareJump:
    if (!fusedCompareJump(rt, task, e, p, next)) goto PushLabel;
    goto FusedRunDone;
Jump:
    if (!fusedJump(rt, task, e)) goto PushLabel;
    next = e->operand;
FusedRunDone:
    // A fused jump changes nothing the scheduler looks at: only the budget counts.
    if constexpr (kUntilNotDue) {
        if (++done < budget) {
            if (static_cast<uint32_t>(next) <= size) [[likely]] {
                p = next;
                e = steps + p;
                ZELK_DISPATCH();
            }
            task.code.pc = next;
            goto Start;
        }
        *runs = done;
    }
    task.code.pc = next;
    return false;

Quit:
    // Stopped between instructions: the run ends where it began.
    result = task.halted;

RunDone:
    if constexpr (kUntilNotDue) {
        ++done;
        if (!result && !task.halted && rt.quitFlag == 0 && task.wakeTime < now && done < budget) goto Start;
        *runs = done;
    } else {
        (void)done;
        (void)now;
        (void)budget;
        (void)runs;
    }
    return result;
#undef ZELK_DISPATCH
#undef ZELK_NEXT
#undef ZELK_NEXT_UNLESS_QUIT
}

} // namespace

bool runTask(Runtime& rt, ScriptTask& task) { return fetchLoop<false>(rt, task, 0, 1, nullptr); }

bool runTaskWhileDue(Runtime& rt, ScriptTask& task, uint32_t now, int32_t budget, int32_t& runs) {
    runs = 0;
    return fetchLoop<true>(rt, task, now, budget < 1 ? 1 : budget, &runs);
}

} // namespace zelk
