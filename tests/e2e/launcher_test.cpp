// zelk --choose, as the desktop entry starts it: the dialog programs are stand-ins on
// PATH that record their arguments and answer as zenity and kdialog do.
#include "support/game_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

using zelk::test::GameFolder;
using zelk::test::runCommand;
using zelk::test::shellQuote;

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Prints "--call" and then each argument on a line of its own into $FAKE_LOG; answers
// a list or menu with $FAKE_LIST, a folder dialog with $FAKE_FOLDER; $FAKE_STATUS
// (when set) is the exit status, as 1 is for Cancel.
constexpr const char* kFakeDialog = R"(#!/bin/sh
{ echo --call; for a in "$@"; do printf '%s\n' "$a"; done; } >>"$FAKE_LOG"
case " $* " in
*" --list "*|*" --menu "*) answer=$FAKE_LIST ;;
*) answer=$FAKE_FOLDER ;;
esac
[ -z "${FAKE_STATUS:-}" ] || exit "$FAKE_STATUS"
printf '%s\n' "$answer"
)";

// Three games that say who they are, a desktop with stand-in dialog programs, and
// their own state folder for the list of recent games.
class Launcher : public ::testing::Test {
  protected:
    void SetUp() override {
        for (std::string name : {"alpha", "beta", "gamma"})
            games_.script("autoexec", "push \"playing " + name + "\"\ntitle\nend\n", name + "/obj");
    }

    std::string game(const std::string& name) const { return (games_.path() / name).string(); }
    fs::path recentFile() const { return desk_.path() / "state" / "zelk" / "recent"; }
    std::string dialogLog() const { return readAll(desk_.path() / "dialog.log"); }

    void install(const std::string& program) {
        desk_.write("bin/" + program, kFakeDialog);
        ::chmod((desk_.path() / "bin" / program).c_str(), 0755);
    }
    void setRecent(const std::vector<std::string>& folders) {
        std::string text;
        for (const auto& f : folders)
            text += f + "\n";
        desk_.write("state/zelk/recent", text);
    }
    std::vector<std::string> recent() const {
        std::vector<std::string> out;
        std::istringstream in(readAll(recentFile()));
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

    // zelk --choose with only the stand-ins on PATH (whatever dialogs the machine has);
    // `env` adds variables.
    GameFolder::Result choose(const std::string& env, const std::string& args = "") const {
        const std::string d = desk_.path().string();
        return runCommand("env PATH=" + shellQuote(d + "/bin") + " DISPLAY=:zelk-test" +
                          " XDG_CURRENT_DESKTOP=GNOME XDG_STATE_HOME=" + shellQuote(d + "/state") +
                          " HOME=" + shellQuote(d) + " FAKE_LOG=" + shellQuote(d + "/dialog.log") +
                          " " + env + " " + shellQuote(zelk::test::zelkBinary()) +
                          " --choose --headless --clock=virtual --run-ms=100 " + args);
    }

    static std::vector<std::string> titles(const GameFolder::Result& r) {
        std::vector<std::string> out;
        for (const auto& line : r.errLines())
            if (line.rfind("title: ", 0) == 0) out.push_back(line.substr(7));
        return out;
    }

    GameFolder games_;
    GameFolder desk_;
};

} // namespace

// The list offers the recent games that exist, newest first, then the demo and
// another folder; the answer is the number of the row.
TEST_F(Launcher, ZenityListOffersRecentGamesThenTheDemo) {
    install("zenity");
    setRecent({game("beta"), game("gone"), game("alpha")});
    auto r = choose("FAKE_LIST=2");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(titles(r), std::vector<std::string>{"playing alpha"}) << r.err;

    std::string demo = ZELK_BINARY_DIR "/demo/game";
    std::string expectedCall =
        "--call\n--list\n--title=zelk\n--text=Choose a game to play\n--width=640\n"
        "--height=400\n--column=Game\n--column=Folder\n--column=Number\n"
        "--hide-column=3\n--print-column=3\n"
        "beta\n" +
        game("beta") +
        "\n1\n"
        "alpha\n" +
        game("alpha") +
        "\n2\n"
        "Demo game\n" +
        demo +
        "\n3\n"
        "Another folder…\n\n0\n";
    EXPECT_EQ(dialogLog(), expectedCall);
    // The game played moves to the front; a folder that is gone for now stays listed.
    EXPECT_EQ(recent(), (std::vector<std::string>{game("alpha"), game("beta"), game("gone")}));
}

// "Another folder" (or OK without a row) opens the folder dialog beside the newest
// game; its answer is played and remembered.
TEST_F(Launcher, AnotherFolderFromTheFolderDialog) {
    install("zenity");
    setRecent({game("beta")});
    for (const char* listAnswer : {"0", ""}) {
        SCOPED_TRACE(listAnswer);
        fs::remove(desk_.path() / "dialog.log");
        auto r = choose(std::string("FAKE_LIST=") + shellQuote(listAnswer) +
                        " FAKE_FOLDER=" + shellQuote(game("gamma")));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(titles(r), std::vector<std::string>{"playing gamma"}) << r.err;
        const std::string log = dialogLog();
        const std::string folderCall =
            "--call\n--file-selection\n--directory\n--title=Choose a game folder\n"
            "--filename=" +
            games_.path().string() + "/\n";
        EXPECT_NE(log.find(folderCall), std::string::npos) << log;
        EXPECT_EQ(recent().front(), game("gamma"));
    }
}

TEST_F(Launcher, KdialogOnKde) {
    install("zenity");
    install("kdialog");
    setRecent({game("beta")});
    auto r = choose("XDG_CURRENT_DESKTOP=KDE FAKE_LIST=1");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(titles(r), std::vector<std::string>{"playing beta"}) << r.err;
    const std::string log = dialogLog();
    EXPECT_EQ(log.rfind("--call\n--title\nzelk\n--menu\nChoose a game to play:\n1\nbeta  (" +
                            game("beta") + ")\n",
                        0),
              0u)
        << log;
    EXPECT_NE(log.find("\n0\nAnother folder…\n"), std::string::npos) << log;
}

// Cancel (status 1) and a broken dialog end quietly without starting any game or
// touching the list.
TEST_F(Launcher, CancelledChoiceEndsWithoutPlaying) {
    install("zenity");
    setRecent({game("beta")});
    for (const char* status : {"1", "5"}) {
        SCOPED_TRACE(status);
        auto r = choose(std::string("FAKE_STATUS=") + status);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("起動しました"), std::string::npos) << r.err;
        EXPECT_EQ(recent(), std::vector<std::string>{game("beta")});
    }
}

// The file manager's "Open With": a folder or its obj/autoexec.o, played without
// asking; a path that is neither is refused with status 1.
TEST_F(Launcher, FolderOrAutoexecFromTheFileManager) {
    install("zenity");
    auto r = choose("", shellQuote(game("gamma") + "/obj/autoexec.o"));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(titles(r), std::vector<std::string>{"playing gamma"}) << r.err;
    EXPECT_EQ(recent(), std::vector<std::string>{game("gamma")});

    auto folder = choose("", shellQuote(game("alpha")));
    EXPECT_EQ(titles(folder), std::vector<std::string>{"playing alpha"}) << folder.err;
    EXPECT_EQ(recent(), (std::vector<std::string>{game("alpha"), game("gamma")}));

    games_.write("notes.txt", "x");
    auto bad = choose("", shellQuote((games_.path() / "notes.txt").string()));
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("notes.txt' is not a folder: name the game folder"), std::string::npos)
        << bad.err;
    // No game is asked for; the fault is shown in a box (SDL draws it on X11, and
    // where it cannot, as here, shows it through zenity).
    const std::string log = dialogLog();
    EXPECT_EQ(log.find("--list"), std::string::npos) << log;
    EXPECT_NE(log.find("notes.txt' is not a folder: name the game folder"), std::string::npos)
        << log;
}

// No desktop to ask on, or no dialog program and no message box: the how-to on
// standard error and status 64.
TEST_F(Launcher, WithoutDialogsSaysHowToStartAGame) {
    auto noDisplay = choose("DISPLAY= WAYLAND_DISPLAY=");
    EXPECT_EQ(noDisplay.exitCode, 64);
    EXPECT_NE(noDisplay.err.find("there is no display to ask for a game folder on"),
              std::string::npos)
        << noDisplay.err;

    // The display named does not exist, so SDL cannot show the box either.
    auto noProgram = choose("");
    EXPECT_EQ(noProgram.exitCode, 64);
    EXPECT_NE(noProgram.err.find("No folder chooser (zenity or kdialog) is installed."),
              std::string::npos)
        << noProgram.err;
    EXPECT_NE(noProgram.err.find("zelk GAME_FOLDER"), std::string::npos);
    EXPECT_EQ(noProgram.err.find("起動しました"), std::string::npos);
}
