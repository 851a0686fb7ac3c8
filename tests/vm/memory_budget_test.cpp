#include "support/script.h"
#include "vm/memory_budget.h"

#include <gtest/gtest.h>

#include <regex>

using namespace zelk;
using zelk::test::ScriptRun;

TEST(MemoryBudget, CountsWithoutOverflowAndChargesFollowTheirMemory) {
    MemoryBudget b;
    b.setLimit(100);
    EXPECT_TRUE(b.fits(100));
    EXPECT_FALSE(b.fits(UINT64_MAX));
    EXPECT_TRUE(b.tryCharge(60));
    EXPECT_FALSE(b.fits(41));
    try {
        b.charge(41);
        ADD_FAILURE() << "no refusal";
    } catch (const MemoryRefused& e) {
        EXPECT_EQ(e.reason, MemoryRefused::Reason::Budget);
        EXPECT_EQ(e.bytes, 41u);
        EXPECT_EQ(e.limit, 100u);
    }
    EXPECT_EQ(b.used(), 60u);
    {
        MemoryCharge a(&b, 40);
        MemoryCharge moved = std::move(a);
        EXPECT_EQ(b.used(), 100u);
        EXPECT_THROW(MemoryCharge(&b, 1), MemoryRefused);
    }
    EXPECT_EQ(b.used(), 60u);  // released once, by the charge that holds it
    b.release(1000);
    EXPECT_EQ(b.used(), 0u);
}

// Strings and arrays made and dropped again and again never add up: every block gives
// its bytes back when freed (else this loop would pass the 4 MiB budget many times).
TEST(MemoryBudget, DroppedScriptDataGivesItsBytesBack) {
    ScriptRun run(R"(
        var 2
        push 0
        set
again:  var 1
        push 100000
        dim             ; 800 kB of slots
        var 1
        push 0
        dim             ; a scalar again
        var 3
        push "0123456789abcdef"
        set
        var 4
        push 0
        set
double: var 3
        var 3
        var 3
        add
        set             ; up to 256 KiB, the shorter ones dropped
        var 4
        inc
        pushl double
        var 4
        push 14
        lt
        nifgoto
        var 2
        inc
        pushl again
        var 2
        push 100
        lt
        nifgoto
        end
)");
    run.rt.memory.setLimit(uint64_t(4) << 20);
    run.runToEnd(1000000);
    EXPECT_TRUE(run.boxes().empty()) << run.boxes().front();
    EXPECT_LT(run.rt.memory.used(), uint64_t(1) << 20);
}

// `+` keeps its own message when the budget refuses the new string, with the length
// as a positive number.
TEST(MemoryBudget, ConcatenationBeyondTheBudgetKeepsItsMessage) {
    ScriptRun run(R"(
        var 1
        push "0123456789abcdef"
        set
double: var 1
        var 1
        var 1
        add
        set
        pushl double
        goto
)");
    run.rt.memory.setLimit(uint64_t(1) << 20);
    run.runToEnd(1000);
    ASSERT_EQ(run.boxes().size(), 1u);
    std::smatch m;
    const std::string box = run.boxes()[0];
    ASSERT_TRUE(std::regex_match(box, m, std::regex("演算\\(\\+\\)エラー in -1\\(\\d+:test\\)\\|"
                                                    "文字列が確保できません\\(長さ：(\\d+)\\)")))
        << box;
    EXPECT_EQ((std::stoull(m[1].str()) - 1) % 16, 0u);
}

// Whatever way a command's memory is refused, the run ends with one fatal error that
// says why (never an exception leaving the script machine).
TEST(MemoryBudget, RefusalsInsideACommandEndTheRunWithAMessage) {
    struct Case {
        const char* name;
        CommandHandler handler;
        const char* text;
    };
    const Case cases[] = {
        {"budget",
         [](Runtime& rt, ScriptTask&) { rt.memory.charge(rt.memory.limit() + 1); },
         "スクリプトのデータがメモリの上限(1MiB)を超えます\n(1048577バイトを確保できません)"},
        {"machine", [](Runtime&, ScriptTask&) { throw std::bad_alloc(); }, "メモリが足りません"},
        {"no container that large",
         [](Runtime&, ScriptTask&) { std::string().reserve(std::string().max_size() + 1); },
         "スクリプトのデータが大きすぎます"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptRun run(R"(
        push "unused"
        title
        push "after"
        title
        end
)");
        run.rt.memory.setLimit(uint64_t(1) << 20);
        run.rt.commands.set(Cmd::c_title, c.handler);
        run.runToEnd(1000);
        ASSERT_EQ(run.boxes().size(), 1u);
        EXPECT_EQ(run.boxes()[0], "メモリ in -1(4:test)|" + std::string(c.text));
        EXPECT_TRUE(run.rt.fatalRaised);
    }
}
