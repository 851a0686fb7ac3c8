/*
 * Checks the results and errors of the interpreter's operators by running short assembled
 * snippets, each with end appended. OperatorResult cases must leave exactly one value and no
 * message box; OperatorFatal cases must stop the run with quit flag 2 and one box whose caption
 * and text are compared. Separate tests cover comparisons of incomparable kinds, which warn and go
 * on, assignment and compound assignment into registers and array slots, and the warnings raised
 * when a statement ends with values left on the stack.
 */
#include "support/script.h"

#include <gtest/gtest.h>

using zelk::test::ScriptRun;

namespace {

struct OperatorCase {
    const char* code;      // pushes and operators; `end` is appended
    const char* expected;  // the one value left on the stack
};

// Shown in test names and failure messages: the code the case runs.
void PrintTo(const OperatorCase& c, std::ostream* os) { *os << '"' << c.code << '"'; }

class OperatorResult : public testing::TestWithParam<OperatorCase> {};

TEST_P(OperatorResult, LeavesExpectedValue) {
    ScriptRun run(std::string(GetParam().code) + "\nend\n");
    run.runToEnd();
    EXPECT_TRUE(run.boxes().empty()) << run.boxes().front();
    // ASSERT stops the test before indexing when the count is wrong.
    ASSERT_EQ(run.stack().size(), 1u) << GetParam().code;
    EXPECT_EQ(run.stack()[0], GetParam().expected) << GetParam().code;
}

// Integer results wrap at 32 bits: 0x7fffffff + 1 gives -2147483648, 65536 * 65536 gives 0, and
// -2147483648 idiv -1 stays -2147483648 with mod 0. idiv truncates toward zero (-7 idiv 2 is -3)
// and mod takes the dividend's sign (-7 mod 3 is -1, -7.5 mod 2 is -1.5). A shift of 33 acts as 1,
// so 1 shl 33 is 2, and shr keeps the sign. Label minus label is a LabelDiff, which added to a
// label gives a Label: 100 + (100 - 40) = 160.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, OperatorResult,
    testing::Values(OperatorCase{"push 7\npush 3\nsub", "Int 4"},
                    OperatorCase{"pushf 7.0\npush 2\ndiv", "Real 3.5"},
                    OperatorCase{"push 7\npush 2\nidiv", "Int 3"},
                    OperatorCase{"push -7\npush 2\nidiv", "Int -3"},
                    OperatorCase{"push -7\npush 3\nmod", "Int -1"},
                    OperatorCase{"pushf -7.5\npush 2\nmod", "Real -1.5"},
                    OperatorCase{"push 0x7fffffff\npush 1\nadd", "Int -2147483648"},
                    OperatorCase{"push -2147483648\npush -1\nidiv", "Int -2147483648"},
                    OperatorCase{"push -2147483648\npush -1\nmod", "Int 0"},
                    OperatorCase{"push 65536\npush 65536\nmul", "Int 0"},
                    OperatorCase{"pushf 1.5\npush 2\nmul", "Real 3"},
                    OperatorCase{"push 5\nneg", "Int -5"},
                    OperatorCase{"pushf 2.5\nneg", "Real -2.5"},
                    OperatorCase{"push \"ab\"\npush \"cd\"\nadd", "String abcd"},
                    OperatorCase{"push 1\npush 33\nshl", "Int 2"},
                    OperatorCase{"push -8\npush 1\nshr", "Int -4"},
                    OperatorCase{"push 12\npush 10\nand", "Int 8"},
                    OperatorCase{"push 12\npush 10\nor", "Int 14"},
                    OperatorCase{"push 12\npush 10\nxor", "Int 6"},
                    OperatorCase{"push 2\npush 0\nland", "Int 0"},
                    OperatorCase{"push 2\npush 0\nlor", "Int 1"},
                    OperatorCase{"pushl 100\npushl 40\nsub", "LabelDiff 60"},
                    OperatorCase{"pushl 100\npushl 100\npushl 40\nsub\nadd", "Label 160"}));

// Int and real compare by value, yet 0.0 and -0.0 are unequal; an integer never equals a string of
// the same digits; strings order by bytes with a prefix first, so "ab" lt "abc"; two voids are
// equal.
INSTANTIATE_TEST_SUITE_P(
    Comparison, OperatorResult,
    testing::Values(OperatorCase{"push 1\npushf 1.0\neq", "Int 1"},
                    OperatorCase{"pushf 0.0\npushf -0.0\neq", "Int 0"},
                    OperatorCase{"push \"abc\"\npush \"abc\"\neq", "Int 1"},
                    OperatorCase{"push \"abc\"\npush \"abc\"\nne", "Int 0"},
                    OperatorCase{"void\nvoid\neq", "Int 1"},
                    OperatorCase{"push 1\npush \"1\"\neq", "Int 0"},
                    OperatorCase{"push \"abc\"\npush \"abd\"\ngt", "Int 0"},
                    OperatorCase{"push \"abc\"\npush \"abd\"\nlt", "Int 1"},
                    OperatorCase{"push \"ab\"\npush \"abc\"\nlt", "Int 1"},
                    OperatorCase{"push 3\npushf 2.5\ngt", "Int 1"},
                    OperatorCase{"push 3\npush 3\nge", "Int 1"},
                    OperatorCase{"push 3\npush 4\nle", "Int 1"},
                    OperatorCase{"push 5\npush 4\nle", "Int 0"}));

TEST(Operators, IncomparableKindsWarnAndContinue) {
    ScriptRun gt("push 1\npush \"x\"\ngt\nend\n");
    gt.runToEnd();
    // The run goes on after the warning, with -1 pushed as the result.
    EXPECT_EQ(gt.stack(), std::vector<std::string>{"Int -1"});
    ASSERT_EQ(gt.boxes().size(), 1u);
    EXPECT_EQ(gt.boxes()[0], "比較演算エラー in -1(0:test)|比較できない「モノ」を比較しました(整数と文字列)");

    ScriptRun ge("push 1\npush \"x\"\nge\nend\n");
    ge.runToEnd();
    EXPECT_EQ(ge.stack(), std::vector<std::string>{"Int 0"});
    // Greater-or-equal names the right operand first.
    EXPECT_EQ(ge.lastText(), "比較できない「モノ」を比較しました(文字列と整数)");
}

// A snippet with the caption and text of the one box it must raise.
struct FatalCase {
    const char* code;
    const char* caption;
    const char* text;
};

// Shown in test names and failure messages: the code the case runs.
void PrintTo(const FatalCase& c, std::ostream* os) { *os << '"' << c.code << '"'; }

class OperatorFatal : public testing::TestWithParam<FatalCase> {};

TEST_P(OperatorFatal, StopsTheRunWithOneBox) {
    ScriptRun run(std::string(GetParam().code) + "\nend\n");
    run.runToEnd();
    EXPECT_EQ(run.rt.quitFlag, 2);
    EXPECT_TRUE(run.task().halted);
    ASSERT_EQ(run.boxes().size(), 1u);
    EXPECT_EQ(run.lastCaption(), GetParam().caption);
    EXPECT_EQ(run.lastText(), GetParam().text);
}

// Type errors name the left operand's kind first, so the two add cases give their kinds in
// opposite order; a LabelDiff on the left of a label is refused, though label plus LabelDiff
// works. Both divisions by zero share one caption.
INSTANTIATE_TEST_SUITE_P(
    Errors, OperatorFatal,
    testing::Values(
        FatalCase{"push 1\npush \"s\"\nadd", "演算(+)エラー in -1(0:test)", "演算できない型です(整数と文字列)"},
        FatalCase{"push \"s\"\npush 1\nadd", "演算(+)エラー in -1(0:test)", "演算できない型です(文字列と整数)"},
        FatalCase{"push \"a\"\npush \"b\"\nsub", "演算(-)エラー in -1(0:test)", "演算できない型です(文字列と文字列)"},
        FatalCase{"pushl 100\npushl 40\nsub\npushl 100\nadd", "演算(+)エラー in -1(0:test)",
                  "演算できない型です(ラベル差分とラベルオフセット)"},
        FatalCase{"pushf 1.0\npush 2\nshl", "演算(<<)エラー in -1(0:test)", "演算できない型です(小数と整数)"},
        FatalCase{"push \"a\"\nneg", "演算(minus)エラー in -1(0:test)", "演算できない型です"},
        FatalCase{"push 1\npush 0\nidiv", "０除算エラー(\\) in -1(0:test)", "除数が０です"},
        FatalCase{"push 1\npushf 0.0\ndiv", "０除算エラー(\\) in -1(0:test)", "除数が０です"},
        FatalCase{"push 1\npush 2\n.byte 0x82", "演算エラー in -1(0:test)", "不明な演算子です"},
        FatalCase{".byte 0xBF", "演算エラー in -1(0:test)", "不明な演算子です"},
        FatalCase{"var 1\nvar 2\nadd", "ngetvar in -1(0:test)", "未使用変数(#2[hex])を使用しました"}));

TEST(Operators, DivisionByZeroPushesIntegerZero) {
    ScriptRun run("push 1\npushf 0.0\ndiv\nend\n");
    run.runToEnd();
    // The result is integer 0 even though the divisor was a real.
    EXPECT_EQ(run.stack(), std::vector<std::string>{"Int 0"});
}

TEST(Operators, AssignmentsAndCompoundAssignments) {
    ScriptRun run(R"(
        var 1
        push 5
        set             ; r1 = 5
        var 1
        push 3
        addset          ; r1 += 3
        var 1
        inc             ; r1++
        var 2
        pushf 1.5
        set
        var 2
        dec             ; reals stay real
        var 3
        push "ab"
        set
        var 3
        push "cd"
        addset
        end
    )");
    run.runToEnd();
    EXPECT_TRUE(run.boxes().empty());
    auto value = [&](int reg) { return ScriptRun::describe(run.task().vars.find(reg)->slots[0]); };
    // 5, then 5 + 3, then one increment gives 9; decrementing 1.5 leaves the real 0.5.
    EXPECT_EQ(value(1), "Int 9");
    EXPECT_EQ(value(2), "Real 0.5");
    EXPECT_EQ(value(3), "String abcd");
}

TEST(Operators, IncrementOfUninitialisedElementDoesNothing) {
    ScriptRun run(R"(
        var 1
        push 3
        dim             ; r1 = array of 3 empty slots
        push 1
        var 1
        inc             ; r1[1]++ : empty slot, nothing happens
        push 1
        var 1
        push 4
        addset          ; nothing either
        end
    )");
    run.runToEnd();
    EXPECT_TRUE(run.boxes().empty());
    // The index is pushed before the variable, so the snippet targets r1[1]; the slot stays null
    // and no box is raised.
    EXPECT_EQ(run.task().vars.find(1)->slots[1], nullptr);
}

TEST(Operators, EndOfStatementWarnsAboutLeftovers) {
    ScriptRun one("push 1\neos\nend\n");
    one.runToEnd();
    EXPECT_EQ(one.boxes(), std::vector<std::string>{"警告 in -1(0:test)|帰り値を代入していません"});
    // The leftover value is dropped as well as reported.
    EXPECT_TRUE(one.stack().empty());

    ScriptRun two("push 1\npush 2\neos\nend\n");
    two.runToEnd();
    EXPECT_EQ(two.lastText(), "文中でパラメータがスタック中に２個以上残りました");
    // Two or more leftovers give another message and are all dropped.
    EXPECT_TRUE(two.stack().empty());
}

} // namespace
