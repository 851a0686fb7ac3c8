// The demo game in its window under Xvfb: F opens the font dialog, which a replayed run
// answers like a message box with a choice.
#include "support/game_folder.h"
#include "xvfb_display.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zelk::test {
namespace {

TEST(DemoWindow, TheFKeyOpensTheFontDialog) {
    std::string why;
    if (!useXvfb(why)) GTEST_SKIP() << why;
    const std::string demo = ZELK_BINARY_DIR "/demo/game";
    ASSERT_TRUE(std::filesystem::exists(demo + "/obj/autoexec.o"));
    GameFolder work;
    work.write("events.txt", "answer cancel\n"
                             "200 key F down\n"
                             "260 key F up\n");
    auto r =
        runCommand("env XDG_RUNTIME_DIR=" + shellQuote(work.path().string()) +
                   " ZELK_EVENT_SCRIPT=" + shellQuote((work.path() / "events.txt").string()) + " " +
                   shellQuote(zelkBinary()) + " --clock=virtual --run-ms=1000 " + shellQuote(demo));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    bool shown = false;
    for (const auto& line : r.errLines())
        shown |= line == "[フォント選択] 下のフォントから選んでください\\nIPA明朝\\n元に戻そう";
    EXPECT_TRUE(shown) << r.err;
}

} // namespace
} // namespace zelk::test
