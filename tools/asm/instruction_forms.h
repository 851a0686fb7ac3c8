/*
 * Maps the six instruction families whose operand width can vary to their opcodes and back, and
 * picks the shortest width for a value. In the long forms the high nibble gives the width (0x0_
 * four bytes, 0x1_ two, 0x2_ one) and the low nibble gives the family. Push and four commands also
 * have operand-less short forms, D0-D4 and C0-C3. opcodeFor and decodeForm are inverses over these
 * opcodes, autoWidth picks the width used when none is forced, and familyMnemonic with widthSuffix
 * spells a form as text such as push.16. Calling opcodeFor with width 0 expects a value for which
 * shortFormFits holds.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace zelk::assembly {

// Instruction families whose operand can be encoded in several widths.
enum class Family { Push, PushString, PushLabel, Var, Cmd, Call };

// Encoded widths: 1, 2, 4 bytes of operand, or 0 for the operand-less short forms
// (push of 0-4 as D0-D4, the commands 0x22/0x02/0x01/0x11 as C0-C3).
inline uint8_t opcodeFor(Family f, int width, int64_t value) {
    switch (f) {
    case Family::Push:
        // The value must be 0-4 here; 2 gives 0xD2.
        if (width == 0) return static_cast<uint8_t>(0xD0 + value);
        return width == 1 ? 0x20 : width == 2 ? 0x10 : 0x00;
    case Family::PushString: return width == 1 ? 0x22 : width == 2 ? 0x12 : 0x02;
    case Family::PushLabel: return width == 1 ? 0x23 : width == 2 ? 0x13 : 0x03;
    case Family::Var: return width == 1 ? 0x27 : width == 2 ? 0x17 : 0x07;
    case Family::Cmd:
        // Any value other than 0x22, 0x02 or 0x01 maps to 0xC3, so a width-0 command must first
        // pass shortFormFits.
        if (width == 0) return value == 0x22 ? 0xC0 : value == 0x02 ? 0xC1 : value == 0x01 ? 0xC2 : 0xC3;
        return width == 1 ? 0x25 : width == 2 ? 0x15 : 0x05;
    case Family::Call: return width == 1 ? 0x26 : width == 2 ? 0x16 : 0x06;
    }
    return 0;
}

// Only Push and Cmd have short forms; every other family needs operand bytes.
inline bool shortFormFits(Family f, int64_t value) {
    if (f == Family::Push) return value >= 0 && value <= 4;
    if (f == Family::Cmd) return value == 0x22 || value == 0x02 || value == 0x01 || value == 0x11;
    return false;
}

inline bool widthFits(int width, int64_t value) {
    switch (width) {
    case 1: return value >= 0 && value <= 0xFF;
    case 2: return value >= 0 && value <= 0xFFFF;
    // Width 4 accepts signed and unsigned 32-bit values alike, so -1 and 0xFFFFFFFF both encode as
    // FF FF FF FF. Widths 1 and 2 reject negatives, which sends every negative value to width 4.
    case 4: return value >= INT32_MIN && value <= UINT32_MAX;
    default: return false;
    }
}

// The width the assembler picks when none is forced: the shortest that holds value.
inline int autoWidth(Family f, int64_t value) {
    // Example: push 300 has no short form and does not fit one byte, but fits two, so it gets
    // width 2 (opcode 0x10).
    if (shortFormFits(f, value)) return 0;
    if (widthFits(1, value)) return 1;
    if (widthFits(2, value)) return 2;
    return 4;
}

inline std::string_view familyMnemonic(Family f) {
    switch (f) {
    case Family::Push: return "push";
    case Family::PushString: return "pushs";
    case Family::PushLabel: return "pushl";
    case Family::Var: return "var";
    case Family::Cmd: return "cmd";
    case Family::Call: return "call";
    }
    return "";
}

inline std::string_view widthSuffix(int width) {
    switch (width) {
    case 0: return ".s";
    case 1: return ".8";
    case 2: return ".16";
    // Any width other than 0, 1 or 2 prints as .32.
    default: return ".32";
    }
}

// Decodes an opcode of a width-selectable family.
struct DecodedForm {
    Family family;
    int width;
    int64_t shortValue;  // value carried by a short form
};
// Opcodes outside the table give nullopt; the disassembler then checks its other opcode kinds.
inline std::optional<DecodedForm> decodeForm(uint8_t op) {
    switch (op) {
    case 0x00: return DecodedForm{Family::Push, 4, 0};
    case 0x10: return DecodedForm{Family::Push, 2, 0};
    case 0x20: return DecodedForm{Family::Push, 1, 0};
    case 0xD0: case 0xD1: case 0xD2: case 0xD3: case 0xD4:
        return DecodedForm{Family::Push, 0, op - 0xD0};
    case 0x02: return DecodedForm{Family::PushString, 4, 0};
    case 0x12: return DecodedForm{Family::PushString, 2, 0};
    case 0x22: return DecodedForm{Family::PushString, 1, 0};
    case 0x03: return DecodedForm{Family::PushLabel, 4, 0};
    case 0x13: return DecodedForm{Family::PushLabel, 2, 0};
    case 0x23: return DecodedForm{Family::PushLabel, 1, 0};
    case 0x07: return DecodedForm{Family::Var, 4, 0};
    case 0x17: return DecodedForm{Family::Var, 2, 0};
    case 0x27: return DecodedForm{Family::Var, 1, 0};
    case 0x05: return DecodedForm{Family::Cmd, 4, 0};
    case 0x15: return DecodedForm{Family::Cmd, 2, 0};
    case 0x25: return DecodedForm{Family::Cmd, 1, 0};
    case 0xC0: return DecodedForm{Family::Cmd, 0, 0x22};
    case 0xC1: return DecodedForm{Family::Cmd, 0, 0x02};
    case 0xC2: return DecodedForm{Family::Cmd, 0, 0x01};
    case 0xC3: return DecodedForm{Family::Cmd, 0, 0x11};
    case 0x06: return DecodedForm{Family::Call, 4, 0};
    case 0x16: return DecodedForm{Family::Call, 2, 0};
    case 0x26: return DecodedForm{Family::Call, 1, 0};
    default: return std::nullopt;
    }
}

} // namespace zelk::assembly
