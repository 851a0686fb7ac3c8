// Games whose file names try to leave the game and save folders: climbing names,
// absolute names, NUL bytes, bytes that are not cp932, and links the game ships.
#include "hostile_game.h"

using namespace zelk::test;
namespace fs = std::filesystem;

namespace {

// Reads `name` from the install folder (mode 0) and the save folder (mode 4), showing
// each handle in the title with the first bytes read, then writes "owned" to it in
// both folders (modes 1 and 5).  `name` is written as an assembler string literal.
std::string readThenWrite(const std::string& name) {
    std::string s;
    for (const char* mode : {"0", "4"})
        s += R"(
        var 1
        push ")" + name + R"("
        push )" + mode + R"(
        fopen
        set
        var 2
        push ""
        set
        var 1
        var 2
        push 40
        fread
        push "read \v{1} \v{2}"
        title
)";
    for (const char* mode : {"1", "5"})
        s += R"(
        var 1
        push ")" + name + R"("
        push )" + mode + R"(
        fopen
        set
        var 1
        push "owned"
        push 5
        fwrite
        var 1
        fclose
)";
    return s + "        end\n";
}

void noPreparation(const HostileGame&) {}

} // namespace

// Whatever the name, nothing outside the game and save folders is read or changed;
// names that climb out or are absolute are refused for reading (-1) and for writing
// (the save fails).  Links the game or the save folder hold are followed for reading
// (a game may keep its data elsewhere) but never for writing.
TEST(HostileNames, NamesNeverReachOutsideTheGameAndSaveFolders) {
    struct Case {
        const char* name;
        std::string file;  // as an assembler literal
        void (*prepare)(const HostileGame&);
        bool readsInside;  // the reads find a file (inside, or through a link)
    };
    const Case cases[] = {
        {"climbing", "..\\\\outside\\\\precious.txt", noPreparation, false},
        {"climbing through a folder", "a\\\\..\\\\..\\\\outside\\\\precious.txt", noPreparation, false},
        {"climbing with slashes", "../outside/precious.txt", noPreparation, false},
        {"climbing into a new folder", "..\\\\outside\\\\new\\\\made.txt", noPreparation, false},
        {"absolute, backslash", "\\\\tmp\\\\zelk-escape.txt", noPreparation, false},
        {"absolute, slash", "/tmp/zelk-escape.txt", noPreparation, false},
        {"drive letter", "C:\\\\zelk-escape.txt", noPreparation, false},
        // A NUL ends the name: what is left is a name inside the folder.
        {"NUL before a climb", "inside.txt\\x00\\\\..\\\\..\\\\outside\\\\precious.txt",
         [](const HostileGame& g) {
             HostileGame::write(g.game() / "inside.txt", "inside\n");
             HostileGame::write(g.save() / "inside.txt", "inside\n");
         },
         true},
        // 0x80 and 0xFF start no cp932 character; 0x81 takes the backslash after it
        // as its second byte, so the climb is one level short.
        {"byte 0x80 before a climb", "\\x80\\\\..\\\\..\\\\outside\\\\precious.txt", noPreparation, false},
        {"byte 0xFF before a climb", "\\xff\\\\..\\\\..\\\\outside\\\\precious.txt", noPreparation, false},
        {"lead byte swallowing a separator", "\\x81\\\\..\\\\..\\\\..\\\\outside\\\\precious.txt",
         noPreparation, false},
        {"linked folders", "linked\\\\notes.txt",
         [](const HostileGame& g) {
             fs::create_directory_symlink(g.outside() / "folder", g.game() / "linked");
             fs::create_directories(g.save());
             fs::create_directory_symlink("../outside/folder", g.save() / "linked");
         },
         true},
        {"linked files", "notes.txt",
         [](const HostileGame& g) {
             fs::create_symlink(g.outside() / "folder" / "notes.txt", g.game() / "notes.txt");
             fs::create_directories(g.save());
             fs::create_symlink(g.outside() / "folder" / "notes.txt", g.save() / "notes.txt");
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostileGame g;
        g.script("autoexec", readThenWrite(c.file));
        c.prepare(g);
        auto r = g.run();
        expectEnded(r, 0);
        g.expectOutsideUnchanged();
        EXPECT_FALSE(fs::exists("/tmp/zelk-escape.txt"));
        EXPECT_EQ(r.err.find("the player's own file"), std::string::npos) << r.err;
        if (c.readsInside) {
            EXPECT_EQ(r.err.find("title: read -1"), std::string::npos) << r.err;
        } else {
            size_t refused = 0;
            for (size_t at = 0; (at = r.err.find("title: read -1 \n", at)) != std::string::npos; ++at) ++refused;
            EXPECT_EQ(refused, 2u) << r.err;
            EXPECT_NE(r.err.find("のセーブに失敗しました"), std::string::npos) << r.err;
        }
    }
}
