// The registry file: which lines set what, and the defaults when there is none.
#include "config/registry.h"
#include "resource/temp_folder.h"

#include <gtest/gtest.h>

namespace zelk::config {
namespace {

// Each case starts from a fresh EnvSettings whose folder is the game folder, so an absent key
// shows its default: installMode -1, movieMode 0 and the folder unchanged. A mode takes the code
// of its value's first character minus '0', so "x" gives 120 - 48 = 72 and "-" gives 45 - 48 = -3.
// An empty value reads its terminating NUL, giving 0 - 48 = -48.
TEST(Registry, ValuesAndTheirQuirks) {
    struct Case {
        const char* what;
        const char* text;
        int32_t installMode, movieMode;
        std::string installFolder;
    };
    const Case cases[] = {
        {"nothing", "", -1, 0, "/games/base"},
        {"all three", "InstMode=1\nInstPath=/opt/hozamel\nMV_Mode=2\n", 1, 2, "/opt/hozamel"},
        {"names in any case, blanks, CR LF and comments",
         "\xEF\xBB\xBF[Tarn]\r\n# comment\r\n; comment\r\n  instmode = 3 \r\nmv_mode=1\r\n", 3, 1, "/games/base"},
        {"first character's code minus '0'", "InstMode=x\nMV_Mode=-1\n", 'x' - '0', '-' - '0', "/games/base"},
        {"empty text is its NUL", "InstMode=\nMV_Mode=\n", -'0', -'0', "/games/base"},
        {"relative install path", "InstPath=data/../install/", -1, 0, "/games/base/install"},
        {"empty install path keeps the game folder", "InstPath=\n", -1, 0, "/games/base"},
        {"later lines win, unknown names and lines without = are ignored",
         "InstMode=1\nOther=9\nno equals sign\nINSTMODE=2\n", 2, 0, "/games/base"},
        {"UTF-8 install path", "InstPath=/home/プレイヤー/ホザメル\n", -1, 0, "/home/プレイヤー/ホザメル"},
    };
    for (const Case& c : cases) {
        EnvSettings env;
        env.installFolder = "/games/base";
        // The third argument is the folder a relative InstPath is resolved against. So
        // "data/../install/" becomes "/games/base/install": the dots are folded and the trailing
        // separator is dropped.
        applyRegistry(env, c.text, "/games/base");
        EXPECT_EQ(env.installMode, c.installMode) << c.what;
        EXPECT_EQ(env.movieMode, c.movieMode) << c.what;
        EXPECT_EQ(env.installFolder, c.installFolder) << c.what;
    }
}

// A missing file returns 0 yet still resets installMode to -1 and the folder to the game folder,
// overwriting the 7 and "/elsewhere" set here. A file that exists returns 1.
TEST(Registry, ReadFromItsFile) {
    test::TempFolder dir;
    EnvSettings env;
    env.installMode = 7;
    env.installFolder = "/elsewhere";
    EXPECT_EQ(readRegistry(env, "/games/base", dir / "registry.ini"), 0);
    EXPECT_EQ(env.installMode, -1);
    EXPECT_EQ(env.installFolder, "/games/base");

    dir.write("registry.ini", "InstMode=0\nInstPath=/opt/h\n");
    EXPECT_EQ(readRegistry(env, "/games/base", dir / "registry.ini"), 1);
    EXPECT_EQ(env.installMode, 0);
    EXPECT_EQ(env.installFolder, "/opt/h");
}

} // namespace
} // namespace zelk::config
