// Games that aim their error log elsewhere or flood it.
#include "hostile_game.h"

#include <regex>
#include <sys/stat.h>

using namespace zelk::test;
namespace fs = std::filesystem;

namespace {

// A picture name with line feeds and a forged entry in it, asked of an existing frame:
// the failure is logged with the name in the text.
const char* kForgedName = R"(
        var 1
        push "pic"
        push 10
        chr
        add
        push "2001/01/01 00:00:00"
        add
        push 13
        chr
        add
        push 10
        chr
        add
        push "forged"
        add
        set
        push 8
        push 8
        push 32
        push 0
        frame           ; the frame's number stays on the stack for bmpload
        push 0
        push 0
        var 1
        push 0
        push 0
        push 0
        bmpload
        end
)";

const char* kEscapedBox =
    "[絵の読み込み] ファイル「pic\\n2001/01/01 00:00:00\\r\\nforged」の読み込みに失敗しました";

// The entries of a log: each is a time stamp, a heading, a text and an empty line.
std::vector<std::vector<std::string>> entries(const std::string& log) {
    std::vector<std::vector<std::string>> out;
    size_t pos = 0;
    while (pos < log.size()) {
        size_t end = log.find("\r\n\r\n", pos);
        if (end == std::string::npos) end = log.size();
        std::vector<std::string> lines;
        std::string entry = log.substr(pos, end - pos);
        for (size_t at = 0; at <= entry.size();) {
            size_t nl = entry.find("\r\n", at);
            if (nl == std::string::npos) nl = entry.size();
            lines.push_back(entry.substr(at, nl - at));
            at = nl + 2;
        }
        out.push_back(lines);
        pos = end + 4;
    }
    return out;
}

} // namespace

TEST(HostileLog, ScriptTextCannotAddEntries) {
    HostileGame g;
    g.makeSaveFolder();
    g.script("autoexec", kForgedName);
    auto r = g.run();
    expectEnded(r, 0);
    EXPECT_NE(r.err.find(kEscapedBox), std::string::npos) << r.err;
    auto all = entries(g.log());
    ASSERT_EQ(all.size(), 4u) << g.log();
    const std::regex stamp("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d");
    for (const auto& e : all) {
        ASSERT_EQ(e.size(), 3u);
        EXPECT_TRUE(std::regex_match(e[0], stamp)) << e[0];
    }
    EXPECT_EQ(utf8(all[2][1]), "絵の読み込み");
    EXPECT_EQ(utf8(all[2][2]),
              "ファイル「pic\\n2001/01/01 00:00:00\\r\\nforged」の読み込みに失敗しました");
    g.expectOutsideUnchanged();
}

// Whatever stands where the log or the save folder should be, the run ends by itself
// and writes nothing outside the game; the log is written only into a real save
// folder, into a regular file.
TEST(HostileLog, LinksPipesAndFoldersAreNeverWritten) {
    struct Case {
        const char* name;
        void (*prepare)(const HostileGame& g);
    };
    const Case cases[] = {
        {"log links to a file outside",
         [](const HostileGame& g) {
             g.makeSaveFolder();
             fs::create_symlink("../../outside/precious.txt", g.game() / "save" / "zelk_error.log");
         }},
        {"log links by absolute path",
         [](const HostileGame& g) {
             g.makeSaveFolder();
             fs::create_symlink(g.outside() / "precious.txt", g.game() / "save" / "zelk_error.log");
         }},
        {"log links to a missing file outside",
         [](const HostileGame& g) {
             g.makeSaveFolder();
             fs::create_symlink(g.outside() / "new.txt", g.game() / "save" / "zelk_error.log");
         }},
        {"save links to a folder outside",
         [](const HostileGame& g) { fs::create_directory_symlink(g.outside() / "folder", g.game() / "save"); }},
        {"save links to a folder inside the game",
         [](const HostileGame& g) {
             fs::create_directories(g.game() / "real_save");
             fs::create_directory_symlink("real_save", g.game() / "save");
         }},
        {"log is a pipe",
         [](const HostileGame& g) {
             g.makeSaveFolder();
             ASSERT_EQ(::mkfifo((g.game() / "save" / "zelk_error.log").c_str(), 0600), 0);
         }},
        {"log is a folder",
         [](const HostileGame& g) { fs::create_directories(g.game() / "save" / "zelk_error.log"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostileGame g;
        g.script("autoexec", kForgedName);
        c.prepare(g);
        RunLimits limits;
        limits.timeoutSeconds = 30;
        auto r = g.run({}, limits);
        expectEnded(r, 0);
        // The run still reports: the box and the echo of every entry.
        EXPECT_NE(r.err.find(kEscapedBox), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("log: 情報: ゲームを終了しました"), std::string::npos);
        g.expectOutsideUnchanged();
        EXPECT_FALSE(fs::exists(g.game() / "real_save" / "zelk_error.log"));
    }
}

// A script that warns without end: one entry's text is cut, the log stops growing at
// its limit with one last entry saying so, and the run goes on to its normal end.
TEST(HostileLog, FloodStopsAtTheLimitOfARun) {
    HostileGame g;
    g.makeSaveFolder();
    g.script("autoexec", R"(
tick:   var 2
        push 0
        set
burst:  var 3
        push 1
        push "x"
        gt              ; a warning: these cannot be compared
        set
        var 2
        inc
        pushl burst
        var 2
        push 500
        lt
        nifgoto
        push 16
        wait
        pushl tick
        goto
)");
    auto r = g.run({"--run-ms=2000"});
    expectEnded(r, 0);
    const std::string log = g.log();
    EXPECT_LE(log.size(), (1u << 20) + 512);
    EXPECT_GE(log.size(), (1u << 20) - 512);
    auto all = entries(log);
    ASSERT_FALSE(all.empty());
    ASSERT_EQ(all.back().size(), 3u);
    EXPECT_EQ(utf8(all.back()[2]),
              "エラーログがこの実行の上限(1024KiB)に達したため、これ以降の記録を止めます");
    // Boxes go on (each warning shows one); echoed log entries stopped with the log.
    size_t boxes = 0, logged = 0;
    for (size_t at = 0; (at = r.err.find("\n[", at)) != std::string::npos; ++at) ++boxes;
    for (size_t at = 0; (at = r.err.find("\nlog: ", at)) != std::string::npos; ++at) ++logged;
    EXPECT_GT(boxes, 50000u);
    EXPECT_EQ(logged + 1, all.size());  // the first entry starts standard error
}
