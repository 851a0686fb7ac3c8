// Games that run into the script machine's fixed limits: frames, tasks, calls, arrays.
// Each run ends by itself within a bounded address space: normally where the limit
// only refuses (a full task table), with the fatal script error that names the limit
// otherwise.
#include "hostile_game.h"

using namespace zelk::test;

namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20;

// Frames of 1 x 1 until the table is full and one more.
const char* kFramesForever = R"(
more:   var 1
        push 1
        push 1
        push 32
        push 0
        frame
        set
        pushl more
        goto
)";

// A frame of width x height x depth, its size shown in the title.
std::string oneFrame(int width, int height, int depth) {
    return "        var 1\n        push " + std::to_string(width) + "\n        push " +
           std::to_string(height) + "\n        push " + std::to_string(depth) + R"(
        push 0
        frame
        set
        var 1
        push 1
        framesize
        push "height \p"
        title
        end
)";
}

const char* kRecursion = R"(
deeper: call deeper
        end
)";

// Task 0 makes one spawner; every spawner makes another each tick.  After 100 ticks
// task 0 tries to spawn too and shows what it got.
const char* kSpawnerMain = R"(
        var 9
        push "spawner"
        spawn
        set
        var 2
        push 0
        set
tick:   push 16
        wait
        var 2
        inc
        pushl tick
        var 2
        push 100
        lt
        nifgoto
        var 9
        push "spawner"
        spawn
        set
        push "spawned \v{9}"
        title
idle:   push 16
        wait
        pushl idle
        goto
)";

const char* kSpawner = R"(
again:  var 9
        push "spawner"
        spawn
        set
        push 1
        wait
        pushl again
        goto
)";

std::string dim(int64_t count) {
    return "        var 1\n        push " + std::to_string(count) + "\n        dim\n        end\n";
}

} // namespace

TEST(HostileLimits, FixedLimitsEndOrRefuseInOrder) {
    struct Case {
        const char* name;
        std::string source;
        std::vector<std::string> options;
        uint64_t addressSpace;
        int exitCode;
        const char* said;
        const char* secondScript = nullptr;  // "spawner", when given
    };
    const Case cases[] = {
        {"8193 frames", kFramesForever, {}, 1000 * kMiB, 3, "] フレーム枚数が最大数を越えました。"},
        // 2^28 pixels of one byte: the largest frame there is.
        {"largest 8-bit frame", oneFrame(16384, 16384, 8), {}, 1000 * kMiB, 0, "title: height 16384"},
        {"one row more", oneFrame(16384, 16385, 8), {}, 1000 * kMiB, 3,
         "フレームを作成できない大きさです(幅16384,高さ16385,ビット数8)"},
        // The largest 32-bit frame (1 GiB) does not fit the default budget next to the
        // rest of the run: refused before anything is allocated.
        {"largest 32-bit frame", oneFrame(16384, 16383, 32), {}, 1000 * kMiB, 3,
         "スクリプトのデータがメモリの上限(1024MiB)を超えます\\n(1073676320バイトを確保できません)"},
        {"endless recursion", kRecursion, {}, 1000 * kMiB, 3, "不当な再帰呼び出しと思われます"},
        {"256 tasks spawning for ever", kSpawnerMain, {"--run-ms=4000"}, 1000 * kMiB, 0, "title: spawned -1",
         kSpawner},
        {"array beyond 2^24 elements", dim(16777217), {}, 1000 * kMiB, 3, "[dim in -1("},
        {"array of 2^31 - 1 elements", dim(2147483647), {}, 1000 * kMiB, 3, "[dim in -1("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostileGame g;
        g.script("autoexec", c.source);
        if (c.secondScript) g.script("spawner", c.secondScript);
        RunLimits limits;
        limits.addressSpaceBytes = c.addressSpace;
        limits.timeoutSeconds = 60;
        auto r = g.run(c.options, limits);
        expectEnded(r, c.exitCode);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err.substr(0, 4000);
        EXPECT_NE(r.err.find("log: 情報: ゲームを終了しました"), std::string::npos) << r.err.substr(0, 4000);
    }
}
