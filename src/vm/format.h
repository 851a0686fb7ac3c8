#pragma once
#include "vm/runtime.h"

#include <string>

namespace zelk {

// Text of one Value, as templates and print show it.
std::string formatValue(const Value* v);
// Padded text of an Int, Real or String; fullWidth = 1 turns each byte into its
// double-byte full-width cp932 form.
std::string formatValueWidth(const Value* v, int32_t width, int32_t fullWidth);
// Full-width cp932 code of a single byte, 0 when it has none.
uint16_t fullWidthCode(uint8_t c);
// Expands a string literal of the byte code (escapes 07-0A) for the task.
std::string expandTemplate(Runtime& rt, ScriptTask& task, const uint8_t* bytes, size_t length);
// The String cell that pushing such a literal makes: the expanded text and its NUL
// (nullptr, after the pool's warning, when no cell is free).
Value* makeTemplateString(Runtime& rt, ScriptTask& task, const uint8_t* bytes, size_t length);

} // namespace zelk
