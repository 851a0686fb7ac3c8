// The fused forms of common instruction sequences must leave everything exactly as the
// single instructions do: the same variables, stack and messages, and the same value
// pool down to the order of its free cells (which decides the numbers later values get
// and what `pool -2` counts).  Each program runs twice, once decoded with fused forms
// and once without, and the two end states are compared.
#include "support/script.h"
#include "vm/decoded_code.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace zelk;
using zelk::test::ScriptRun;

namespace {

struct EndState {
    std::vector<std::string> variables;  // "reg: value" of the task's and global scalars and arrays
    std::vector<std::string> stack;
    std::vector<std::string> boxes;
    std::vector<uint32_t> freeCells;     // the free stack, bottom first
    std::vector<std::string> cells;      // kind and payload of every touched cell
    int32_t touched = 0;
    int32_t pc = 0;
    bool halted = false;

    bool operator==(const EndState&) const = default;
};

std::string cellText(const Value& v) {
    return std::to_string(v.kind) + ":" + (v.kind == kString ? std::string("s") : std::to_string(v.i));
}

void addVariables(std::vector<std::string>& out, const char* scope, const VarTable& table) {
    for (int reg = 0; reg < kRegisterCount; ++reg) {
        const Variable* var = table.find(reg);
        if (!var) continue;
        std::string text = std::string(scope) + std::to_string(reg) + ":";
        for (uint32_t i = 0; i < var->slotCount; ++i)
            text += " " + ScriptRun::describe(var->slots[i]) + "@" +
                    (var->slots[i] ? std::to_string(var->slots[i]->cell) : "-");
        out.push_back(text);
    }
}

EndState runProgram(const std::string& source, bool fused) {
    ScriptRun run(source);
    ScriptTask& task = run.task();
    task.code.decoded = decodeCode(task.code.data, task.code.size, fused);
    run.runToEnd();
    EndState s;
    addVariables(s.variables, "task ", task.vars);
    addVariables(s.variables, "global ", run.rt.globals);
    s.stack = run.stack();
    s.boxes = run.boxes();
    ValuePool& pool = run.rt.pool;
    Value** top = pool.freeStackTop();
    for (intptr_t i = pool.freeStackDepth(); i > 0; --i) s.freeCells.push_back(top[-i]->cell);
    s.touched = pool.touchedCells();
    for (uint32_t n = 0; n < static_cast<uint32_t>(pool.capacity()); ++n) {
        const Value* v = pool.cell(n);
        if (v->kind == kFree) break;
        s.cells.push_back(cellText(*v));
    }
    s.pc = task.code.pc;
    s.halted = task.halted;
    return s;
}

struct Program {
    const char* name;  // a test name
    std::string source;
};
void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

const Program kPrograms[] = {
    {"CountingLoopAssignmentsCompareAndJump",
     R"(
        var 2
        global
        var 1
        push 0
        set
        var 2
        push 5
        set
loop:   var 1
        var 1
        var 2
        add
        set
        var 2
        var 1
        set
        var 3
        pushf 1.5
        set
        var 4
        var 3
        set
        pushl done
        var 1
        push 400
        lt
        ifgoto
        pushl loop
        goto1
done:   end
)"},
    {"EveryOperatorBothOutcomesOfTheJump",
     R"(
        var 1
        push 7
        set
        var 2
        push -3
        set
        var 10
        var 1
        var 2
        eq
        set
        var 11
        var 1
        var 2
        ne
        set
        var 12
        var 1
        var 2
        ge
        set
        var 13
        var 1
        var 2
        le
        set
        var 14
        var 1
        var 2
        sub
        set
        var 15
        var 1
        var 2
        mul
        set
        var 16
        var 1
        var 2
        gt
        set
        pushl skipped
        var 1
        var 2
        gt
        ifgoto
        var 17
        push 1
        set
skipped: pushl taken
        var 1
        var 2
        lt
        ifgoto
        var 18
        push 1
        set
taken:  end
)"},
    {"StringTargetArrayElementUnsetVariable",
     R"(
        var 5
        push "abc"
        set
        var 5
        push 1
        push 2
        add
        set
        var 6
        push 3
        dim
        push 1
        var 6
        push 9
        set
        var 7
        var 6
        set
        var 8
        var 9
        set
        end
)"},
    {"JumpIntoTheMiddleOfACompareAndJump",
     R"(
        var 1
        push 0
        set
        pushl done
loop:   var 1
        push 3
        lt
        ifgoto
        var 1
        var 1
        push 1
        add
        set
        pushl done
        pushl loop
        goto1
done:   end
)"},
};

class FusedSequences : public ::testing::TestWithParam<Program> {};

TEST_P(FusedSequences, EndAsTheSingleInstructionsDo) {
    const EndState fused = runProgram(GetParam().source, true);
    const EndState single = runProgram(GetParam().source, false);
    EXPECT_EQ(fused.variables, single.variables);
    EXPECT_EQ(fused.stack, single.stack);
    EXPECT_EQ(fused.boxes, single.boxes);
    EXPECT_EQ(fused.freeCells, single.freeCells);
    EXPECT_EQ(fused.cells, single.cells);
    EXPECT_EQ(fused.touched, single.touched);
    EXPECT_EQ(fused.pc, single.pc);
    EXPECT_EQ(fused.halted, single.halted);
}

INSTANTIATE_TEST_SUITE_P(Programs, FusedSequences, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

// With a pool too small for the sequences, the fused forms step aside: the warnings,
// the empty entries and the cells are those of the single instructions.
TEST(FusedSequences, SmallPoolsGiveTheSameWarnings) {
    for (int capacity = 3; capacity <= 7; ++capacity) {
        const std::string source = "push " + std::to_string(capacity) + "\npool\n" + R"(
        var 1
        push 0
        set
loop:   var 1
        var 1
        push 1
        add
        set
        pushl done
        var 1
        push 3
        lt
        ifgoto
        pushl loop
        goto1
done:   end
)";
        SCOPED_TRACE(capacity);
        const EndState fused = runProgram(source, true);
        const EndState single = runProgram(source, false);
        EXPECT_EQ(fused, single);
        if (capacity == 3) {
            EXPECT_FALSE(single.boxes.empty());  // the pool does run out
        }
    }
}

} // namespace

namespace {

// Array elements read with an Int index take a short path; with a Real index (or a
// variable holding a Real) the general one.  Both give the pool back the same way.
std::string arrayReads(const char* index, const char* counter) {
    return std::string(R"(
        var 1
        push 4
        dim
        push 2
        var 1
        push 7
        set
        var 2
        )") + counter + R"(
        set
        var 3
        )" + index + R"(
        var 1
        set
        var 4
        var 2
        var 1
        push 1
        add
        set
        end
)";
}

TEST(FusedSequences, ArrayReadsGiveThePoolBackAsTheGeneralPath) {
    for (const char* counter : {"push 2", "pushf 2.0"}) {
        SCOPED_TRACE(counter);
        const EndState quick = runProgram(arrayReads("push 2", "push 2"), true);
        const EndState general = runProgram(arrayReads("pushf 2.0", counter), true);
        EXPECT_EQ(quick.freeCells, general.freeCells);
        EXPECT_EQ(quick.touched, general.touched);
        EXPECT_EQ(quick.stack, general.stack);
        EXPECT_EQ(quick.boxes, general.boxes);
        EXPECT_TRUE(quick.boxes.empty());
    }
}

} // namespace
