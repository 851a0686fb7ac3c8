// Which folder a run plays and why: a named folder or one of its files, the
// executable's game, the demo.
#include "app/start_folder.h"
#include "support/game_folder.h"

#include <gtest/gtest.h>

using zelk::test::GameFolder;

// (Which paths name which folder is GamePath's business; here: the reason told.)
TEST(StartFolder, NamedFolderOrOneOfItsFiles) {
    GameFolder root;
    root.write("game/obj/autoexec.o", "x");
    root.write("game/Data.atm", "x");
    root.write("upper/OBJ/AutoExec.O", "x"); // data names are found whatever their case
    root.write("game/readme.txt", "x");
    const std::string r = root.path().string();
    struct Case {
        std::string named;
        std::string folder; // empty: refused
        std::string reasonOrError;
    } cases[] = {
        {r + "/game", r + "/game", "named on the command line"},
        {r + "/game/obj/autoexec.o", r + "/game",
         "named on the command line by its obj/autoexec.o"},
        {r + "/game/obj/../obj/autoexec.o", r + "/game",
         "named on the command line by its obj/autoexec.o"},
        {r + "/upper/OBJ/AutoExec.O", r + "/upper",
         "named on the command line by its OBJ/AutoExec.O"},
        {r + "/game/Data.atm", r + "/game", "named on the command line by its Data.atm"},
        // A folder without a game is still the base folder; the run reports the
        // missing start-up script itself.
        {r + "/game/obj", r + "/game/obj", "named on the command line"},
        {r + "/game/readme.txt", "", "is not a folder"},
        {r + "/missing", "", "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        std::string error;
        auto start = zelk::app::chooseStartFolder(c.named, "/nonexistent/bin", error);
        if (c.folder.empty()) {
            EXPECT_FALSE(start);
            EXPECT_NE(error.find(c.reasonOrError), std::string::npos) << error;
        } else {
            ASSERT_TRUE(start) << error;
            EXPECT_EQ(start->folder, c.folder);
            EXPECT_EQ(start->reason, c.reasonOrError);
        }
    }
}

TEST(StartFolder, WithoutANameTheExecutablesGameThenTheDemoBesideIt) {
    GameFolder root;
    root.write("own/obj/autoexec.o", "x");
    root.write("prefix/bin/zelk", "");
    root.write("prefix/share/zelk/demo/obj/autoexec.o", "x");
    const std::string r = root.path().string();
    std::string error;

    auto own = zelk::app::chooseStartFolder(std::nullopt, r + "/own", error);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->folder, r + "/own");
    EXPECT_EQ(own->reason, "the executable's folder holds obj/autoexec.o");

    // An installed zelk finds the demo installed with it, whatever the prefix.
    auto demo = zelk::app::chooseStartFolder(std::nullopt, r + "/prefix/bin", error);
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->folder, r + "/prefix/share/zelk/demo");
    EXPECT_EQ(demo->reason, "no game folder named: the demo game");

    // Beside the executable first, then the build tree's demo.
    auto candidates = zelk::app::demoFolderCandidates("/opt/z/bin");
    ASSERT_GE(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], "/opt/z/share/zelk/demo");
    EXPECT_EQ(candidates[1], ZELK_BINARY_DIR "/demo/game");
}
