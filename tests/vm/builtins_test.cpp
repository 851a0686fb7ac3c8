/*
 * Runs small assembled scripts through ScriptRun and checks builtin functions and system commands.
 * The parameterized suite appends end to each case, then expects no message box and the given last
 * stack entry, written as kind and value. The other tests inspect string lengths, the shared
 * random generator, in-place mid writes, findval, fatal argument messages, the key character
 * queue, and the cursor and system queries. They read the task's stack and variables, the input
 * queue or the headless UI after the run.
 */
#include "support/script.h"

#include <gtest/gtest.h>

using namespace zelk;
using zelk::test::ScriptRun;

namespace {

struct FunctionCase {
    const char* code;  // pushes and one function; `end` is appended
    const char* expected;
};

// Shown in test names and failure messages: the code the case runs.
void PrintTo(const FunctionCase& c, std::ostream* os) { *os << '"' << c.code << '"'; }

class BuiltinResult : public testing::TestWithParam<FunctionCase> {};

TEST_P(BuiltinResult, PushesExpectedValue) {
    ScriptRun run(std::string(GetParam().code) + "\nend\n");
    run.runToEnd();
    // The streamed message is evaluated only on failure, so front() is reached only when a box
    // exists.
    EXPECT_TRUE(run.boxes().empty()) << run.boxes().front();
    // ASSERT stops the case here so back() is never called on an empty stack.
    ASSERT_FALSE(run.stack().empty()) << GetParam().code;
    EXPECT_EQ(run.stack().back(), GetParam().expected) << GetParam().code;
}

// From the expected values: abs leaves the most negative 32-bit int unchanged, since it has no
// positive counterpart. round takes 2.5 to 3 but −2.5 to −2, so halves go upward. sgn of a Real
// gives a Real. rnd with a limit of 0, −3 or 1 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Numbers, BuiltinResult,
    testing::Values(FunctionCase{"push -5\nabs", "Int 5"}, FunctionCase{"pushf -2.5\nabs", "Real 2.5"},
                    FunctionCase{"push -2147483648\nabs", "Int -2147483648"},
                    FunctionCase{"push -9\nsgn", "Int -1"}, FunctionCase{"pushf 0.5\nsgn", "Real 1"},
                    FunctionCase{"pushf 2.5\nround", "Int 3"}, FunctionCase{"pushf -2.5\nround", "Int -2"},
                    FunctionCase{"pushf -0.5\nceil", "Int 0"}, FunctionCase{"pushf -0.5\nfloor", "Int -1"},
                    FunctionCase{"push 16\nsqrt", "Real 4"}, FunctionCase{"push 2\npi", "Real 6.28319"},
                    FunctionCase{"push 1\npush 0\natan2", "Real 1.5708"},  // y = 1, x = 0
                    FunctionCase{"push 10\npush 2\npow", "Real 100"},      // base 10, exponent 2
                    FunctionCase{"push 300\npush 16\npush -4\nrgb", "Int 16715776"},
                    FunctionCase{"push 10\npush 10\npush 14\npush 9\npush 5\npush 2\nnear", "Int 1"},
                    FunctionCase{"push 10\npush 10\npush 14\npush 9\npush 4\npush 2\nnear", "Int 0"},
                    FunctionCase{"push 0\nrnd", "Int 0"}, FunctionCase{"push -3\nrnd", "Int 0"},
                    FunctionCase{"push 1\nrnd", "Int 0"}, FunctionCase{"push 1\npush 2\npush 3\nfnzero", "Int 0"}));

// A negative count drops that many bytes from the other end: lefts −2 keeps "abc" and rights −2
// keeps "cde". A string argument splits at the separator, and a missing separator gives Int 0.
// mids and asc use zero-based positions, and out of range they give an empty string or 0. strstr
// returns a byte offset: "abあい" puts い at 4 because あ takes two bytes. A lone byte equal to the
// second byte of あ (0x82A0 in the chr case) is not found inside "あい".
INSTANTIATE_TEST_SUITE_P(
    Strings, BuiltinResult,
    testing::Values(FunctionCase{"push \"abcde\"\npush 2\nlefts", "String ab"},
                    FunctionCase{"push \"abcde\"\npush -2\nlefts", "String abc"},
                    FunctionCase{"push \"abcde\"\npush 9\nlefts", "String abcde"},
                    FunctionCase{"push \"abcde\"\npush 2\nrights", "String de"},
                    FunctionCase{"push \"abcde\"\npush -2\nrights", "String cde"},
                    FunctionCase{"push \"key=value\"\npush \"=\"\nlefts", "String key"},
                    FunctionCase{"push \"key=value\"\npush \"=\"\nrights", "String value"},
                    FunctionCase{"push \"key=value\"\npush \"#\"\nlefts", "Int 0"},
                    FunctionCase{"push \"abcde\"\npush 1\npush 3\nmids", "String bcd"},
                    FunctionCase{"push \"abcde\"\npush 3\npush 5\nmids", "String de"},
                    FunctionCase{"push \"abcde\"\npush 7\npush 1\nmids", "String "},
                    FunctionCase{"push \"abcde\"\npush -3\npush 2\nmids", "String "},
                    FunctionCase{"push \"abc\"\nstrlen", "Int 3"},
                    FunctionCase{"push \"abc\"\npush 1\nasc", "Int 98"},
                    FunctionCase{"push \"abc\"\npush 100\nasc", "Int 0"},
                    FunctionCase{"push 0x82A0\nchr", "String あ"}, FunctionCase{"push 65\nchr", "String A"},
                    FunctionCase{"push 0\nchr", "String "},
                    FunctionCase{"push \"あい\"\npush \"\\xA0\"\nstrstr", "Int -1"},
                    FunctionCase{"push \"abあい\"\npush \"い\"\nstrstr", "Int 4"},
                    FunctionCase{"keyget", "Int 0"}));

TEST(Builtins, ChrKeepsItsLength) {
    // The stored lengths are 3 for the two-byte あ and 1 for the empty string from chr 0.
    ScriptRun run("push 0x82A0\nchr\npush 0\nchr\nend\n");
    run.runToEnd();
    EXPECT_EQ(run.task().valueStack[0]->s->length, 3);
    EXPECT_EQ(run.task().valueStack[1]->s->length, 1);
}

TEST(Builtins, RandomNumbersFollowTheSharedGenerator) {
    // Reseeding with 7 must repeat the first draw, and rndf adds a third value whose content is
    // not checked.
    ScriptRun run("push 7\nsrnd\npush 1000\nrnd\npush 7\nsrnd\npush 1000\nrnd\npush 10\nrndf\nend\n");
    run.runToEnd();
    auto s = run.stack();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], s[1]);
    // state 7: draws 7*214013+2531011 ... computed by the generator's formula.
    uint32_t state = 7;
    // This mirrors the shared linear congruential generator: each draw keeps bits 16 to 30 of the
    // new state.
    auto draw = [&] {
        state = state * 214013u + 2531011u;
        return static_cast<int32_t>((state >> 16) & 0x7FFF);
    };
    int32_t high = draw(), low = draw();
    // Two 15-bit draws are joined into one 30-bit number, the high draw shifted left by 15, before
    // the modulo.
    EXPECT_EQ(s[0], "Int " + std::to_string(((high << 15) + low) % 1000));
}

TEST(Builtins, MidWritesIntoTheVariablesString) {
    // mid writes character 0x58 at zero-based index 1 of variable 1's string, changing "abc" to
    // "aXc". Index 4 lies past the end and raises the "too short" message.
    ScriptRun run("var 1\npush \"abc\"\nset\nvar 1\npush 1\npush 0x58\nmid\nend\n");
    run.runToEnd();
    EXPECT_TRUE(run.boxes().empty());
    EXPECT_EQ(ScriptRun::describe(run.task().vars.find(1)->slots[0]), "String aXc");

    ScriptRun tooShort("var 1\npush \"abc\"\nset\nvar 1\npush 4\npush 0x58\nmid\nend\n");
    tooShort.runToEnd();
    EXPECT_EQ(tooShort.lastText(), "書き込み文字列の長さが足りません");
    EXPECT_EQ(tooShort.lastCaption().substr(0, 3), "mid");
}

TEST(Builtins, FindvalSearchesOneDimensionalArrays) {
    // Variable 1 becomes a three-element array holding 3, 5 and 7. findval takes the array, the
    // value and a start index.
    const char* setup = R"(
        var 1
        push 3
        dim
        push 0
        var 1
        push 3
        set
        push 1
        var 1
        push 5
        set
        push 2
        var 1
        push 7
        set
)";
    struct Case {
        const char* search;
        const char* expected;
    };
    // From index 0, 5 is found at 1. From index 2 it is not found (−1). A start of −9 still finds
    // it at 1. A scalar variable gives −2.
    const Case cases[] = {{"var 1\npush 5\npush 0\nfindval", "Int 1"},
                          {"var 1\npush 5\npush 2\nfindval", "Int -1"},
                          {"var 1\npush 5\npush -9\nfindval", "Int 1"},
                          {"var 2\npush 0\nset\nvar 2\npush 5\npush 0\nfindval", "Int -2"}};
    for (const auto& c : cases) {
        ScriptRun run(std::string(setup) + c.search + "\nend\n");
        run.runToEnd();
        EXPECT_TRUE(run.boxes().empty()) << c.search;
        EXPECT_EQ(run.stack().back(), c.expected) << c.search;
    }
}

TEST(Builtins, FatalArgumentErrors) {
    struct Case {
        const char* code;
        const char* caption;
        const char* text;
    };
    const Case cases[] = {
        {"push \"x\"\nabs", "abs", "引数が数値ではありません"},
        {"pushf 1.5\nrnd", "rnd", "引数が整数になっていません"},
        {"push 1\nstrlen", "strlen", "引数が文字列になっていません"},
        {"push 1\npush 1\nlefts", "lefts", "書き込みデータが文字列でないです"},
        {"push \"a\"\npushf 1.0\nrights", "rights", "位置指定パラメータが異常です"},
        {"push 1\npush \"a\"\nstrstr", "strstr", "比較データが文字列でないです"},
    };
    for (const auto& c : cases) {
        ScriptRun run(std::string(c.code) + "\nend\n");
        run.runToEnd();
        EXPECT_EQ(run.lastText(), c.text) << c.code;
        // The caption must begin with the command name followed by " in".
        EXPECT_EQ(run.lastCaption().substr(0, std::string(c.caption).size() + 3), std::string(c.caption) + " in");
    }
}

TEST(Builtins, CharacterQueue) {
    // keyget returns characters first in, first out, and 0 once the queue is empty.
    ScriptRun run("keyget\nkeyget\nkeyget\nkeyget\nend\n");
    run.rt.input.pushCharacter('a');
    run.rt.input.pushCharacter('b');
    run.rt.input.pushCharacter(0x82A0);
    run.runToEnd();
    EXPECT_EQ(run.stack(), (std::vector<std::string>{"Int 97", "Int 98", "Int 33440", "Int 0"}));
    // The queue holds at most 256 characters, so 300 pushes into the emptied queue leave 256.
    for (int i = 0; i < 300; ++i) run.rt.input.pushCharacter('x');
    EXPECT_EQ(run.rt.input.characterCount, 256);
}

TEST(SystemCommands, QueriesAndModes) {
    ScriptRun run(R"(
        push 5
        mouse
        push -1
        mouse
        push 600
        input
        push 0
        input           ; no keys held
        push 2
        closemode
        push 0
        closemode
        push 0
        closemode
        push 9
        closemode
        cpuspeed
        end
)");
    // closeRequested is set before the run, so the closemode calls run with a close pending.
    run.rt.closeRequested = 1;
    run.runToEnd();
    EXPECT_EQ(run.stack(), (std::vector<std::string>{"Int -1", "Int 1", "Int -1", "Int 0", "Int 2", "Int 1",
                                                     "Int 0", "Int 0", "Int 33000"}));
    EXPECT_EQ(run.rt.closeMode, 1);
}

TEST(SystemCommands, CursorVisibilityAndShape) {
    ScriptRun run("push 0\ncursor\npush 0\ncursor\npush 3\ncursor\nend\n");
    // After this limited run (argument 2) the cursor is hidden and cursorFlag is 0. The full run
    // then goes on through cursor 3, which shows it with shape 2.
    run.runToEnd(2);
    EXPECT_FALSE(run.ui.cursorVisible());
    EXPECT_EQ(run.rt.cursorFlag, 0);
    run.runToEnd();
    EXPECT_TRUE(run.ui.cursorVisible());
    EXPECT_EQ(run.ui.cursorShape(), 2);
}

} // namespace
