// Games that ask for more memory than any game needs: each run ends by itself, with
// a fatal script error that says so (exit 3), never by a signal.
#include "hostile_game.h"

using namespace zelk::test;

namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20;

// r1 = a string of 16 MiB (16 bytes doubled 20 times).
const std::string kSixteenMiB = R"(
        var 1
        push "0123456789abcdef"
        set
        var 2
        push 0
        set
double: var 1
        var 1
        var 1
        add
        set
        var 2
        inc
        pushl double
        var 2
        push 20
        lt
        nifgoto
)";

// The 16 MiB string copied into the elements of a 1000-element array.
const std::string kCopies = kSixteenMiB + R"(
        var 3
        push 1000
        dim
        var 2
        push 0
        set
fill:   var 2
        var 3
        var 1
        set
        var 2
        inc
        pushl fill
        var 2
        push 1000
        lt
        nifgoto
        end
)";

// A template holding the 16 MiB string 100 times.
std::string templateOfCopies() {
    std::string t = kSixteenMiB + "        push \"";
    for (int i = 0; i < 100; ++i) t += "\\v{1}";
    return t + "\"\n        end\n";
}

// 39 arrays of 2^24 elements each (128 MiB of slots per array).
std::string manyArrays() {
    std::string s;
    for (int reg = 10; reg < 49; ++reg)
        s += "        var " + std::to_string(reg) + "\n        push 16777216\n        dim\n";
    return s + "        end\n";
}

// A picture asked into an existing frame; the file is made by the case.
const char* kLoadPicture = R"(
        push 8
        push 8
        push 32
        push 0
        frame
        push 0
        push 0
        push "big"
        push 0
        push 0
        push 0
        bmpload
        end
)";

// A 300 MiB picture file (sparse: it takes no disk space).
void makeBigPicture(const HostileGame& g) {
    std::ofstream(g.game() / "big.bmp");
    std::filesystem::resize_file(g.game() / "big.bmp", 300 * kMiB);
}

// One write of 200,000,000 bytes (zeros past the string) to a file being written.
const char* kLongFileWrite = R"(
        var 1
        push "out.bin"
        push 1
        fopen
        set
        var 1
        push "x"
        push 200000000
        fwrite
        var 1
        fclose
        end
)";

// A 100 MiB file opened for reading (made by the case).
const char* kFileRead = R"(
        var 1
        push "big.bin"
        push 0
        fopen
        set
        end
)";

void makeBigFile(const HostileGame& g) {
    std::ofstream(g.game() / "big.bin");
    std::filesystem::resize_file(g.game() / "big.bin", 100 * kMiB);
}

// A 40 MiB sound loaded into two channels (made by the case).
const char* kSoundLoads = R"(
        push "big.wav"
        push 1
        sndload
        push "big.wav"
        push 1
        sndload
        end
)";

void makeBigSound(const HostileGame& g) {
    std::ofstream(g.game() / "big.wav");
    std::filesystem::resize_file(g.game() / "big.wav", 40 * kMiB);
}

const char* kBigFrames = R"(
big:    push 4000
        push 4000
        push 32
        push 0
        frame
        pushl big
        goto
)";

} // namespace

TEST(HostileMemory, ScriptDataBeyondTheBudgetOrTheMachineEndsWithAMessage) {
    struct Case {
        const char* name;
        std::string source;
        std::vector<std::string> options;
        uint64_t addressSpace;
        const char* message;
        void (*prepare)(const HostileGame&) = nullptr;
    };
    const Case cases[] = {
        {"string copies, budget", kCopies, {"--memory-budget=256"}, 0,
         "スクリプトのデータがメモリの上限(256MiB)を超えます\\n(16777217バイトを確保できません)"},
        {"string copies, address space", kCopies, {"--memory-budget=100000"}, 400 * kMiB,
         "メモリが足りません(16777217バイトを確保できません)"},
        {"template, budget", templateOfCopies(), {"--memory-budget=256"}, 0,
         "スクリプトのデータがメモリの上限(256MiB)を超えます"},
        {"template, address space", templateOfCopies(), {"--memory-budget=100000"}, 400 * kMiB,
         "メモリが足りません"},
        // The default budget ends the run before a 1.5 GB address space runs out.
        {"arrays, default budget", manyArrays(), {}, 1500 * kMiB,
         "スクリプトのデータがメモリの上限(1024MiB)を超えます\\n(134217728バイトを確保できません)"},
        {"arrays, address space", manyArrays(), {"--memory-budget=100000"}, 600 * kMiB,
         "メモリが足りません(134217728バイトを確保できません)"},
        {"frames, budget", kBigFrames, {"--memory-budget=256"}, 0,
         "スクリプトのデータがメモリの上限(256MiB)を超えます\\n(64000032バイトを確保できません)"},
        {"data file buffer, budget", kLoadPicture, {"--memory-budget=256"}, 0,
         "スクリプトのデータがメモリの上限(256MiB)を超えます\\n(314572800バイトを確保できません)", makeBigPicture},
        {"file written, budget", kLongFileWrite, {"--memory-budget=64"}, 0,
         "スクリプトのデータがメモリの上限(64MiB)を超えます\\n(200000000バイトを確保できません)"},
        {"sound data kept loaded, budget", kSoundLoads, {"--memory-budget=64"}, 0,
         "スクリプトのデータがメモリの上限(64MiB)を超えます\\n(41943040バイトを確保できません)", makeBigSound},
        {"file read, budget", kFileRead, {"--memory-budget=64"}, 0,
         "スクリプトのデータがメモリの上限(64MiB)を超えます\\n(104857600バイトを確保できません)", makeBigFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostileGame g;
        g.script("autoexec", c.source);
        if (c.prepare) c.prepare(g);
        RunLimits limits;
        limits.addressSpaceBytes = c.addressSpace;
        auto r = g.run(c.options, limits);
        expectEnded(r, 3);
        EXPECT_NE(r.err.find(std::string("[メモリ in -1(")), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The run ended in order.
        EXPECT_NE(r.err.find("log: 情報: ゲームを終了しました"), std::string::npos) << r.err;
    }
}

// Sizes that no allocation can satisfy are answered without one: capture's product
// overflowed 64 bits and a negative array height passed silently.
TEST(HostileMemory, OversizedRequestsAreRefusedWithoutAllocating) {
    struct Case {
        const char* name;
        int32_t rows, columns;
        const char* title;
    };
    // Capture of a 100 x 100 frame from outside it (every point 0xFFFFFFFF, so the
    // string's text length is its byte count).
    const Case cases[] = {
        {"largest counts", 2147483647, 2147483647, "title: captured 0"},
        {"product beyond 2^28 bytes", 65536, 65536, "title: captured 0"},
        {"negative rows", -3, 2, "title: captured 0"},
        {"small grid", 2, 3, "title: captured 24"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostileGame g;
        g.script("autoexec", R"(
        push 100
        push 100
        push 32
        push 0
        frame
        push -1000
        push -1000
        push 100
        push 100
        push )" + std::to_string(c.columns) + R"(
        push )" + std::to_string(c.rows) + R"(
        capture
        strlen
        push "captured \p"
        title
        end
)");
        RunLimits limits;
        limits.addressSpaceBytes = 1000 * kMiB;
        auto r = g.run({}, limits);
        expectEnded(r, 0);
        EXPECT_NE(r.err.find(c.title), std::string::npos) << r.err;
    }

    HostileGame g;
    g.script("autoexec", R"(
        var 1
        push 7
        set
        var 1
        push -1
        push -2
        dim             ; 2 x -1
        end
)");
    auto r = g.run();
    expectEnded(r, 3);
    EXPECT_NE(r.err.find("[dim in -1("), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("] 配列の大きさが大きすぎます(-2,-1)"), std::string::npos) << r.err;
}

TEST(HostileMemory, ValueCellCountBeyond32BitsIsReportedAsGiven) {
    HostileGame g;
    g.script("autoexec", "end\n");
    auto r = g.run({}, {}, {"-v99999999999"});
    expectEnded(r, 0);
    EXPECT_NE(r.err.find("zelk: ignoring the value-cell count 99999999999 (0 to 2147483647 allowed)"),
              std::string::npos)
        << r.err;
}
