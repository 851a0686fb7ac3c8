// The menu entry's command line in a real window: with the folder chooser answering
// its first row (the demo, when no game was played yet) zelk plays the demo.
#include "support/game_folder.h"
#include "xvfb_display.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

using zelk::test::GameFolder;
using zelk::test::runCommand;
using zelk::test::shellQuote;

namespace {

// The Exec line of the desktop entry, split into words.
std::vector<std::string> execWords() {
    std::ifstream in(ZELK_SOURCE_DIR "/linux/zelk.desktop");
    std::vector<std::string> words;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Exec=", 0) != 0) continue;
        std::istringstream split(line.substr(5));
        for (std::string w; split >> w;)
            words.push_back(w);
    }
    return words;
}

} // namespace

TEST(DesktopEntry, MenuStartPlaysTheChosenDemoInAWindow) {
    std::string why;
    if (!zelk::test::useXvfb(why)) GTEST_SKIP() << why;
    const std::vector<std::string> exec = execWords();
    ASSERT_GE(exec.size(), 2u);
    ASSERT_EQ(exec.front(), "zelk");

    GameFolder desk;
    desk.write("bin/zenity",
               "#!/bin/sh\ncase \" $* \" in *\" --list \"*) echo 1 ;; *) exit 1 ;; esac\n");
    ::chmod((desk.path() / "bin" / "zenity").c_str(), 0755);
    const std::string d = desk.path().string();
    // The menu gives no file: %f disappears.
    std::string command =
        "env PATH=" + shellQuote(d + "/bin") + " XDG_STATE_HOME=" + shellQuote(d + "/state") +
        " XDG_RUNTIME_DIR=" + shellQuote(d) + " XDG_DATA_HOME=" + shellQuote(d + "/data") +
        " XDG_CONFIG_HOME=" + shellQuote(d + "/config") + " " + shellQuote(zelk::test::zelkBinary());
    for (size_t i = 1; i < exec.size(); ++i)
        if (exec[i] != "%f") command += " " + exec[i];
    // (--no-setup: the set-up dialog before the game is not what is tested here.)
    auto r = runCommand(command + " --verbose --no-setup --clock=virtual --run-ms=1000");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto lines = r.errLines();
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("zelk: platform: a window through SDL2")) << r.err;
    EXPECT_TRUE(has("zelk: game folder: " ZELK_BINARY_DIR "/demo/game (named on the command line)"))
        << r.err;
    EXPECT_TRUE(has("log: 情報: ゲームを開始します")) << r.err;
}
