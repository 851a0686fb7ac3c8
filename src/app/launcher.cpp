/*
 * Connects the command line and the desktop environment to the game chooser and the recent-games
 * list. settleChosenGame checks a folder named on the command line. Without one, it builds a
 * ChooserSetup from environment variables, PATH lookups, the recent list and the demo folder. It
 * then turns the chooser's outcome into an exit code, or into a game token for the run.
 * rememberPlayedGame puts a folder first in the same recent list the chooser reads.
 */
#include "app/launcher.h"

#include "app/dialog_program.h"
#include "app/game.h"
#include "app/game_chooser.h"
#include "app/game_path.h"
#include "app/recent_games.h"
#include "app/start_folder.h"
#include "config/command_line.h"

#ifdef ZELK_HAVE_SDL
#include "platform/sdl/sdl_message_box.h"
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace zelk::app {
namespace {

// A variable that is set and non-empty is enough; the display itself is not contacted.
bool displayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

// Without SDL the empty function makes askWithButtons return CannotAsk instead of showing a box.
ButtonBox desktopButtonBox() {
#ifdef ZELK_HAVE_SDL
    return platform::sdl::askWithButtons;
#else
    return {};
#endif
}

ChooserSetup setupFromEnvironment(const RunOptions& options) {
    ChooserSetup setup;
    setup.notes = verboseNotes(options);
    setup.displayNamed = displayNamed();
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    setup.program =
        pickDialogProgram(findInPath("zenity"), findInPath("kdialog"), desktop ? desktop : "");
    RecentGames recent(RecentGames::defaultFile());
    const std::vector<std::string> folders = recent.load();
    setup.notes.note("recent games",
                     std::to_string(folders.size()) + " in " + recent.file().string());
    setup.offers = gameOffers(folders, findDemoFolder(executableFolder()));
    // The folder dialog opens beside the newest game, else in the home folder.
    if (!folders.empty())
        setup.startFolder = std::filesystem::path(folders.front()).parent_path().string();
    else if (const char* home = std::getenv("HOME"))
        setup.startFolder = home;
    setup.buttonBox = desktopButtonBox();
    return setup;
}

} // namespace

std::optional<int> settleChosenGame(RunOptions& options) {
    if (auto named = config::applyCommandLine(options.gameTokens).baseFolder) {
        std::string error;
        // On success the path is only checked, and options.gameTokens is left as it is.
        if (gameFolderFor(*named, error)) return std::nullopt;
        std::fprintf(stderr, "zelk: %s\n", error.c_str());
        // The box appears only when SDL is built in and a display is named, because a desktop
        // start may have no terminal for standard error.
        if (ButtonBox box = desktopButtonBox(); box && displayNamed()) box("zelk", error, {"OK"});
        return kExitRefused;
    }
    GameChoice choice = chooseGame(setupFromEnvironment(options));
    switch (choice.outcome) {
    case ChoiceOutcome::Chosen:
        verboseNotes(options).note("chosen game", choice.folder);
        // Adding the folder as a game token makes the chosen game reach the run the same way a
        // folder typed on the command line does.
        options.gameTokens.push_back(choice.folder);
        return std::nullopt;
    case ChoiceOutcome::Cancelled:
        // Cancelling the chooser ends the run normally, not as an error.
        return kExitNormal;
    case ChoiceOutcome::CannotAsk:
        break;
    }
    // CannotAsk ends with kExitUsage, the same code as a run whose command line is wrong.
    return kExitUsage;
}

void rememberPlayedGame(const std::string& folder, const platform::Diagnostics& notes) {
    RecentGames recent(RecentGames::defaultFile());
    std::string error;
    if (recent.remember(folder, error))
        notes.note("recent games", folder + " put first in " + recent.file().string());
    else
        notes.note("recent games", "not updated: " + error);
}

} // namespace zelk::app
