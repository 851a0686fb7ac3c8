/*
 * Exercises the statement commands through assembled scripts: conditional and plain jumps, calls
 * with arguments and return, references, task and array queries, the window title, global
 * variables, and spawn and chain, which load further scripts. The Scripts helper serves those
 * scripts from an in-memory map through the runtime's loadResource hook and counts each successful
 * read, so tests can see when the script cache is used. Each test checks the stacks, variables,
 * task list, or the caption and text of the message box a failure raises.
 */
#include "support/script.h"
#include "vm/loader.h"
#include "vm/scheduler.h"

#include <gtest/gtest.h>

#include <map>

using namespace zelk;
using zelk::test::ScriptRun;

namespace {

// A script run whose data files are assembled scripts, by name ("obj\sub.o").
struct Scripts : ScriptRun {
    std::map<std::string, std::vector<uint8_t>> files;
    int reads = 0;
    explicit Scripts(std::string_view main) : ScriptRun(main) {
        // Returns the byte count on success or -1 for an unknown name; only found names add to
        // reads.
        rt.loadResource = [this](std::string_view name, std::vector<uint8_t>& out) -> int64_t {
            auto it = files.find(std::string(name));
            if (it == files.end()) return -1;
            ++reads;
            out = it->second;
            return static_cast<int64_t>(out.size());
        };
    }
    void add(const std::string& name, std::string_view source) {
        files["obj\\" + name + ".o"] = zelk::test::assembleOrFail(source);
    }
};

} // namespace

TEST(Statements, ConditionalJumps) {
    struct Case {
        const char* condition;
        bool ifgotoJumps;
    };
    // Only integer 0 makes ifgoto jump; real 0.0, the string "0" and void do not.
    const Case cases[] = {{"push 0", true}, {"push 5", false}, {"pushf 0.0", false}, {"push \"0\"", false}, {"void", false}};
    for (const auto& c : cases) {
        for (bool negated : {false, true}) {
            // The label is pushed before the condition; a jump leaves Int 2, falling through
            // leaves Int 1.
            std::string src = std::string("pushl yes\n") + c.condition + (negated ? "\nnifgoto\n" : "\nifgoto\n") +
                              "push 1\nend\nyes: push 2\nend\n";
            ScriptRun run(src);
            run.runToEnd();
            bool jumped = run.stack() == std::vector<std::string>{"Int 2"};
            // nifgoto is not the plain negation: of these conditions it jumps only for push 5, so
            // real 0.0, the string and void make neither jump.
            bool expected = negated ? (!c.ifgotoJumps && std::string(c.condition) == "push 5") : c.ifgotoJumps;
            EXPECT_EQ(jumped, expected) << src;
            EXPECT_TRUE(run.boxes().empty());
        }
    }
}

TEST(Statements, JumpErrors) {
    ScriptRun notLabel("push 3\ngoto\n");
    notLabel.runToEnd();
    EXPECT_EQ(notLabel.lastText(), "パラメータが変です");
    EXPECT_EQ(notLabel.lastCaption(), "goto in -1(3:test)");

    ScriptRun badTarget("push 3\npush 0\nifgoto\n");
    badTarget.runToEnd();
    EXPECT_EQ(badTarget.lastText(), "パラメータがありません");
    EXPECT_EQ(badTarget.lastCaption(), "ifgoto in -1(3:test)");

    ScriptRun negative("pushl.32 -4\npush 0\nifgoto\n");
    negative.runToEnd();
    EXPECT_EQ(negative.lastText(), "飛び先がありません");

    ScriptRun noCall("return\n");
    noCall.runToEnd();
    EXPECT_EQ(noCall.lastText(), "呼び出しのないreturnです");
    EXPECT_EQ(noCall.lastCaption(), "return in -1(1:test)");
}

TEST(Statements, CallArgumentsAndReturn) {
    ScriptRun run(R"(
        push 10
        push 20
        call sub
        end
sub:    var 3
        argcount
        set             ; r3 = 2
        var 1
        argset          ; r1 = 20 (pushed last)
        var 2
        argset          ; r2 = 10
        retaddr
        var 1
        var 2
        sub
        return
)");
    run.runToEnd();
    EXPECT_TRUE(run.boxes().empty()) << run.boxes().front();
    // argcount 2, then the return address and 20 - 10 left for the caller.
    EXPECT_EQ(run.stack(), (std::vector<std::string>{"Label 6", "Int 10"}));
    EXPECT_EQ(run.task().vars.find(3)->slots[0]->i, 2);
    // After the return the caller's frame is the only one left and no return is pending.
    EXPECT_EQ(run.task().frameDepth, 1);
    EXPECT_EQ(run.task().returnDepth, 0);
    EXPECT_EQ(run.task().frameBase(), 0);
}

TEST(Statements, ReferencesThroughRefset) {
    ScriptRun run(R"(
        var 1
        push 5
        set
        var 1           ; pass r1 by reference
        call sub
        end
sub:    var 2
        refset          ; r2 refers to r1
        var 2
        push 7
        set             ; assigns through the reference
        var 2
        unref           ; r2's reference becomes void
        return
)");
    run.runToEnd();
    EXPECT_TRUE(run.boxes().empty()) << run.boxes().front();
    // The assignment through r2 reached r1, and unref left r2 void without touching r1.
    EXPECT_EQ(ScriptRun::describe(run.task().vars.find(1)->slots[0]), "Int 7");
    EXPECT_EQ(ScriptRun::describe(run.task().vars.find(2)->slots[0]), "Void");
}

TEST(Statements, OpenCasesStayOnTheStacks) {
    ScriptRun run("dropframe\nargcount\nend\n");
    run.runToEnd();
    EXPECT_TRUE(run.boxes().empty());
    EXPECT_EQ(run.task().frameDepth, 1);
    EXPECT_EQ(run.task().returnDepth, 0);
    EXPECT_EQ(run.stack(), std::vector<std::string>{"Int 0"});
}

TEST(Statements, TaskQueries) {
    ScriptRun run(R"(
        push 7
        mark
        push -1
        mark
        push 0
        taskname
        push "tag"
        tagname
        push 0
        tagname
        var 3
        push 3
        push -4
        dim             ; 4 x 3
        var 3
        push 0
        dimsize
        var 3
        push 1
        dimsize
        var 3
        push 2
        dimsize
        push -1
        pool
        push "x"
        kindof
        push "12"
        int
        end
)");
    run.runToEnd();
    EXPECT_TRUE(run.boxes().empty()) << run.boxes().front();
    // Setting forms (mark 7, tagname "tag") push nothing, and reading forms push one value each:
    // mark -1 gives 7 back, tagname 0 gives "tag", and dimsize of the 4 x 3 array gives 4 and 3
    // for dimensions 0 and 1 and -1 for dimension 2.
    EXPECT_EQ(run.stack(), (std::vector<std::string>{"Int 7", "String test", "String tag", "Int 4", "Int 3",
                                                     "Int -1", "Int 32768", "Int 3", "Int 12"}));
    EXPECT_EQ(run.task().top, 9);
    // The stored length of "test" is 5, one more than its four characters.
    EXPECT_EQ(run.task().valueStack[1]->s->length, 5);
}

TEST(Statements, TitleKeepsAtMost256Bytes) {
    ScriptRun run("push \"" + std::string(300, 'x') + "\"\ntitle\nend\n");
    run.runToEnd();
    // 300 bytes come in and the first 256 reach both the window and the runtime copy.
    EXPECT_EQ(run.ui.title(), std::string(256, 'x'));
    EXPECT_EQ(run.rt.windowTitle, std::string(256, 'x'));
}

TEST(Statements, GlobalsAreSharedAndOwnVariablesWin) {
    ScriptRun run(R"(
        var 5
        global
        var 5
        push 1
        set             ; the global r5
        end
)");
    run.runToEnd();
    EXPECT_TRUE(run.boxes().empty()) << run.boxes().front();
    // Once r5 is declared global, the set writes the global and the task gets no r5 of its own.
    EXPECT_EQ(run.task().vars.find(5), nullptr);
    EXPECT_EQ(run.rt.globals.find(5)->slots[0]->i, 1);

    ScriptRun bad("push 1\nglobal\n");
    bad.runToEnd();
    EXPECT_EQ(bad.lastText(), "変数名ではありません");
    EXPECT_EQ(bad.lastCaption(), "global in -1(2:test)");
}

TEST(Statements, SpawnStartsTheScriptAfterItsCreator) {
    Scripts s(R"(
        push 99         ; base value
        push "sub"
        push 1
        push 2
        spawn
        end
)");
    s.add("sub", "argcount\nend\n");
    s.runToEnd();
    EXPECT_TRUE(s.boxes().empty()) << s.boxes().front();
    ASSERT_NE(s.rt.tasks[1], nullptr);
    ScriptTask& child = *s.rt.tasks[1];
    // The creator keeps its base value 99 and gets the new task's slot 1; the two arguments sit
    // reversed on the child's stack, with 2 at the bottom.
    EXPECT_EQ(s.stack(), (std::vector<std::string>{"Int 99", "Int 1"}));
    EXPECT_EQ(ScriptRun::describe(child.valueStack[0]), "Int 2");
    EXPECT_EQ(ScriptRun::describe(child.valueStack[1]), "Int 1");
    EXPECT_EQ(child.frameDepth, 2);
    EXPECT_EQ(child.name, std::optional<std::string>("sub"));
    // The child is linked right after its creator and ends the run list.
    EXPECT_EQ(s.task().next, 1);
    EXPECT_EQ(child.next, -1);
}

TEST(Statements, SpawnWithEveryTaskSlotTaken) {
    Scripts s("push 99\npush \"sub\"\npush 1\nspawn\nend\n");
    s.add("sub", "end\n");
    for (int i = 1; i < kTaskCount; ++i) createTask(s.rt, i);
    s.runToEnd();
    // With no free slot, spawn pushes -1 and reads no file.
    EXPECT_EQ(s.stack(), (std::vector<std::string>{"Int 99", "Int -1"}));
    EXPECT_EQ(s.reads, 0);
}

TEST(Statements, ScriptsThatCannotBeRead) {
    Scripts chain("push \"missing\"\nchain\n");
    chain.runToEnd();
    // The failed load has already reset the position to the start of the code.
    EXPECT_EQ(chain.lastCaption(), "ファイル実行(1) in -1(0:test)");
    EXPECT_EQ(chain.lastText(),
              "実行用ファイル(missing)が読めませんでした\nインストールしたフォルダに異常がないか\nまたはＣＤに異常がないか\n確認し直してみてください");

    Scripts spawn("push 0\npush \"missing\"\nspawn\n");
    spawn.runToEnd();
    // The spawn failure has its own caption number and position 5, and no task is left in slot 1.
    EXPECT_EQ(spawn.lastCaption(), "ファイル実行(2) in -1(5:test)");
    EXPECT_EQ(spawn.rt.tasks[1], nullptr);

    Scripts tooFew("push \"sub\"\nspawn\n");
    tooFew.add("sub", "end\n");
    tooFew.runToEnd();
    EXPECT_EQ(tooFew.lastText(), "パラメータがたりません");
    EXPECT_EQ(tooFew.rt.tasks[1], nullptr);
}

TEST(Statements, ChainReplacesScriptAndState) {
    Scripts s("var 1\npush 5\nset\npush 42\npush \"next\"\nchain\n");
    s.add("next", "end\n");
    s.runToEnd(1);  // up to and including the chain
    EXPECT_TRUE(s.boxes().empty());
    EXPECT_EQ(s.task().name, std::optional<std::string>("next"));
    // The chain clears the marker, stack and variables, dropping r1 and the 42, and starts the new
    // code at 0.
    EXPECT_EQ(s.task().marker, -1);
    EXPECT_EQ(s.task().top, 0);
    EXPECT_EQ(s.task().vars.find(1), nullptr);
    EXPECT_EQ(s.task().code.pc, 0);
}

TEST(Statements, ChainUnderTheSchedulerRunsTheNewScriptAtOnce) {
    // The scheduling pass goes on from the chain in the same task, with the new code.
    Scripts s(R"(
        var 4
        var 4
        push 1
        add
        set
        push 42
        push "next"
        chain
)");
    s.add("next", "var 3\nglobal\nvar 3\npush 7\nset\nend\n");
    // A global counter: the first script runs once.
    declareGlobal(s.rt, 4);
    s.rt.globals.find(4)->slots[0] = makeInt(s.rt, 0);
    // A load sets the wake-up time to the clock's time: a pass a millisecond later
    // still finds the chained script due.
    scheduleTasks(s.rt, s.rt.nowMs() + 1);
    EXPECT_TRUE(s.boxes().empty());
    ASSERT_NE(s.rt.globals.find(4), nullptr);
    // 1 shows the first script ran once; r3 = 7 shows the chained script ran in the same pass.
    EXPECT_EQ(ScriptRun::describe(s.rt.globals.find(4)->slots[0]), "Int 1");
    ASSERT_NE(s.rt.globals.find(3), nullptr);
    EXPECT_EQ(ScriptRun::describe(s.rt.globals.find(3)->slots[0]), "Int 7");
}

TEST(ScriptCache, LoadsEachScriptOnceWhileThereIsRoom) {
    Scripts s("end\n");
    s.add("a", "end\n");
    ScriptTask* one = createTask(s.rt, 1);
    ScriptTask* two = createTask(s.rt, 2);
    ASSERT_TRUE(loadScript(s.rt, *one, "a"));
    ASSERT_TRUE(loadScript(s.rt, *two, "a"));
    EXPECT_EQ(s.reads, 1);
    // Both tasks point at the same cached bytes after a single read.
    EXPECT_EQ(one->code.data, two->code.data);
    destroyTask(s.rt, 1);
    // Destroying task 1 leaves the entry, and task 2 still points at its bytes.
    EXPECT_EQ(two->code.data, s.rt.scriptCache.entries.front().data.data());
    EXPECT_FALSE(loadScript(s.rt, *two, "missing"));
    EXPECT_EQ(s.rt.scriptCache.entries.size(), 1u);

    // With 128 scripts cached, the 129th is read into a block the task owns, every time.
    for (int i = 0; i < 127; ++i) {
        s.add("s" + std::to_string(i), "end\n");
        ASSERT_TRUE(loadScript(s.rt, *two, "s" + std::to_string(i)));
    }
    s.add("extra", "end\n");
    int before = s.reads;
    // Entry "a" plus s0 to s126 fill all 128 places, so "extra" is not cached.
    ASSERT_TRUE(loadScript(s.rt, *two, "extra"));
    EXPECT_FALSE(two->code.shared);
    ASSERT_TRUE(loadScript(s.rt, *two, "extra"));
    // Each of the two loads of "extra" reads the file again.
    EXPECT_EQ(s.reads, before + 2);
}
