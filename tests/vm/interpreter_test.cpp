#include "support/test_runtime.h"

#include <gtest/gtest.h>

using namespace zelk;
using zelk::test::TestRuntime;

TEST(Interpreter, InvalidInstructionStopsWithAddress) {
    std::vector<uint8_t> code(10, 0x08);  // ten void pushes
    code.push_back(0x04);
    TestRuntime t(code);
    t.runToEnd();
    EXPECT_TRUE(t.task().halted);
    EXPECT_EQ(t.lastCaption(), "実行時のエラー in -1(11:test)");
    EXPECT_EQ(t.lastText(), "アドレス   10 : おかしな命令「04」を実行しました");
}
