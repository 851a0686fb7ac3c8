/*
 * Runs the interpreter's operator opcodes on a task's value stack. runOperator pops the operands
 * with ngetvar, right first and then left, and tries intResult for two ints. Otherwise binaryOp
 * dispatches to valuesEqual, greaterThan, addValues or subValues and returns a Binary saying what
 * to push. Assignments and compound updates pop a target Slot through popTargetSlot and replace
 * the value it holds. Results are fresh cells from makeInt or makeReal, and operands are released
 * only after the result has been pushed.
 */
#include "vm/errors.h"
#include "vm/interpreter.h"
#include "vm/messages.h"

#include <cmath>
#include <cstring>

namespace zelk {
namespace {

// orVoid reads this in place of a null operand, so an absent value behaves as kind kVoid with a
// zero payload.
const Value kVoidValue = {kVoid, 0, {0}};

inline const Value& orVoid(const Value* v) { return v ? *v : kVoidValue; }

inline bool isNumber(int32_t kind) { return kind == kInt || kind == kReal; }
// Ints widen to double exactly and reals widen from float, so mixed arithmetic runs in double and
// callers round the result back to float.
inline double asDouble(const Value& v) { return v.kind == kInt ? v.i : static_cast<double>(v.f); }

// The operator's name for error reports, converted to cp932; empty when findOperator has no entry
// for the opcode.
std::string label(uint8_t opcode) {
    const OperatorInfo* info = findOperator(opcode);
    return info ? sj(info->label) : std::string();
}

// The binary operators name both kinds; the compound assignments and the negation
// report the bare message.
void typeError(Runtime& rt, ScriptTask& task, const Value& l, const Value& r, uint8_t opcode) {
    // Example: 0x99 and 0x9B are at or above 0x98 and get the bare message, while 0x89 names both
    // operand kinds.
    if (opcode >= 0x98) {
        scriptError(rt, task, sj("演算できない型です"), label(opcode));
        return;
    }
    scriptError(rt, task,
                format(sj("演算できない型です(%sと%s)").c_str(), kindName(l.kind).c_str(),
                       kindName(r.kind).c_str()),
                label(opcode));
}

// Three-way answer of "a > b": 1 or 0, or -1 (after the warning) for kinds that cannot be
// ordered.  `first` and `second` are the kinds the warning names.
int32_t greaterThan(Runtime& rt, ScriptTask& task, const Value& a, const Value& b) {
    if (a.kind == kInt && b.kind == kInt) return a.i > b.i;
    if (isNumber(a.kind) && isNumber(b.kind)) return asDouble(a) > asDouble(b);
    if (a.kind == kString && b.kind == kString) {
        std::string_view x = a.s ? a.s->text() : std::string_view{};
        std::string_view y = b.s ? b.s->text() : std::string_view{};
        size_t n = std::min(x.size(), y.size());
        // Compares bytewise over the common prefix, and then the longer string is greater: "ab"
        // against "abc" gives c = 0 and 2 > 3 is false, so 0. A null string reads as empty.
        int c = n ? std::memcmp(x.data(), y.data(), n) : 0;
        if (c != 0) return c > 0;
        return x.size() > y.size();
    }
    scriptWarning(rt, task,
                  format(sj("比較できない「モノ」を比較しました(%sと%s)").c_str(),
                         kindName(a.kind).c_str(), kindName(b.kind).c_str()),
                  sj("比較演算エラー"));
    // 0x8E and 0x8F push this -1 as it is, while 0x83 and 0x84 test for == 0 and so push 0 for
    // kinds that cannot be ordered.
    return -1;
}

} // namespace

// Null pointers compare as void. Strings compare by content, refs by pointer, and any other pair
// of the same kind by the i field, so a real 0.0 and -0.0 differ. An int and a real compare
// numerically, so int 1 equals real 1.0; every other mix of kinds is unequal.
bool valuesEqual(const Value* lp, const Value* rp) {
    const Value& l = orVoid(lp);
    const Value& r = orVoid(rp);
    if (l.kind == kString && r.kind == kString)
        return (l.s ? l.s->text() : std::string_view{}) == (r.s ? r.s->text() : std::string_view{});
    if (l.kind == r.kind) {
        if (l.kind == kRef) return l.ref == r.ref;
        return l.i == r.i;  // reals compare by their bits
    }
    if (isNumber(l.kind) && isNumber(r.kind)) return asDouble(l) == asDouble(r);
    return false;
}

namespace {

// Add and subtract by the kinds of their operands; nullptr after a fatal error.
Value* addValues(Runtime& rt, ScriptTask& task, const Value& l, const Value& r, uint8_t opcode) {
    // Wraps through uint32_t to avoid signed overflow: 0x7FFFFFFF + 1 gives INT32_MIN.
    if (l.kind == kInt && r.kind == kInt)
        return makeInt(rt, static_cast<int32_t>(static_cast<uint32_t>(l.i) + static_cast<uint32_t>(r.i)));
    if (isNumber(l.kind) && isNumber(r.kind))
        return makeReal(rt, static_cast<float>(asDouble(l) + asDouble(r)));
    if (l.kind == kString && r.kind == kString) {
        std::string_view x = l.s ? l.s->text() : std::string_view{};
        std::string_view y = r.s ? r.s->text() : std::string_view{};
        // The result cell is taken before the string block, so a failed block must hand this cell
        // back.
        Value* v = allocValue(rt);
        if (!v) return nullptr;
        // Too long for a string, beyond the memory budget or refused by the machine.
        const uint64_t length = uint64_t{x.size()} + y.size() + 1;
        StringData* s = rt.pool.tryNewStringBlock(length);
        if (!s) {
            // The cell never received a string, so it is marked void before it goes back to the
            // pool.
            v->kind = kVoid;
            rt.pool.release(v);
            scriptError(rt, task,
                        format(sj("文字列が確保できません(長さ：%llu)").c_str(),
                               static_cast<unsigned long long>(length)),
                        label(0x89));
            return nullptr;
        }
        if (!x.empty()) std::memcpy(s->data, x.data(), x.size());
        if (!y.empty()) std::memcpy(s->data + x.size(), y.data(), y.size());
        // The length counted one extra byte for this terminator.
        s->data[x.size() + y.size()] = 0;
        v->kind = kString;
        v->s = s;
        return v;
    }
    // A label plus a label difference gives a label; the reverse order, or two labels, falls
    // through to the type error.
    if (l.kind == kLabel && r.kind == kLabelDiff) {
        Value* v = makeInt(rt, static_cast<int32_t>(static_cast<uint32_t>(l.i) + static_cast<uint32_t>(r.i)));
        if (v) v->kind = kLabel;
        return v;
    }
    typeError(rt, task, l, r, opcode);
    return nullptr;
}

// Works like addValues but without strings; subtracting one label from another gives a kLabelDiff,
// which addValues can add back onto a label.
Value* subValues(Runtime& rt, ScriptTask& task, const Value& l, const Value& r, uint8_t opcode) {
    if (l.kind == kInt && r.kind == kInt)
        return makeInt(rt, static_cast<int32_t>(static_cast<uint32_t>(l.i) - static_cast<uint32_t>(r.i)));
    if (isNumber(l.kind) && isNumber(r.kind))
        return makeReal(rt, static_cast<float>(asDouble(l) - asDouble(r)));
    if (l.kind == kLabel && r.kind == kLabel) {
        Value* v = makeInt(rt, static_cast<int32_t>(static_cast<uint32_t>(l.i) - static_cast<uint32_t>(r.i)));
        if (v) v->kind = kLabelDiff;
        return v;
    }
    typeError(rt, task, l, r, opcode);
    return nullptr;
}

// Binary operators on two popped operands: computes the result (or nullptr when the
// operator pushes nothing), which the caller pushes before releasing the operands.
struct Binary {
    // A null result with push still true still pushes a null value.
    Value* result = nullptr;
    // False when the operand kinds were refused and nothing may be pushed.
    bool push = true;
};

Binary binaryOp(Runtime& rt, ScriptTask& task, uint8_t opcode, const Value& l, const Value& r) {
    Binary out;
    switch (opcode) {
    case 0x80: out.result = makeInt(rt, valuesEqual(&l, &r) ? 1 : 0); break;
    case 0x81: out.result = makeInt(rt, valuesEqual(&l, &r) ? 0 : 1); break;
    case 0x8E: out.result = makeInt(rt, greaterThan(rt, task, l, r)); break;
    // Swapping the operands makes 0x8F test l < r.
    case 0x8F: out.result = makeInt(rt, greaterThan(rt, task, r, l)); break;
    // Pushes 1 when r > l is 0, that is l >= r; 0x84 likewise pushes 1 for l <= r.
    case 0x83: out.result = makeInt(rt, greaterThan(rt, task, r, l) == 0 ? 1 : 0); break;
    case 0x84: out.result = makeInt(rt, greaterThan(rt, task, l, r) == 0 ? 1 : 0); break;
    case 0x85: case 0x86: case 0x87: case 0x88: case 0x90: case 0x91: case 0x92: {
        // These opcodes accept only two ints; any other kind gets the type error and no push.
        if (l.kind != kInt || r.kind != kInt) {
            typeError(rt, task, l, r, opcode);
            out.push = false;
            break;
        }
        uint32_t a = static_cast<uint32_t>(l.i);
        int32_t n;
        switch (opcode) {
        // Shift counts are taken mod 32, so shifting 1 by 33 shifts by 1 and gives 2; the left
        // shift runs on uint32_t, so bits leave the top without signed overflow.
        case 0x85: n = static_cast<int32_t>(a << (r.i & 31)); break;
        case 0x86: n = l.i >> (r.i & 31); break;
        // Logical and/or give 1 or 0 from nonzero tests; both operands are already evaluated, so
        // nothing is skipped.
        case 0x87: n = (l.i != 0 && r.i != 0) ? 1 : 0; break;
        case 0x88: n = (l.i != 0 || r.i != 0) ? 1 : 0; break;
        case 0x90: n = l.i & r.i; break;
        case 0x91: n = l.i | r.i; break;
        default: n = l.i ^ r.i; break;
        }
        out.result = makeInt(rt, n);
        break;
    }
    case 0x89:
        out.result = addValues(rt, task, l, r, opcode);
        // Pushes unless the add failed after a fatal error had been raised.
        out.push = out.result != nullptr || !rt.fatalRaised;
        break;
    case 0x8A:
        out.result = subValues(rt, task, l, r, opcode);
        out.push = out.result != nullptr || !rt.fatalRaised;
        break;
    case 0x8B:
        if (l.kind == kInt && r.kind == kInt)
            out.result = makeInt(rt, static_cast<int32_t>(static_cast<uint32_t>(l.i) * static_cast<uint32_t>(r.i)));
        else if (isNumber(l.kind) && isNumber(r.kind))
            out.result = makeReal(rt, static_cast<float>(asDouble(l) * asDouble(r)));
        else {
            typeError(rt, task, l, r, opcode);
            out.push = false;
        }
        break;
    case 0x8D:
        if (l.kind == kInt && r.kind == kInt) {
            // The zero divisor is reported, but 0 is still pushed as the result.
            if (r.i == 0) {
                scriptError(rt, task, sj("除数が０です"), sj("０除算エラー(\\)"));
                out.result = makeInt(rt, 0);
            } else if (r.i == -1) {
                out.result = makeInt(rt, 0);  // also for INT32_MIN, which would trap
            } else {
                // The sign follows the dividend: -7 % 3 gives -1.
                out.result = makeInt(rt, l.i % r.i);
            }
        } else if (isNumber(l.kind) && isNumber(r.kind)) {
            // Reals use std::fmod in double, whose result also keeps the dividend's sign.
            out.result = makeReal(rt, static_cast<float>(std::fmod(asDouble(l), asDouble(r))));
        } else {
            typeError(rt, task, l, r, opcode);
            out.push = false;
        }
        break;
    }
    return out;
}

Slot* targetSlot(Runtime& rt, ScriptTask& task) { return popTargetSlot(rt, task); }

} // namespace

void runOperator(Runtime& rt, ScriptTask& task, uint8_t opcode) {
    switch (opcode) {
    case 0x80: case 0x81: case 0x83: case 0x84: case 0x85: case 0x86: case 0x87: case 0x88:
    case 0x89: case 0x8A: case 0x8B: case 0x8D: case 0x8E: case 0x8F: case 0x90: case 0x91:
    case 0x92: {
        // The right operand is on top of the stack, so it comes off first.
        Value* r = ngetvar(rt, task, true);
        Value* l = ngetvar(rt, task, true);
        int32_t n;
        // Fast path: when both operands are ints and intResult yields n, the two operand cells go
        // straight back to the pool.
        if (l && r && l->kind == kInt && r->kind == kInt && intResult(opcode, l->i, r->i, n)) {
            pushValue(rt, task, makeInt(rt, n));
            rt.pool.release(l);
            rt.pool.release(r);
            return;
        }
        Binary b = binaryOp(rt, task, opcode, orVoid(l), orVoid(r));
        // A null result is pushed only while no fatal error has been raised.
        if (b.push && (b.result || !rt.fatalRaised)) pushValue(rt, task, b.result);
        releaseValue(rt, l);
        releaseValue(rt, r);
        return;
    }
    // Both operands are read as reals and divided in double, then narrowed to float; a zero
    // divisor is reported and the int 0 is pushed.
    case 0x8C: {
        float r = ngetreal(rt, task);
        float l = ngetreal(rt, task);
        if (r == 0.0f) {
            scriptError(rt, task, sj("除数が０です"), sj("０除算エラー(\\)"));
            pushInt(rt, task, 0);
            return;
        }
        pushReal(rt, task, static_cast<float>(static_cast<double>(l) / static_cast<double>(r)));
        return;
    }
    case 0x9D: {
        // Integer division truncates toward zero: -7 / 2 gives -3.
        int32_t r = ngetint(rt, task);
        int32_t l = ngetint(rt, task);
        if (r == 0) {
            scriptError(rt, task, sj("除数が０です"), sj("０除算エラー(\\)"));
            pushInt(rt, task, 0);
            return;
        }
        // INT32_MIN / -1 overflows: the quotient wraps to INT32_MIN.
        pushInt(rt, task, r == -1 ? static_cast<int32_t>(0u - static_cast<uint32_t>(l)) : l / r);
        return;
    }
    // These opcodes do nothing here.
    case 0x93: case 0x94: case 0x96:
        return;
    case 0x95: {
        // Counts the values a statement left above the frame base: 2 or more get one warning,
        // exactly 1 gets another, and all of them are popped.
        int n = task.top - task.frameBase();
        if (n > 1)
            scriptWarning(rt, task, sj("文中でパラメータがスタック中に２個以上残りました"), sj("警告"));
        else if (n == 1)
            scriptWarning(rt, task, sj("帰り値を代入していません"), sj("警告"));
        popTo(rt, task, task.frameBase());
        return;
    }
    case 0x97: {
        Value* v = ngetvar(rt, task, true);
        // The value is popped before the target, so the target slot sits below it on the stack.
        Slot* slot = targetSlot(rt, task);
        if (!slot) {
            releaseValue(rt, v);
            scriptError(rt, task, sj("代入先が変数になっていません"), sj("代入エラー"));
            return;
        }
        // When the slot already holds this same cell it is not released, so the value being stored
        // is not handed back to the pool.
        if (*slot != v) releaseValue(rt, *slot);
        *slot = v;
        return;
    }
    case 0x98: {
        Value* v = ngetvar(rt, task, true);
        const Value& x = orVoid(v);
        // Negation runs through uint32_t, so INT32_MIN stays INT32_MIN instead of overflowing; a
        // null or non-numeric operand takes typeError's bare-message branch, so passing x twice
        // names nothing.
        if (x.kind == kInt)
            pushInt(rt, task, static_cast<int32_t>(0u - static_cast<uint32_t>(x.i)));
        else if (x.kind == kReal)
            pushReal(rt, task, -x.f);
        else
            typeError(rt, task, x, x, opcode);
        releaseValue(rt, v);
        return;
    }
    case 0x99: case 0x9A: {
        Value* v = ngetvar(rt, task, true);
        Slot* slot = targetSlot(rt, task);
        // With no slot, or an empty one, nothing changes and only the popped value is released.
        if (slot && *slot) {
            Value* result = opcode == 0x99 ? addValues(rt, task, **slot, orVoid(v), opcode)
                                           : subValues(rt, task, **slot, orVoid(v), opcode);
            // On failure the slot keeps its old value; on success the old cell is released and
            // replaced.
            if (result) {
                releaseValue(rt, *slot);
                *slot = result;
            }
        }
        releaseValue(rt, v);
        return;
    }
    case 0x9B: case 0x9C: {
        Slot* slot = targetSlot(rt, task);
        if (slot && *slot) {
            // One shared int 1, never released, serves as the right operand.
            static const Value one = {kInt, 0, {1}};
            Value* result = opcode == 0x9B ? addValues(rt, task, **slot, one, opcode)
                                           : subValues(rt, task, **slot, one, opcode);
            if (result) {
                releaseValue(rt, *slot);
                *slot = result;
            }
        }
        return;
    }
    default:
        scriptError(rt, task, sj("不明な演算子です"), sj("演算エラー"));
        return;
    }
}

} // namespace zelk
