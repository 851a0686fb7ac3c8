// Games whose tasks never wait (or wait for ever): --run-ms, SIGTERM and SIGINT still
// end the run, in order, with the last log entry written.
#include "hostile_game.h"

#include <csignal>

using namespace zelk::test;

namespace {

// Jumps back forever without a wait, adding to var 1 on each turn, so only the time limit or a
// signal can end the run.
const char* kBusy = R"(
loop:   var 1
        inc
        pushl loop
        goto
)";

// The same endless loop, but each turn goes through a call and a return.
const char* kBusyCalls = R"(
loop:   call work
        pushl loop
        goto
work:   return
)";

// The first wait is far longer than the 300 ms limit and the 30 s allowance, so the run has to end
// while that wait is still pending.
const char* kLongWait = R"(
        push 600000     ; ten minutes
        wait
        push 1
        wait
        end
)";

// Besides exit code 0, the log must end with the game-ended entry. The ASSERT_GE keeps substr from
// being called on a log shorter than that entry.
void expectOrderlyEnd(const HostileGame& g, const LimitedRun& r) {
    expectEnded(r, 0);
    const std::string log = utf8(g.log());
    const std::string last = "情報\r\nゲームを終了しました\r\n\r\n";
    ASSERT_GE(log.size(), last.size()) << log;
    EXPECT_EQ(log.substr(log.size() - last.size()), last);
}

} // namespace

TEST(HostileRunEnd, TimeLimitEndsTasksThatNeverWait) {
    struct Case {
        const char* name;
        const char* source;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"jumps, virtual clock", kBusy, {"--run-ms=300"}},
        {"calls, virtual clock", kBusyCalls, {"--run-ms=300"}},
        {"jumps, real clock", kBusy, {"--clock=real", "--run-ms=300"}},
        {"ten-minute wait, real clock", kLongWait, {"--clock=real", "--run-ms=300"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostileGame g;
        g.makeSaveFolder();
        g.script("autoexec", c.source);
        RunLimits limits;
        limits.timeoutSeconds = 30;
        expectOrderlyEnd(g, g.run(c.options, limits));
    }
}

TEST(HostileRunEnd, StopSignalsEndTheRunInOrder) {
    struct Case {
        const char* name;
        const char* source;
        int signal;
        const char* said;
    };
    const Case cases[] = {
        {"SIGTERM, busy task", kBusy, SIGTERM, "zelk: ending the run on signal 15 (SIGTERM)"},
        {"SIGINT, busy task", kBusy, SIGINT, "zelk: ending the run on signal 2 (SIGINT)"},
        {"SIGTERM, long wait", kLongWait, SIGTERM, "zelk: ending the run on signal 15 (SIGTERM)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostileGame g;
        g.makeSaveFolder();
        g.script("autoexec", c.source);
        RunLimits limits;
        limits.timeoutSeconds = 30;
        // Ties the signal to the start message on stderr, so it comes once the game has begun.
        limits.signalWhenErrorHas = "ゲームを開始します";
        limits.signalToSend = c.signal;
        // Uses the real clock so that the ten-minute wait in kLongWait is a real wait.
        auto r = g.run({"--clock=real"}, limits);
        expectOrderlyEnd(g, r);
        // The run must also say which signal ended it.
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
}
