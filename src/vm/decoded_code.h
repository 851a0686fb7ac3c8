#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace zelk {

// The byte code of one object file decoded once, so that the fetch loop neither reads
// operand bytes nor checks them against the end of the block again.
//
// There is one entry for every byte offset (jumps may land anywhere, even inside what
// a straight reading takes for an operand) and one more at the end of the block.  An
// entry says what the instruction starting at that offset does, its length and its
// operand.  Where a common sequence of instructions starts (an assignment, a compare
// and jump, a plain jump), the entry names the fused form instead; the entries of the
// sequence's later instructions stay as they are, and the fused form falls back to the
// single instruction whenever its conditions do not hold.
enum class Step : uint8_t {
    PushInt,       // operand: the integer
    PushReal,      // operand: the float's bits
    PushString,    // operand: offset of a literal that lies inside the block
    BadString,     // operand: offset of a literal that does not
    PushLabel,     // operand: the offset
    PushVarRef,    // operand: the register
    PushVoid,
    Command,       // operand: the command number
    Ifgoto,        // command 0x02
    Goto1,         // command 0x01
    Call,          // operand: the target
    Operator,      // aux: the opcode
    Invalid,       // aux: the opcode
    Truncated,     // an operand that runs past the end of the block
    End,           // the offset just past the block
    // Fused sequences (aux: see DecodedStep::kXVar, kYVar and the operator in bits 8-15)
    AssignExpr,    // var a; X; Y; op; set       (operand: a)
    Assign,        // var a; X; set              (operand: a)
    CompareJump,   // pushl L; X; Y; op; ifgoto  (operand: L)
    Jump,          // pushl L; goto1             (operand: L)
};

struct DecodedStep {
    Step step;
    uint8_t length;  // bytes of the single instruction at this offset
    uint16_t aux;
    int32_t operand;

    // aux of the fused forms: X or Y is a variable (else an integer push) in bits 0
    // and 1, the bytes of the whole sequence in bits 2-7 and the operator's opcode in
    // bits 8-15.
    static constexpr uint16_t kXVar = 1, kYVar = 2;
    uint8_t fusedOperator() const { return static_cast<uint8_t>(aux >> 8); }
    int32_t fusedLength() const { return (aux >> 2) & 63; }
};
static_assert(sizeof(DecodedStep) == 8);

struct DecodedCode {
    const uint8_t* data = nullptr;  // the block it was decoded from
    int32_t size = 0;
    std::vector<DecodedStep> steps;  // size + 1 entries
};

// Decodes a block of byte code (data may be null when size is 0).  Without `fuse` every
// entry is a single instruction (tests compare the two forms).
std::shared_ptr<const DecodedCode> decodeCode(const uint8_t* data, int32_t size, bool fuse = true);

} // namespace zelk
