#pragma once
#include "asm/assembler.h"
#include "support/test_runtime.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace zelk::test {

// Assembles source text; fails the test on an assembly error.
std::vector<uint8_t> assembleOrFail(std::string_view source);

// A test runtime whose task 0 runs the assembled source, with the script commands
// (statements, built-in and system commands) registered.
struct ScriptRun : TestRuntime {
    explicit ScriptRun(std::string_view source);
    // Text of a Value for assertions: "Int 5", "Real 3.5", "String abc", "Void", "(empty)".
    static std::string describe(const Value* v);
    // The stack from the bottom up, described.
    std::vector<std::string> stack();
};

} // namespace zelk::test
