#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::assembly {

struct AssemblyResult {
    std::vector<uint8_t> code;
    std::vector<std::string> errors;  // "line N: message"
    bool ok() const { return errors.empty(); }
};

// Assembles the text of an assembly source file (UTF-8) into an object file.
AssemblyResult assemble(std::string_view source);

// Turns an object file back into assembly text that assembles to the same bytes.
std::string disassemble(const std::vector<uint8_t>& code);

// Template text of a string literal (cp932 with escapes) in the assembler's string
// syntax, without the quotes, and back.  parseStringLiteral returns false with a message
// on a malformed escape.
std::string formatStringLiteral(std::string_view templateBytes);
bool parseStringLiteral(std::string_view text, std::string& out, std::string& error);

} // namespace zelk::assembly
