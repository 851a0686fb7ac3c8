// Games that ship symbolic links so that their own file writes land outside the game.
#include "hostile_game.h"

using namespace zelk::test;
namespace fs = std::filesystem;

namespace {

// Writes "owned" into the file `name` of the install folder (mode 1).
std::string writeInstallFile(const std::string& name) {
    return R"(
        var 1
        push ")" + name + R"("
        push 1
        fopen
        set
        var 1
        push "owned"
        push 5
        fwrite
        var 1
        fclose
        end
)";
}

} // namespace

TEST(HostileFileWrites, LinksInTheGameNeverLeadWritesOutside) {
    struct Case {
        const char* name;
        std::string file;        // the script's name
        void (*prepare)(const HostileGame& g);
        bool written;            // the write succeeds (inside the game)
    };
    const Case cases[] = {
        {"through a linked folder", "cfg\\\\notes.txt",
         [](const HostileGame& g) { fs::create_directory_symlink(g.outside() / "folder", g.game() / "cfg"); },
         false},
        {"through a linked folder further down", "a\\\\cfg\\\\notes.txt",
         [](const HostileGame& g) {
             fs::create_directories(g.game() / "a");
             fs::create_directory_symlink("../../outside/folder", g.game() / "a" / "cfg");
         },
         false},
        // The link itself is replaced by the new file; what it pointed at stays.
        {"onto a linked file", "precious.txt",
         [](const HostileGame& g) { fs::create_symlink(g.outside() / "precious.txt", g.game() / "precious.txt"); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostileGame g;
        g.script("autoexec", writeInstallFile(c.file));
        c.prepare(g);
        auto r = g.run();
        expectEnded(r, 0);
        g.expectOutsideUnchanged();
        if (c.written) {
            EXPECT_FALSE(fs::is_symlink(g.game() / "precious.txt"));
            std::ifstream in(g.game() / "precious.txt", std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "owned");
        } else {
            EXPECT_NE(r.err.find("のセーブに失敗しました"), std::string::npos) << r.err;
        }
    }
}
