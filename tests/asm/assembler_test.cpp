/*
 * Tests the assembler and disassembler. The assembler must pick the shortest operand form and
 * widen label operands when their targets move out of reach. It must also report errors with line
 * numbers and encode Japanese text as CP932. The disassembler's text must assemble back to the
 * exact bytes for random input. bytesOf turns every assembler error into a test failure, so the
 * cases can compare byte vectors directly.
 */
#include "asm/assembler.h"

#include <gtest/gtest.h>

#include <random>

using zelk::assembly::assemble;
using zelk::assembly::disassemble;

namespace {

std::vector<uint8_t> bytesOf(std::string_view source) {
    auto r = assemble(source);
    // Every error is reported, not just the first. The code is still returned, so the comparison
    // also runs.
    for (const auto& e : r.errors) ADD_FAILURE() << e;
    return r.code;
}

} // namespace

// The byte counts show the widths: push 3 takes one byte, push 5 two, push 300 three and push -1
// five. -1 and 0xFFFFFFFF give the same bytes. A .8 or .32 suffix forces the width, and 300 is
// stored low byte first as 0x2C 0x01.
TEST(Assembler, PicksTheShortestForm) {
    struct Case {
        const char* source;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"push 3", {0xD3}},
        {"push 5", {0x20, 0x05}},
        {"push 300", {0x10, 0x2C, 0x01}},
        {"push -1", {0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"push 0xFFFFFFFF", {0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"push.32 1", {0x00, 0x01, 0x00, 0x00, 0x00}},
        {"push.8 0", {0x20, 0x00}},
        {"var 12", {0x27, 0x0C}},
        {"ifgoto", {0xC1}},
        {"goto1", {0xC2}},
        {"return", {0xC3}},
        {"global", {0xC0}},
        {"cmd.8 ifgoto", {0x25, 0x02}},
        {"goto", {0x25, 0x00}},
        {"copy", {0x15, 0x05, 0x02}},
        {"cmd 0x500", {0x15, 0x00, 0x05}},
        {"pushf 1.5", {0x01, 0x00, 0x00, 0xC0, 0x3F}},
        {"add\nset\neos", {0x89, 0x97, 0x95}},
        {".byte 1, 0xFF", {0x01, 0xFF}},
        {".string \"A\\x07\"", {0x02, 0x00, 0x41, 0x07}},
        {"here: call here", {0x26, 0x00}},
        {"push \"ab\"\nend", {0x22, 0x04, 0x25, 0x12, 0x02, 0x00, 0x61, 0x62}},
        {"push \"\\v{12}\"", {0x22, 0x02, 0x05, 0x00, 0x07, '0', '0', '1', '2'}},
    };
    for (const auto& c : cases) EXPECT_EQ(bytesOf(c.source), c.bytes) << c.source;
}

// 300 one-byte voids push the label out of 8-bit reach. The size is 3 (pushl with a 16-bit
// operand) + 300 + 2 (end), and far lands at offset 303.
TEST(Assembler, WidensOperandsWhenLabelsMoveFar) {
    std::string source = "pushl far\n";
    for (int i = 0; i < 300; ++i) source += "void\n";
    source += "far: end\n";
    auto code = bytesOf(source);
    ASSERT_EQ(code.size(), 3u + 300 + 2);
    EXPECT_EQ(code[0], 0x13);  // 16-bit label
    EXPECT_EQ(code[1] | (code[2] << 8), 303);
}

TEST(Assembler, ReportsErrorsWithLines) {
    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {"push", "line 1: push needs an operand"},
        {"nop\nfoo", "line 1: unknown instruction 'nop'"},
        {"pushl nowhere", "line 1: undefined symbol 'nowhere'"},
        {"push.8 300", "line 1: operand 300 does not fit the chosen width"},
        {"a:\na:", "line 2: 'a' is defined twice"},
        {"cmd frobnicate", "line 1: unknown command 'frobnicate'"},
        {"push \"\\q\"", "line 1: unknown escape \\q"},
        {"copy 3", "line 1: command 'copy' takes no operand (push its arguments first)"},
    };
    for (const auto& c : cases) {
        auto r = assemble(c.source);
        ASSERT_FALSE(r.ok()) << c.source;
        EXPECT_EQ(r.errors.front(), c.error) << c.source;
    }
}

TEST(Assembler, JapaneseTextBecomesCp932) {
    // The first two bytes hold the byte count, which is 4 here (2 for "A\x07" above). Each
    // character then takes two bytes.
    EXPECT_EQ(bytesOf(".string \"あ表\""), (std::vector<uint8_t>{0x04, 0x00, 0x82, 0xA0, 0x95, 0x5C}));
}

TEST(Disassembler, RoundTripsEveryByteSequence) {
    // A fixed seed makes any failure repeat on the next run.
    std::mt19937 rng(12345);
    // Random blocks biased towards real opcodes, so that instructions, literals and
    // undecodable bytes all occur.
    const uint8_t common[] = {0x00, 0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x10, 0x12, 0x13,
                              0x15, 0x16, 0x17, 0x20, 0x22, 0x23, 0x25, 0x26, 0x27, 0xC0, 0xC1,
                              0xC2, 0xC3, 0xD0, 0xD4, 0x80, 0x89, 0x97, 0x95, 0xBF, 0x04, 0xFF};
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> code(rng() % 64);
        // About two bytes in three come from the common list, and the rest are arbitrary, so
        // undecodable bytes also appear.
        for (auto& b : code) b = rng() % 3 ? common[rng() % sizeof common] : static_cast<uint8_t>(rng());
        std::string text = disassemble(code);
        // Any byte sequence, even one that is not valid code, must disassemble to text that
        // assembles back to the same bytes.
        auto back = assemble(text);
        ASSERT_TRUE(back.ok()) << back.errors.front() << "\n" << text;
        ASSERT_EQ(back.code, code) << text;
    }
}

TEST(Disassembler, ShowsStringsLabelsAndCommandsByName) {
    auto code = bytesOf(R"(
start:  push "こんにちは \v{3}"
        pushl start
        goto1
        call sub
sub:    return
)");
    std::string text = disassemble(code);
    EXPECT_NE(text.find(".string \"こんにちは \\v{3}\""), std::string::npos) << text;
    // start is at offset 0, so its label is L_0000. The operand stays 8-bit because the target is
    // near.
    EXPECT_NE(text.find("pushl.8 L_0000"), std::string::npos) << text;
    EXPECT_NE(text.find("    goto1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    return\n"), std::string::npos) << text;
}
