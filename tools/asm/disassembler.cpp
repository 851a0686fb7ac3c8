// The disassembler: a linear sweep that decodes instructions, turns the literals that
// string pushes point at into .string data, names jump and call targets, and writes
// whatever cannot be decoded as .byte, so that the text assembles to the same bytes.
#include "asm/assembler.h"
#include "asm/instruction_forms.h"

#include "vm/commands.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace zelk::assembly {
namespace {

// Reads width little-endian bytes starting at at. One- and two-byte operands come back unsigned
// and four-byte ones sign-extended, so FF FF FF FF reads as -1. The caller must have checked that
// at + width lies inside c.
int64_t readOperand(const std::vector<uint8_t>& c, size_t at, int width) {
    uint32_t v = 0;
    for (int i = 0; i < width; ++i) v |= static_cast<uint32_t>(c[at + i]) << (8 * i);
    return width == 4 ? static_cast<int32_t>(v) : static_cast<int64_t>(v);
}

// Gives the number of operand bytes after op: the form's width for width-selectable opcodes (0 for
// the short forms), 4 for the float push 0x01, and 0 for every other opcode.
size_t operandWidth(uint8_t op) {
    if (auto f = decodeForm(op)) return static_cast<size_t>(f->width);
    if (op == 0x01) return 4;
    return 0;
}

// True for opcodes the text can name: the width-selectable forms, 0x01 (pushf), 0x08 (void) and
// any opcode findOperator knows. Every other byte is written as .byte.
bool decodable(uint8_t op) {
    return decodeForm(op) || op == 0x01 || op == 0x08 || findOperator(op);
}

// One slice of the block, in output order: a decoded instruction, a length-prefixed literal whose
// size includes its two-byte length, or a single undecodable byte.
struct Piece {
    size_t offset;
    size_t size;
    enum Kind { Insn, String, Bytes } kind;
};

std::string hexByte(uint8_t b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", b);
    return buf;
}

} // namespace

std::string disassemble(const std::vector<uint8_t>& code) {
    const size_t size = code.size();
    // Pass 1: which offsets string pushes point at.
    std::set<size_t> stringStarts;
    // Runs the same sweep that pass 2 uses, stepping one byte over anything undecodable or
    // truncated. It records each pushs operand whose length and text both fit in the block; an
    // operand 0x40 pointing at bytes 03 00 is kept only if 0x40 + 2 + 3 <= size.
    for (size_t p = 0; p < size;) {
        uint8_t op = code[p];
        size_t w = operandWidth(op);
        if (!decodable(op) || p + 1 + w > size) {
            ++p;
            continue;
        }
        if (auto f = decodeForm(op); f && f->width > 0) {
            int64_t v = readOperand(code, p + 1, f->width);
            if (f->family == Family::PushString && v >= 0 && static_cast<size_t>(v) + 2 <= size &&
                static_cast<size_t>(v) + 2 + (code[v] | (code[v + 1] << 8)) <= size)
                stringStarts.insert(static_cast<size_t>(v));
        }
        p += 1 + w;
    }
    // Pass 2: cut the block into pieces.
    std::vector<Piece> pieces;
    for (size_t p = 0; p < size;) {
        // A recorded literal start always becomes a String piece of 2 + length bytes, whatever
        // opcode happens to sit there.
        if (stringStarts.count(p)) {
            size_t n = 2 + (code[p] | (code[p + 1] << 8));
            pieces.push_back({p, n, Piece::String});
            p += n;
            continue;
        }
        uint8_t op = code[p];
        size_t n = 1 + operandWidth(op);
        // A truncated or undecodable opcode becomes a one-byte Bytes piece, and the sweep resumes
        // at the next byte.
        bool fits = decodable(op) && p + n <= size;
        // An instruction may not swallow the start of a literal.
        if (fits)
            for (size_t q = p + 1; q < p + n; ++q)
                if (stringStarts.count(q)) fits = false;
        pieces.push_back({p, fits ? n : 1, fits ? Piece::Insn : Piece::Bytes});
        p += fits ? n : 1;
    }
    // Labels can only be printed between pieces, so only piece starts and the end offset are valid
    // targets. An operand pointing inside a piece gets an empty name and is printed as a number.
    std::set<size_t> boundaries;
    for (const auto& piece : pieces) boundaries.insert(piece.offset);
    boundaries.insert(size);
    std::map<size_t, std::string> names;
    // Each offset is named once: S_ for a pushs target, L_ for others, with at least four hex
    // digits, so offset 0x1a gives L_001a. The first reference decides the prefix.
    auto nameFor = [&](size_t offset, bool isString) -> std::string {
        if (!boundaries.count(offset)) return {};
        auto it = names.find(offset);
        if (it != names.end()) return it->second;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%s_%04zx", isString ? "S" : "L", offset);
        return names[offset] = buf;
    };
    // Every operand that points at a piece gets its name before any text is written.
    for (const auto& piece : pieces) {
        // Naming must come first because a label is printed when its piece is reached, which can
        // be before the instruction that refers to it.
        if (piece.kind != Piece::Insn) continue;
        auto f = decodeForm(code[piece.offset]);
        if (!f || f->width == 0) continue;
        if (f->family != Family::PushString && f->family != Family::PushLabel && f->family != Family::Call) continue;
        int64_t v = readOperand(code, piece.offset + 1, f->width);
        if (v >= 0 && static_cast<size_t>(v) <= size) nameFor(static_cast<size_t>(v), f->family == Family::PushString);
    }

    std::string out = "; disassembled object file, " + std::to_string(size) + " bytes\n";
    bool lastWasBytes = false;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        auto named = names.find(piece.offset);
        // A label line ends any .byte run, so the next undecodable byte starts a fresh line after
        // the label.
        if (named != names.end()) {
            out += named->second + ":\n";
            lastWasBytes = false;
        }
        if (piece.kind == Piece::Bytes) {
            // Runs of undecodable bytes share a line.
            if (!lastWasBytes) out += "    .byte ";
            else out += ", ";
            out += hexByte(code[piece.offset]);
            // The run also ends before a named byte, so that byte's label can be printed on its
            // own line.
            bool nextIsBytes = i + 1 < pieces.size() && pieces[i + 1].kind == Piece::Bytes &&
                               !names.count(pieces[i + 1].offset);
            if (!nextIsBytes) out += "\n";
            lastWasBytes = nextIsBytes;
            continue;
        }
        lastWasBytes = false;
        if (piece.kind == Piece::String) {
            std::string_view text(reinterpret_cast<const char*>(code.data() + piece.offset + 2), piece.size - 2);
            out += "    .string \"" + formatStringLiteral(text) + "\"\n";
            continue;
        }
        uint8_t op = code[piece.offset];
        std::string line = "    ";
        if (auto f = decodeForm(op)) {
            // Short forms carry their value in the opcode: D3 pushes 3, and C1 is command 0x02.
            int64_t v = f->width == 0 ? f->shortValue : readOperand(code, piece.offset + 1, f->width);
            std::string operand;
            bool symbolic = false;
            // Targets outside 0..size stay numeric.
            if ((f->family == Family::PushString || f->family == Family::PushLabel || f->family == Family::Call) &&
                v >= 0 && static_cast<size_t>(v) <= size) {
                operand = nameFor(static_cast<size_t>(v), f->family == Family::PushString);
                symbolic = !operand.empty();
            }
            if (!symbolic) {
                if (f->family == Family::Cmd) {
                    const CommandInfo* info = findCommand(static_cast<int32_t>(v));
                    // Unknown command numbers print in decimal.
                    operand = info ? std::string(info->name) : std::to_string(v);
                } else {
                    operand = std::to_string(v);
                }
            }
            // canonical means the assembler, given no suffix, would pick this same width through
            // autoWidth. Symbolic operands always get an explicit suffix. Example: push 3 stored
            // as 20 03 has autoWidth 0, so it prints as push.8 3.
            bool canonical = !symbolic && autoWidth(f->family, v) == f->width;
            // A known command at its canonical width prints as the command's bare name, so C0
            // prints as the name of command 0x22.
            if (f->family == Family::Cmd && canonical && findCommand(static_cast<int32_t>(v))) {
                line += operand;
            } else {
                line += std::string(familyMnemonic(f->family));
                if (!canonical) line += widthSuffix(f->width);
                line += " " + operand;
            }
        } else if (op == 0x01) {
            uint32_t bits = static_cast<uint32_t>(readOperand(code, piece.offset + 1, 4));
            float f;
            std::memcpy(&f, &bits, 4);
            char buf[64];
            // Nine significant digits are enough to round-trip a finite float. The text is parsed
            // again and compared bit by bit, and values that do not come back identical, such as
            // some NaNs, are written as raw bits.
            std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
            float back = std::strtof(buf, nullptr);
            uint32_t backBits;
            std::memcpy(&backBits, &back, 4);
            if (backBits == bits) {
                line += std::string("pushf ") + buf;
            } else {
                std::snprintf(buf, sizeof buf, "pushf bits:0x%08X", bits);
                line += buf;
            }
        } else if (op == 0x08) {
            line += "void";
        } else {
            // An Insn piece passed decodable, so findOperator succeeds for any opcode that reaches
            // this branch.
            line += std::string(findOperator(op)->mnemonic);
        }
        out += line + "\n";
    }
    // A target equal to size gets its label after the last piece.
    if (auto end = names.find(size); end != names.end()) out += end->second + ":\n";
    return out;
}

} // namespace zelk::assembly
