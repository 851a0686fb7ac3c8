#include "support/script.h"
#include "vm/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

using namespace zelk;
using zelk::test::ScriptRun;

namespace {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    TempFolder() {
        path = fs::temp_directory_path() / ("zelk-log-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
    std::string read(const char* name) const {
        std::ifstream in(path / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace

TEST(ErrorLog, FatalErrorWritesOneEntryWithCrLf) {
    TempFolder dir;
    fs::create_directories(dir.path / "save");
    ScriptRun run("push \"a%d\"\npush 1\nadd\nend\n");
    run.rt.errorLog.setInstallFolder(dir.path.string());
    run.runToEnd();
    std::string log = dir.read("save/zelk_error.log");
    std::regex entry("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\r\n(.*)\r\n(.*)\r\n\r\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(log, m, entry)) << log;
    EXPECT_EQ(zelk::test::utf8(m[1].str()), "演算(+)エラー in -1(0:test)");
    EXPECT_EQ(zelk::test::utf8(m[2].str()), "演算できない型です(文字列と整数)");
    EXPECT_EQ(run.rt.quitFlag, 2);
    EXPECT_FALSE(run.ui.mainWindowExists());
}

TEST(ErrorLog, TextIsWrittenVerbatimAndLinesGetCrLf) {
    TempFolder dir;
    fs::create_directories(dir.path / "save");
    ErrorLog log;
    log.setInstallFolder(dir.path.string());
    log.write("100% sure", "line1\nline2 %s");
    std::string text = dir.read("save/zelk_error.log");
    EXPECT_NE(text.find("\r\n100% sure\r\nline1\r\nline2 %s\r\n\r\n"), std::string::npos) << text;
}

TEST(ErrorLog, MissingSaveFolderLogsNothingButBoxesStillShow) {
    TempFolder dir;
    ScriptRun run("push 1\npush \"x\"\ngt\nend\n");
    run.rt.errorLog.setInstallFolder(dir.path.string());
    run.runToEnd();
    EXPECT_EQ(run.boxes().size(), 1u);
    EXPECT_FALSE(fs::exists(dir.path / "save"));
}

TEST(ErrorLog, EntriesFromSeveralThreadsNeverInterleave) {
    TempFolder dir;
    fs::create_directories(dir.path / "save");
    ErrorLog log;
    log.setInstallFolder(dir.path.string());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log, t] {
            for (int i = 0; i < 50; ++i) log.write("thread" + std::to_string(t), std::string(300, char('a' + t)));
        });
    for (auto& th : threads) th.join();
    std::string text = dir.read("save/zelk_error.log");
    std::regex entry("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\r\nthread(\\d)\r\n([a-d]{300})\r\n\r\n");
    int count = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it) {
        EXPECT_EQ((*it)[2].str(), std::string(300, char('a' + std::stoi((*it)[1].str()))));
        ++count;
    }
    EXPECT_EQ(count, 200);
    EXPECT_EQ(text.size(), 200u * (21 + 9 + 302 + 2));
}

TEST(ErrorLog, QuitConfirmation) {
    ScriptRun run("end\n");
    EXPECT_TRUE(confirmQuit(run.rt));
    EXPECT_EQ(run.boxes().back(), "ホザメル|ホザメルを終了します");
    run.ui.setAnswer(platform::PresetAnswer::Cancel);
    EXPECT_FALSE(confirmQuit(run.rt));
    EXPECT_TRUE(run.ui.cursorVisible());
}
