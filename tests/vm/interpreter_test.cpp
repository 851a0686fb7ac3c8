/*
 * Drives the script interpreter on hand-built byte code (TestRuntime) and on assembled source
 * (ScriptRun), checking how far a run goes and which fatal error it reports. Each error case is
 * checked through the caption and text of the message box it raises; the caption ends in a code
 * position and the script name. Further cases feed single values to the argument readers ngetint,
 * ngetreal, ngetvar and ngetbody and check their results and errors, and one checks that the value
 * pool is empty afterwards.
 */
#include "support/script.h"

#include <gtest/gtest.h>

using namespace zelk;
using zelk::test::ScriptRun;
using zelk::test::TestRuntime;

TEST(Interpreter, RunsPushesAndOperatorsUntilOneCommand) {
    // push 5, push 7, ==, int: one run, back to the scheduler after the statement.
    ScriptRun run("");
    run.setCode({0x20, 0x05, 0x20, 0x07, 0x80, 0x25, 0x20, 0x25, 0x12});
    // The single runTask call returns false and leaves pc at 7, short of the nine bytes, so the
    // task stops after the statement instead of running the code to its end.
    EXPECT_FALSE(runTask(run.rt, run.task()));
    EXPECT_EQ(run.task().code.pc, 7);
    EXPECT_EQ(run.stack(), std::vector<std::string>{"Int 0"});
}

TEST(Interpreter, InvalidInstructionStopsWithAddress) {
    std::vector<uint8_t> code(10, 0x08);  // ten void pushes
    code.push_back(0x04);
    TestRuntime t(code);
    t.runToEnd();
    EXPECT_TRUE(t.task().halted);
    // The caption's position is 11, one past the bad byte, while the text names the byte's own
    // address 10.
    EXPECT_EQ(t.lastCaption(), "実行時のエラー in -1(11:test)");
    EXPECT_EQ(t.lastText(), "アドレス   10 : おかしな命令「04」を実行しました");
}

TEST(Interpreter, FallingOffTheCodeIsAnError) {
    for (std::vector<uint8_t> code : {std::vector<uint8_t>{0x08},         // runs past the end
                                      std::vector<uint8_t>{0x08, 0x00, 0x01},  // operand cut off
                                      std::vector<uint8_t>{0x22, 0x40}}) {    // literal outside
        TestRuntime t(code);
        t.runToEnd();
        EXPECT_TRUE(t.task().halted);
        ASSERT_EQ(t.boxes().size(), 1u);
        // The first 21 bytes are the seven three-byte UTF-8 characters of the caption's fixed
        // part, so the position and name after them may differ per case.
        EXPECT_EQ(t.lastCaption().substr(0, 21), "実行時のエラー");
    }
}

TEST(Interpreter, CallErrors) {
    // A call to the code size is an undefined label.
    ScriptRun undefined("call 2\n");
    undefined.runToEnd();
    EXPECT_EQ(undefined.lastText(), "未定義ラベルを関数呼び出しに使用しました");
    EXPECT_EQ(undefined.lastCaption(), "(call) in -1(2:test)");

    // With 256 returns pending the return stack is reported before the target.
    ScriptRun deep("call 2\n");
    deep.task().returnDepth = 256;
    deep.runToEnd();
    EXPECT_EQ(deep.lastText(), "リターンスタックレベルを超えました\n不当な再帰呼び出しと思われます");

    // A label calling itself grows both stacks; the parameter stack's limit is the one reported.
    ScriptRun recursion("here: call here\n");
    recursion.runToEnd();
    EXPECT_EQ(recursion.lastText(), "パラメータスタックレベルを超えました\n不当な再帰呼び出しと思われます");
}

TEST(Interpreter, ValueStackOverflowIsAnError) {
    ScriptRun run("loop: push 1\npushl loop\ngoto\n");
    run.runToEnd(5000);
    EXPECT_TRUE(run.task().halted);
    EXPECT_EQ(run.lastText(), "値スタックがあふれました");
    EXPECT_EQ(run.task().top, kValueStackSize);
}

TEST(Interpreter, ArgumentReaders) {
    TestRuntime t;
    struct Case {
        void (*push)(TestRuntime&);
        int32_t asInt;
        float asReal;
    };
    // Strings are read from their leading number: "12abc" gives 12, "abc" gives 0, and "2.5e1"
    // gives integer 2 but real 25, as the integer reader stops at the point; the real -2.7
    // truncates to -2.
    const Case cases[] = {
        {[](TestRuntime& r) { r.pushString("12abc"); }, 12, 12.0f},
        {[](TestRuntime& r) { r.pushString("  -7"); }, -7, -7.0f},
        {[](TestRuntime& r) { r.pushString("abc"); }, 0, 0.0f},
        {[](TestRuntime& r) { r.pushString("2.5e1"); }, 2, 25.0f},
        {[](TestRuntime& r) { r.pushReal(-2.7f); }, -2, -2.7f},
        {[](TestRuntime& r) { r.pushInt(9); }, 9, 9.0f},
    };
    for (const Case& c : cases) {
        // Each reader pops its value, so each case is pushed once per reader.
        c.push(t);
        EXPECT_EQ(ngetint(t.rt, t.task()), c.asInt);
        c.push(t);
        EXPECT_FLOAT_EQ(ngetreal(t.rt, t.task()), c.asReal);
    }
    EXPECT_TRUE(t.boxes().empty());
    EXPECT_EQ(t.rt.pool.live(), 0);
}

TEST(Interpreter, ArgumentReaderErrors) {
    TestRuntime label;
    Value* v = allocValue(label.rt);
    v->kind = kLabel;
    v->i = 4;
    pushValue(label.rt, label.task(), v);
    // A label offset is not numeric: the reader returns 0 and raises a box captioned with its own
    // name.
    EXPECT_EQ(ngetint(label.rt, label.task()), 0);
    EXPECT_EQ(label.lastCaption(), "ngetint in -1(0:test)");
    EXPECT_EQ(label.lastText(), "数値化できないパラメータです(ラベルオフセット)");

    TestRuntime empty;
    EXPECT_EQ(ngetvar(empty.rt, empty.task()), nullptr);
    EXPECT_EQ(empty.lastText(), "パラメータがたりません");
    EXPECT_EQ(empty.lastCaption(), "ngetvar in -1(0:test)");
    // Later reads after the fatal error give neutral results without more boxes.
    EXPECT_EQ(ngetint(empty.rt, empty.task()), 0);
    EXPECT_EQ(ngetreal(empty.rt, empty.task()), 0.0f);
    EXPECT_EQ(empty.boxes().size(), 1u);

    TestRuntime voidValue;
    Value* vv = allocValue(voidValue.rt);
    vv->kind = kVoid;
    pushValue(voidValue.rt, voidValue.task(), vv);
    EXPECT_EQ(ngetreal(voidValue.rt, voidValue.task()), 0.0f);
    EXPECT_EQ(voidValue.lastText(), "パラメータがありません");
    EXPECT_EQ(voidValue.lastCaption(), "ngetreal in -1(0:test)");

    TestRuntime notVariable;
    notVariable.pushInt(3);
    EXPECT_EQ(ngetbody(notVariable.rt, notVariable.task()), nullptr);
    EXPECT_EQ(notVariable.lastText(), "変数名ではありません");
}

TEST(Interpreter, UndefinedAndUnimplementedCommands) {
    ScriptRun undefined("cmd 0x30\n");
    undefined.runToEnd();
    EXPECT_EQ(undefined.lastText(), "未定義のコマンドです(0x30)");
    EXPECT_TRUE(undefined.task().halted);

    ScriptRun unimplemented("midiplay\n");  // the sound group is not attached here
    unimplemented.runToEnd();
    EXPECT_EQ(unimplemented.lastText(), "未実装のコマンドです(0x500:midiplay)");
}

TEST(Interpreter, RegisterOutsideTheTableIsAnError) {
    // 5000 is 0x1388, the hex form shown in the message.
    ScriptRun run("var 5000\nkindof\nend\n");
    run.runToEnd();
    EXPECT_EQ(run.lastText(), "変数番号が範囲外です(#1388)");
}
