#include "vm/interpreter.h"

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

Value* ngetvarSlow(Runtime& rt, ScriptTask& task, bool follow) {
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

inline int32_t read32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return static_cast<int32_t>(v);
}
inline int32_t read16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// Operand bytes of each opcode (0 for invalid opcodes and those without operand).
constexpr auto kOperandWidth = [] {
    std::array<int8_t, 256> w{};
    for (int op : {0x00, 0x01, 0x02, 0x03, 0x05, 0x06, 0x07}) w[op] = 4;
    for (int op : {0x10, 0x12, 0x13, 0x15, 0x16, 0x17}) w[op] = 2;
    for (int op : {0x20, 0x22, 0x23, 0x25, 0x26, 0x27}) w[op] = 1;
    return w;
}();

void reportOutsideCode(Runtime& rt, ScriptTask& task, int32_t address) {
    scriptError(rt, task,
                format(sj("アドレス%5d : コードの範囲外を実行しようとしました").c_str(), address),
                sj("実行時のエラー"));
}

Value* makeStringLiteral(Runtime& rt, ScriptTask& task, int32_t offset, int32_t opAddress) {
    const uint8_t* code = task.code.data;
    int32_t size = task.code.size;
    if (offset < 0 || offset > size - 2 || read16(code + offset) > size - offset - 2) {
        scriptError(rt, task,
                    format(sj("アドレス%5d : 文字列の位置がコードの範囲外です(%d)").c_str(), opAddress,
                           offset),
                    sj("実行時のエラー"));
        return nullptr;
    }
    size_t n = static_cast<size_t>(read16(code + offset));
    std::string text = expandTemplate(rt, task, code + offset + 2, n);
    return makeString(rt, text);
}

} // namespace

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

bool runTask(Runtime& rt, ScriptTask& task) {
    if (rt.quitFlag) return task.halted;
    const uint8_t* code = task.code.data;
    const int32_t size = task.code.size;
    int32_t p = task.code.pc;

    for (;;) {
        if (static_cast<uint32_t>(p) >= static_cast<uint32_t>(size)) [[unlikely]] {
            task.code.pc = p;
            reportOutsideCode(rt, task, p);
            return task.halted;
        }
        const int32_t at = p;
        const uint8_t op = code[p++];
        // Operand width of the instruction, checked against the end of the block.
        const int32_t width = kOperandWidth[op];
        if (width != 0 && width > size - p) [[unlikely]] {
            task.code.pc = p;
            reportOutsideCode(rt, task, at);
            return task.halted;
        }

        switch (op) {
        // Integer pushes
        case 0x00: pushInt(rt, task, read32(code + p)); p += 4; break;
        case 0x10: pushInt(rt, task, read16(code + p)); p += 2; break;
        case 0x20: pushInt(rt, task, code[p]); p += 1; break;
        case 0xD0: case 0xD1: case 0xD2: case 0xD3: case 0xD4:
            pushInt(rt, task, op - 0xD0);
            break;
        case 0x01: {
            float f;
            std::memcpy(&f, code + p, 4);
            p += 4;
            pushReal(rt, task, f);
            break;
        }
        // Strings
        case 0x02: { int32_t o = read32(code + p); p += 4; pushValue(rt, task, makeStringLiteral(rt, task, o, at)); break; }
        case 0x12: { int32_t o = read16(code + p); p += 2; pushValue(rt, task, makeStringLiteral(rt, task, o, at)); break; }
        case 0x22: { int32_t o = code[p]; p += 1; pushValue(rt, task, makeStringLiteral(rt, task, o, at)); break; }
        // Labels and variable references
        case 0x03: case 0x13: case 0x23:
        case 0x07: case 0x17: case 0x27: {
            int32_t n = width == 4 ? read32(code + p) : width == 2 ? read16(code + p) : code[p];
            p += width;
            Value* v = allocValue(rt);
            if (v) {
                v->kind = (op & 0x0F) == 0x03 ? kLabel : kVarRef;
                v->i = n;
            }
            pushValue(rt, task, v);
            break;
        }
        case 0x08: {
            Value* v = allocValue(rt);
            if (v) {
                v->kind = kVoid;
                v->ref = nullptr;
            }
            pushValue(rt, task, v);
            break;
        }
        // Commands: one per run, then back to the scheduler.
        case 0x05: case 0x15: case 0x25: {
            int32_t n = width == 4 ? read32(code + p) : width == 2 ? read16(code + p) : code[p];
            task.code.pc = p + width;
            dispatchCommand(rt, task, n);
            return task.halted;
        }
        case 0xC0: task.code.pc = p; dispatchCommand(rt, task, 0x22); return task.halted;
        case 0xC1:
            task.code.pc = p;
            if (!fastIfgoto(rt, task)) dispatchCommand(rt, task, 0x02);
            return task.halted;
        case 0xC2:
            task.code.pc = p;
            if (!fastGoto(rt, task)) dispatchCommand(rt, task, 0x01);
            return task.halted;
        case 0xC3: task.code.pc = p; dispatchCommand(rt, task, 0x11); return task.halted;
        // Calls
        case 0x06: case 0x16: case 0x26: {
            int32_t target = width == 4 ? read32(code + p) : width == 2 ? read16(code + p) : code[p];
            task.code.pc = p + width;
            return callSubroutine(rt, task, target);
        }
        default:
            if (op >= 0x80 && op <= 0xBF) {
                if (op == 0x97 ? fastAssign(rt, task) : fastIntOperator(rt, task, op)) continue;
                runOperator(rt, task, op);
                break;
            }
            task.code.pc = p;
            scriptError(rt, task,
                        format(sj("アドレス%5d : おかしな命令「%02x」を実行しました").c_str(), at, op),
                        sj("実行時のエラー"));
            return task.halted;
        }
        if (rt.quitFlag) return task.halted;
    }
}

} // namespace zelk
