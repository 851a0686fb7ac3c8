// End-to-end runs of the zelk executable on small assembled games.
#include "support/game_folder.h"

#include <gtest/gtest.h>

using zelk::test::GameFolder;
using zelk::test::runCommand;
using zelk::test::shellQuote;
using zelk::test::zelkTool;

namespace {

// Collects, in order, the standard-error lines that start with "title: ", minus that
// seven-character prefix; "title: main tick 1 at 1" gives "main tick 1 at 1".
std::vector<std::string> titles(const GameFolder::Result& r) {
    std::vector<std::string> out;
    for (const auto& line : r.errLines())
        if (line.rfind("title: ", 0) == 0) out.push_back(line.substr(7));
    return out;
}

// Spawns worker twice, with arguments 1 and 2, storing each result in r9, so the title shows only
// the second spawn's value. It then counts r1 up, titling the tick number and the timer each
// frame, for four ticks in all.
const char* kMain = R"(
        var 9
        push "worker"
        push 1
        spawn
        set
        var 9
        push "worker"
        push 2
        spawn
        set
        push "main: spawned \v{9}"
        title
        var 1
        push 0
        set
loop:   var 1
        inc
        timer
        push "main tick \v{1} at \p"
        title
        waitframe
        eos
        pushl loop
        var 1
        push 4
        lt
        nifgoto
        end
)";

// Each worker titles its start time, waits 20 ms and titles its end time, so its two titles show
// how a wait is timed against the frame ticks.
const char* kWorker = R"(
        var 1
        argset          ; r1 = the number given by the spawner
        timer
        push "worker \v{1} starts at \p"
        title
        push 20
        wait
        timer
        push "worker \v{1} ends at \p"
        title
        end
)";

} // namespace

TEST(GameRun, MultiTaskGameFromLooseFiles) {
    GameFolder game;
    // Turns on the log file so that game.log() below has text to search.
    game.enableLog();
    game.script("autoexec", kMain);
    game.script("worker", kWorker);
    auto r = game.run();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The virtual clock makes the run deterministic: task 0 first runs at 1 ms, ticks
    // every 16 ms; children run from the next tick on, after their creator, the last
    // spawned first.
    // Workers loaded at 1 wake at 21 after their wait (the wake time advances from the
    // previous one), so they end on the tick at 33.
    EXPECT_EQ(titles(r), (std::vector<std::string>{
                             "main: spawned 2", "main tick 1 at 1", "main tick 2 at 17",
                             "worker 2 starts at 17", "worker 1 starts at 17", "main tick 3 at 33",
                             "worker 2 ends at 33", "worker 1 ends at 33", "main tick 4 at 49"}))
        << r.err;
    // Each log entry is a kind line followed by its message, so the searches include the newlines
    // to match whole entries.
    std::string log = game.log();
    EXPECT_NE(log.find("情報\n起動しました\n"), std::string::npos) << log;
    EXPECT_NE(log.find("情報\nゲームを開始します\n"), std::string::npos);
    EXPECT_NE(log.find("情報\nゲームを終了しました\n"), std::string::npos);
}

TEST(GameRun, SameGameFromArchives) {
    GameFolder loose;
    loose.script("autoexec", kMain);
    loose.script("worker", kWorker);
    auto expected = loose.run();

    GameFolder packed;
    // zelk-tool pack writes the loose obj folder as obj.atm beside the given -o path. The asserts
    // check that only the archive exists, so the packed run cannot fall back on loose files.
    auto pack = runCommand(shellQuote(zelkTool()) + " pack " + shellQuote((loose.path() / "obj").string()) +
                           " -o " + shellQuote((packed.path() / "obj").string()));
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    ASSERT_TRUE(std::filesystem::exists(packed.path() / "obj.atm"));
    ASSERT_FALSE(std::filesystem::exists(packed.path() / "obj"));
    auto r = packed.run();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(titles(r), titles(expected));
}

TEST(GameRun, ScriptNamesFoundWhateverTheirCase) {
    GameFolder game;
    // Both names differ in case from what is asked for: the runtime must find AutoExec as its
    // start script and WORKER for the chain to "Worker".
    game.script("AutoExec", "push \"Worker\"\nchain\n");
    game.script("WORKER", "push \"found\"\ntitle\nend\n");
    auto r = game.run();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(titles(r), std::vector<std::string>{"found"});
}

TEST(GameRun, FatalErrorShowsTheBoxLogsItAndEnds) {
    GameFolder game;
    game.enableLog();
    // Adding the integer 1 to the string "a" raises the error; the 7 pushed before mark shows in
    // the box caption as "in 7".
    game.script("autoexec", "push 7\nmark\npush 1\npush \"a\"\nadd\nend\n");
    auto r = game.run();
    // Exit status 3 marks a run ended by a fatal script error.
    EXPECT_EQ(r.exitCode, 3);
    auto lines = r.errLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[演算(+)エラー in 7(4:autoexec)] 演算できない型です(整数と文字列)"),
              lines.end())
        << r.err;
    std::string log = game.log();
    EXPECT_NE(log.find("演算(+)エラー in 7(4:autoexec)\n演算できない型です(整数と文字列)\n\n"), std::string::npos) << log;
    // The end of the run is still logged, after the error.
    EXPECT_GT(log.find("ゲームを終了しました"), log.find("演算(+)エラー"));
}

TEST(GameRun, MissingAutoexecIsAStartUpError) {
    GameFolder game;
    game.enableLog();
    auto r = game.run();
    // Status 2 marks a start-up failure; the log records the start and the end but never the start
    // of the game.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("[起動時のエラー] 起動時に必要なファイル(autoexec.o)が読めません\\nインストールしたフォルダに異常がないか\\n"
                         "またはＣＤがちゃんと挿入されているか\\n確認し直してみてください"),
              std::string::npos)
        << r.err;
    std::string log = game.log();
    EXPECT_NE(log.find("起動しました"), std::string::npos);
    EXPECT_NE(log.find("ゲームを終了しました"), std::string::npos);
    EXPECT_EQ(log.find("ゲームを開始します"), std::string::npos);
}

TEST(GameRun, RunMsEndsAnEndlessGameNormally) {
    GameFolder game;
    game.script("autoexec", "loop: push 16\nwait\npushl loop\ngoto1\n");
    // The loop never ends by itself; --run-ms=5000 must still end the run with status 0.
    auto r = game.run({"--headless", "--clock=virtual", "--run-ms=5000"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(GameRun, CommandLineOptions) {
    GameFolder game;
    game.script("autoexec", "push -1\npool\npush \"\\p\"\ntitle\nend\n");
    // -v1000 must set the value that push -1 then pool gives, which the title shows as "1000".
    auto r = game.run({"--headless", "--clock=virtual", "-v1000"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(titles(r), std::vector<std::string>{"1000"});

    auto bad = game.run({"--clock=sometimes"});
    // Status 64 is for a bad option value, distinct from status 1 for a game folder that does not
    // exist.
    EXPECT_EQ(bad.exitCode, 64);
    EXPECT_NE(bad.err.find("--clock must be real or virtual"), std::string::npos);

    auto missing = runCommand(shellQuote(zelk::test::zelkBinary()) + " --headless /nonexistent/game");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("zelk: the game folder '/nonexistent/game' does not exist"),
              std::string::npos)
        << missing.err;

    // A file manager passes the file the player opened: the game's start script stands
    // for its folder, any other file is refused for what it is.
    const std::string script = (game.path() / "obj" / "autoexec.o").string();
    auto fromScript = game.run({"--headless", "--clock=virtual", "-v1000", script}, true);
    EXPECT_EQ(fromScript.exitCode, 0) << fromScript.err;
    EXPECT_EQ(titles(fromScript), std::vector<std::string>{"1000"});
    game.write("notes.txt", "not a game");
    const std::string notes = (game.path() / "notes.txt").string();
    // notes.txt, a regular file that is not the start script, is refused with status 1.
    auto fromFile = game.run({"--headless", notes}, true);
    EXPECT_EQ(fromFile.exitCode, 1);
    EXPECT_NE(fromFile.err.find("zelk: '" + notes + "' is not a folder"), std::string::npos)
        << fromFile.err;
}
