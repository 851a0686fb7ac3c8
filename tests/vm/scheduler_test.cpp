#include "support/script.h"
#include "vm/loader.h"
#include "vm/scheduler.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>

using namespace zelk;
using zelk::test::ScriptRun;

namespace {

// Scripts by name; task 0 runs "main" loaded as at start-up.
struct Game : ScriptRun {
    std::map<std::string, std::vector<uint8_t>> files;
    explicit Game(std::map<std::string, std::string> sources) : ScriptRun("end\n") {
        for (auto& [name, src] : sources) files["obj\\" + name + ".o"] = zelk::test::assembleOrFail(src);
        rt.loadResource = [this](std::string_view name, std::vector<uint8_t>& out) -> int64_t {
            auto it = files.find(std::string(name));
            if (it == files.end()) return -1;
            out = it->second;
            return static_cast<int64_t>(out.size());
        };
        destroyTask(rt, 0);
        EXPECT_TRUE(loadScript(rt, *createTask(rt, 0), "main"));
    }
    int32_t global(int reg) {
        Variable* v = rt.globals.find(reg);
        return v && v->slots[0] ? v->slots[0]->i : -999;
    }
    // The clock moves on by ms, then one main-loop tick runs.
    void tick(uint32_t ms) {
        clock.advance(ms);
        scheduleTasks(rt, rt.nowMs());
    }
};

} // namespace

TEST(Scheduler, TaskZeroSetsTheTick) {
    // Task 0 waits 16 ms per tick; task 1 waits 1 ms per command but can only run
    // when task 0 is due, all its due commands in a row.
    Game g({{"main", R"(
        var 1
        global
        var 2
        global
        var 1
        push 0
        set
        var 2
        push 0
        set
        push 0
        push "fast"
        spawn
        eos
loop:   var 1
        inc
        push 16
        wait
        pushl loop
        goto1
)"},
            {"fast", R"(
loop:   var 2
        inc
        push -1         ; no catch-up: runs every missed millisecond
        wait
        pushl loop
        goto1
)"}});
    g.tick(1);   // task 0 runs, spawns; the child is not due in the same pass
    EXPECT_EQ(g.global(1), 1);
    EXPECT_EQ(g.global(2), 0);
    for (int i = 0; i < 15; ++i) g.tick(1);  // task 0 not due: nobody runs
    EXPECT_EQ(g.global(1), 1);
    EXPECT_EQ(g.global(2), 0);
    g.tick(1);
    EXPECT_EQ(g.global(1), 2);
    // Task 1, loaded at 1001, ran at 1017 until its wake time reached the pass's time.
    EXPECT_EQ(g.global(2), 16);
}

TEST(Scheduler, RunListOrderAndSlotReuse) {
    Game g({{"main", R"(
        push 0
        push "a"
        spawn           ; slot 1
        eos
        push 0
        push "b"
        spawn           ; slot 2, right after task 0: 0 -> 2 -> 1
        eos
loop:   push 16
        wait
        pushl loop
        goto1
)"},
            {"a", "loop: push 16\nwait\npushl loop\ngoto1\n"},
            {"b", "push 1\nwait\nend\n"}});
    g.tick(1);
    EXPECT_EQ(g.rt.tasks[0]->next, 2);
    EXPECT_EQ(g.rt.tasks[2]->next, 1);
    EXPECT_EQ(g.rt.tasks[1]->next, -1);
    g.tick(16);
    g.tick(16);  // b ended: 0 -> 1
    EXPECT_EQ(g.rt.tasks[2], nullptr);
    EXPECT_EQ(g.rt.tasks[0]->next, 1);
}

TEST(Scheduler, EndingTaskZeroEndsTheGameWithOthersRunning) {
    Game g({{"main", "push 0\npush \"a\"\nspawn\neos\npush 16\nwait\nend\n"},
            {"a", "loop: push 1\nwait\npushl loop\ngoto1\n"}});
    g.tick(20);
    g.tick(20);
    EXPECT_EQ(g.rt.tasks[0], nullptr);
    EXPECT_NE(g.rt.tasks[1], nullptr);
}

TEST(Scheduler, WaitAndWaitframe) {
    ScriptRun run("push 16\nwait\nend\n");
    struct Case {
        uint32_t wake, now;
        int32_t n;
        uint32_t expected;
    };
    const Case cases[] = {{1000, 1005, 16, 1016}, {1000, 1030, 16, 1030}, {1000, 1100, -16, 1016}};
    for (const auto& c : cases) {
        run.setCode(zelk::test::assembleOrFail("push " + std::to_string(c.n) + "\nwait\nend\n"));
        run.task().wakeTime = c.wake;
        run.clock.set(c.now);
        runTask(run.rt, run.task());
        EXPECT_EQ(run.task().wakeTime, c.expected) << c.n << " at " << c.now;
    }
    run.setCode(zelk::test::assembleOrFail("waitframe\nend\n"));
    run.task().wakeTime = 1000;
    run.clock.set(5000);
    runTask(run.rt, run.task());
    EXPECT_EQ(run.task().wakeTime, 1016u);
    EXPECT_EQ(run.stack().back(), "Int 30");
}

TEST(Scheduler, FatalErrorStopsThePass) {
    // The usual form of a spawn: the assignment target is the base value.
    Game g({{"main", "var 9\npush \"bad\"\nspawn\nset\nloop: push 16\nwait\npushl loop\ngoto1\n"},
            {"bad", ".byte 0x04\n"}});
    g.tick(20);
    EXPECT_TRUE(g.boxes().empty());
    g.clock.advance(20);
    EXPECT_FALSE(scheduleTasks(g.rt, g.rt.nowMs()));
    EXPECT_EQ(g.rt.quitFlag, 2);
    EXPECT_EQ(g.lastCaption(), "実行時のエラー in -1(1:bad)");
}

// A task that never waits keeps the pass going; every RunStop::kCommandsPerCheck
// commands the pass checks for a stop signal and the time limit (under a virtual clock
// counting work once a pass has run far longer than any game's tick).
TEST(Scheduler, BusyPassEndsOnStopSignalOrTimeLimit) {
    const std::string busy = R"(
        var 1
        push 0
        set
loop:   var 1
        inc
        pushl loop
        goto
)";
    auto counted = [](Game& g) { return g.task().vars.find(1)->slots[0]->i; };
    {
        Game g({{"main", busy}});
        volatile std::sig_atomic_t flag = SIGTERM;
        g.rt.runStop.signal = &flag;
        g.clock.advance(1);
        EXPECT_FALSE(scheduleTasks(g.rt, g.rt.nowMs()));  // the main loop ends
        EXPECT_TRUE(g.rt.runStop.requested);
        EXPECT_EQ(counted(g), RunStop::kCommandsPerCheck);
        EXPECT_TRUE(g.rt.tasks[0]);  // the task is left as it was for the orderly end
        EXPECT_EQ(g.rt.quitFlag, 0);
    }
    {
        Game g({{"main", busy}});
        g.rt.runStop.deadlineMs = g.clock.nowMs() + 1 + 5;
        g.clock.advance(1);
        EXPECT_FALSE(scheduleTasks(g.rt, g.rt.nowMs()));
        EXPECT_EQ(counted(g), (RunStop::kFreeChecks + 5) * RunStop::kCommandsPerCheck);
    }
    {
        // Neither: the pass runs on (bounded here by the run count).
        Game g({{"main", busy}});
        g.clock.advance(1);
        EXPECT_TRUE(scheduleTasks(g.rt, g.rt.nowMs(), nullptr, 10 * RunStop::kCommandsPerCheck));
        EXPECT_FALSE(g.rt.runStop.requested);
        EXPECT_EQ(counted(g), 10 * RunStop::kCommandsPerCheck);
    }
}
