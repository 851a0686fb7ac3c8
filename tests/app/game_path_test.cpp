// The game path of the command line: a folder, or one of the game's files standing
// for the folder that holds the game.
#include "app/game_path.h"
#include "support/game_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zelk::app {
namespace {

// Files are named case-insensitively. "upper/OBJ/AUTOEXEC.O" is accepted, while obj/start.o, a
// top-level autoexec.o and readme.txt are refused as not folders.
TEST(GamePath, AFolderOrAGameFileNamesTheGameFolder) {
    test::GameFolder root;
    const std::string base = root.path().string();
    for (const char* file :
         {"game/obj/autoexec.o", "game/obj.atm", "game/OBJ.NME", "game/obj.Det", "game/readme.txt",
          "game/obj/start.o", "game/autoexec.o", "upper/OBJ/AUTOEXEC.O"})
        root.write(file, "x");
    struct Case {
        const char* path;
        const char* folder; // nullptr: refused
        const char* error;  // after the base folder
    } cases[] = {
        {"game", "game", nullptr},
        {"game/", "game", nullptr},
        {"game/obj/../obj/", "game/obj", nullptr},
        {"game/obj/autoexec.o", "game", nullptr},
        {"upper/OBJ/AUTOEXEC.O", "upper", nullptr},
        {"game/obj.atm", "game", nullptr},
        {"game/OBJ.NME", "game", nullptr},
        {"game/obj.Det", "game", nullptr},
        {"game/readme.txt", nullptr, "/game/readme.txt' is not a folder"},
        {"game/obj/start.o", nullptr, "/game/obj/start.o' is not a folder"},
        {"game/autoexec.o", nullptr, "/game/autoexec.o' is not a folder"},
        {"game/missing", nullptr, "/game/missing' does not exist"},
        {"game/readme.txt/", nullptr, "/game/readme.txt' is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        // Every path is absolute under the temporary root. Example: "game/obj/../obj/" resolves to
        // base + "/game/obj".
        const auto folder = gameFolderFor(base + "/" + c.path, error);
        if (c.folder) {
            ASSERT_TRUE(folder) << error;
            EXPECT_EQ(*folder, base + "/" + c.folder);
        } else {
            EXPECT_FALSE(folder);
            // Errors are matched as substrings that start with the base folder. Example: base +
            // "/game/missing' does not exist".
            EXPECT_NE(error.find(base + c.error), std::string::npos) << error;
        }
    }
}

TEST(GamePath, ARelativePathBecomesAbsolute) {
    test::GameFolder root;
    root.write("obj/autoexec.o", "x");
    const auto before = std::filesystem::current_path();
    // The working directory is changed for the whole process.
    std::filesystem::current_path(root.path());
    std::string error;
    const auto folder = gameFolderFor("obj/autoexec.o", error);
    const auto here = gameFolderFor(".", error);
    // The working directory is restored before the assertions, so a failing ASSERT cannot leave
    // later tests running in the temporary folder.
    std::filesystem::current_path(before);
    ASSERT_TRUE(folder && here) << error;
    // The result must be the canonical absolute path, not the relative one that was given.
    EXPECT_EQ(*folder, std::filesystem::canonical(root.path()).string());
    // "." and a game file inside obj/ both name the same folder.
    EXPECT_EQ(*here, *folder);
}

} // namespace
} // namespace zelk::app
