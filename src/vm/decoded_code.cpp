#include "vm/decoded_code.h"

#include "vm/interpreter.h"

#include <cstring>

namespace zelk {
namespace {

int32_t read32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return static_cast<int32_t>(v);
}
int32_t read16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// Operand bytes of an opcode (0 for those without one and for invalid opcodes).
int operandWidth(uint8_t op) {
    switch (op) {
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x05: case 0x06: case 0x07: return 4;
    case 0x10: case 0x12: case 0x13: case 0x15: case 0x16: case 0x17: return 2;
    case 0x20: case 0x22: case 0x23: case 0x25: case 0x26: case 0x27: return 1;
    default: return 0;
    }
}

DecodedStep decodeOne(const uint8_t* code, int32_t size, int32_t at) {
    const uint8_t op = code[at];
    const int width = operandWidth(op);
    DecodedStep s{Step::Invalid, static_cast<uint8_t>(1 + width), op, 0};
    if (width > size - at - 1) {
        s.step = Step::Truncated;
        s.length = 1;
        return s;
    }
    const uint8_t* p = code + at + 1;
    const int32_t n = width == 4 ? read32(p) : width == 2 ? read16(p) : width == 1 ? p[0] : 0;
    s.operand = n;
    switch (op) {
    case 0x00: case 0x10: case 0x20: s.step = Step::PushInt; break;
    case 0xD0: case 0xD1: case 0xD2: case 0xD3: case 0xD4:
        s.step = Step::PushInt;
        s.operand = op - 0xD0;
        break;
    case 0x01: s.step = Step::PushReal; break;
    case 0x02: case 0x12: case 0x22:
        // The literal's length field and its text must lie inside the block.
        s.step = (n >= 0 && n <= size - 2 && read16(code + n) <= size - n - 2) ? Step::PushString
                                                                               : Step::BadString;
        break;
    case 0x03: case 0x13: case 0x23: s.step = Step::PushLabel; break;
    case 0x07: case 0x17: case 0x27: s.step = Step::PushVarRef; break;
    case 0x08: s.step = Step::PushVoid; break;
    case 0x05: case 0x15: case 0x25:
        s.step = n == 0x02 ? Step::Ifgoto : n == 0x01 ? Step::Goto1 : Step::Command;
        break;
    case 0xC0: s.step = Step::Command; s.operand = 0x22; break;
    case 0xC1: s.step = Step::Ifgoto; s.operand = 0x02; break;
    case 0xC2: s.step = Step::Goto1; s.operand = 0x01; break;
    case 0xC3: s.step = Step::Command; s.operand = 0x11; break;
    case 0x06: case 0x16: case 0x26: s.step = Step::Call; break;
    default:
        if (op >= 0x80 && op <= 0xBF) s.step = Step::Operator;
        break;
    }
    return s;
}

bool isRegister(const DecodedStep& s) {
    return s.step == Step::PushVarRef && static_cast<uint32_t>(s.operand) < static_cast<uint32_t>(kRegisterCount);
}
// An integer push, or a variable reference with a register in range.
bool isOperand(const DecodedStep& s) { return s.step == Step::PushInt || isRegister(s); }
bool isIntOperator(const DecodedStep& s) {
    int32_t unused;
    return s.step == Step::Operator && intResult(static_cast<uint8_t>(s.aux), 0, 0, unused);
}
bool isSet(const DecodedStep& s) { return s.step == Step::Operator && s.aux == 0x97; }

// The bytes of a sequence, in their place in aux (at most 5 instructions of at most 5
// bytes: it fits in the 6 bits).
template <class... Steps>
uint16_t lengthBits(const Steps&... steps) {
    return static_cast<uint16_t>((steps.length + ...) << 2);
}

// The fused form that starts at `at`, if any.
void fuseAt(std::vector<DecodedStep>& steps, int32_t at) {
    DecodedStep& first = steps[static_cast<size_t>(at)];
    auto after = [&](const DecodedStep& s) -> const DecodedStep& {
        return steps[static_cast<size_t>(&s - steps.data()) + s.length];
    };
    if (first.step == Step::PushLabel) {
        const DecodedStep& second = after(first);
        if (second.step == Step::Goto1) {
            first.step = Step::Jump;
            return;
        }
        // The jump target of ifgoto must be a label that is not negative.
        if (first.operand < 0 || !isOperand(second)) return;
        const DecodedStep& third = after(second);
        if (!isOperand(third)) return;
        const DecodedStep& op = after(third);
        const DecodedStep& jump = after(op);
        if (!isIntOperator(op) || jump.step != Step::Ifgoto) return;
        first.step = Step::CompareJump;
        first.aux = static_cast<uint16_t>((isRegister(second) ? DecodedStep::kXVar : 0) |
                                          (isRegister(third) ? DecodedStep::kYVar : 0) |
                                          lengthBits(first, second, third, op, jump) | (op.aux << 8));
        return;
    }
    if (!isRegister(first)) return;
    const DecodedStep& second = after(first);
    if (!isOperand(second)) return;
    const DecodedStep& third = after(second);
    const uint16_t x = isRegister(second) ? DecodedStep::kXVar : 0;
    if (isSet(third)) {
        first.step = Step::Assign;
        first.aux = static_cast<uint16_t>(x | lengthBits(first, second, third));
        return;
    }
    if (!isOperand(third)) return;
    const DecodedStep& op = after(third);
    const DecodedStep& set = after(op);
    if (!isIntOperator(op) || !isSet(set)) return;
    first.step = Step::AssignExpr;
    first.aux = static_cast<uint16_t>(x | (isRegister(third) ? DecodedStep::kYVar : 0) |
                                      lengthBits(first, second, third, op, set) | (op.aux << 8));
}

} // namespace

std::shared_ptr<const DecodedCode> decodeCode(const uint8_t* data, int32_t size, bool fuse) {
    auto decoded = std::make_shared<DecodedCode>();
    decoded->data = data;
    decoded->size = size < 0 ? 0 : size;
    auto& steps = decoded->steps;
    steps.resize(static_cast<size_t>(decoded->size) + 1);
    for (int32_t at = 0; at < decoded->size; ++at) steps[static_cast<size_t>(at)] = decodeOne(data, decoded->size, at);
    steps[static_cast<size_t>(decoded->size)] = {Step::End, 1, 0, 0};
    // Every entry a fused form looks at lies after its start: decoded already.  The
    // sequences never run past the End entry, which no instruction is.
    if (fuse)
        for (int32_t at = 0; at < decoded->size; ++at) fuseAt(steps, at);
    return decoded;
}

} // namespace zelk
