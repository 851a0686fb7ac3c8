/*
 * Asks the player which game to play, through an outside dialog program when one was found and
 * through a button box otherwise. chooseGame first checks for a display. askWithProgram then shows
 * the list of offers, if there are any, and shows a folder dialog when the answer is 0 or empty.
 * Only a dialog program that cannot be started falls back to askWithButtons. The list dialogs
 * answer with an offer's number, which offerOfAnswer maps back to an index into setup.offers, so
 * the offers must keep the order listDialogArguments numbered them in. Every name and folder shown
 * passes through displayable first.
 */
#include "app/game_chooser.h"

#include "app/dialog_program.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace zelk::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kListText = "Choose a game to play";
constexpr const char* kOtherFolder = "Another folder…";
constexpr const char* kFolderTitle = "Choose a game folder";

// Dialogs show UTF-8 only: a byte that starts no valid sequence becomes U+FFFD.
std::string displayable(std::string_view s) {
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx
        // is 4. A continuation byte (10xxxxxx) or a byte from 0xF8 up gets 0 and is replaced.
        size_t length = c < 0x80           ? 1
                        : (c >> 5) == 0x6  ? 2
                        : (c >> 4) == 0xE  ? 3
                        : (c >> 3) == 0x1E ? 4
                                           : 0;
        // C0 and C1 only start overlong two-byte forms, and leads above F4 go past U+10FFFF, so
        // these are refused. A sequence cut short by the end of the string is refused too.
        bool valid = length > 0 && i + length <= s.size() && !(c == 0xC0 || c == 0xC1 || c > 0xF4);
        // Each following byte must be a continuation byte. For E3 81 41 the check fails at 41, so
        // only E3 is replaced; 81 is then replaced on its own and 41 is kept.
        for (size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (valid) {
            out.append(s.substr(i, length));
            i += length;
        } else {
            // Only one byte is skipped on failure, so the next byte gets its own chance to start a
            // sequence.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

const char* programName(DialogKind kind) {
    return kind == DialogKind::Zenity ? "zenity" : "kdialog";
}

std::string withoutLineEnd(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

enum class Asked { Answered, Cancelled, Failed };

// Not started means Failed, and the caller then turns to the button box. Status 1 is the program's
// cancel. Any other nonzero status is reported but also counts as Cancelled, so no button box
// follows.
Asked ask(const ChooserSetup& setup, const std::vector<std::string>& args, std::string& answer) {
    const DialogProgram& program = *setup.program;
    DialogAnswer a = runDialogProgram(program.path, args, setup.notes.enabled());
    if (!a.started) {
        std::fprintf(stderr, "zelk: cannot run %s: %s\n", program.path.c_str(), a.output.c_str());
        return Asked::Failed;
    }
    if (a.exitStatus == 1) return Asked::Cancelled;
    if (a.exitStatus != 0) {
        std::fprintf(stderr, "zelk: %s ended with status %d\n", programName(program.kind),
                     a.exitStatus);
        return Asked::Cancelled;
    }
    // The line end is trimmed so that offerOfAnswer and the folder path see only the text.
    answer = withoutLineEnd(a.output);
    return Asked::Answered;
}

GameChoice chosen(std::string folder) {
    return {ChoiceOutcome::Chosen, std::move(folder)};
}

// `failed` is set only when the program could not be started. Every other return, a cancel or an
// answer outside the list included, is the chooser's final result.
GameChoice askWithProgram(const ChooserSetup& setup, bool& failed) {
    failed = false;
    std::string answer;
    // With no offers the list is skipped and the folder dialog is asked at once.
    if (!setup.offers.empty()) {
        switch (ask(setup, listDialogArguments(setup.program->kind, setup.offers), answer)) {
        case Asked::Failed:
            failed = true;
            return {};
        case Asked::Cancelled:
            return {};
        case Asked::Answered:
            break;
        }
        const std::optional<size_t> offer = offerOfAnswer(answer, setup.offers.size());
        if (!offer) {
            std::fprintf(stderr, "zelk: %s answered '%s', which is no game on the list\n",
                         programName(setup.program->kind), answer.c_str());
            return {};
        }
        // kAnotherFolder, which is answer 0 or an empty answer, falls through to the folder dialog
        // below.
        if (*offer != kAnotherFolder) return chosen(setup.offers[*offer].folder);
    }
    switch (ask(setup, folderDialogArguments(setup.program->kind, setup.startFolder), answer)) {
    case Asked::Failed:
        failed = true;
        return {};
    case Asked::Cancelled:
        return {};
    case Asked::Answered:
        break;
    }
    // An OK with no folder gives an empty answer, which is taken as a cancel.
    if (answer.empty()) return {};
    return chosen(answer);
}

// The how-to always goes to standard error first, even when no box can be shown.
GameChoice askWithButtons(const ChooserSetup& setup) {
    std::fprintf(stderr, "zelk: %s\n", kHowToStartAGame);
    if (!setup.buttonBox) return {ChoiceOutcome::CannotAsk, {}};
    // The newest two games, then Quit (Escape and closing the box mean Quit).
    std::vector<std::string> buttons;
    // Offers come newest first, so the first two are the newest. With five offers the buttons are
    // Play A, Play B and Quit.
    const size_t shown = std::min<size_t>(setup.offers.size(), 2);
    for (size_t i = 0; i < shown; ++i)
        buttons.push_back("Play " + displayable(setup.offers[i].name));
    buttons.push_back("Quit");
    std::optional<int> pressed = setup.buttonBox("zelk", kHowToStartAGame, buttons);
    if (!pressed) return {ChoiceOutcome::CannotAsk, {}};
    // Indices below `shown` are the Play buttons, in offer order. Quit (index `shown`), -1 for a
    // closed box and any other value give the default Cancelled.
    if (*pressed >= 0 && static_cast<size_t>(*pressed) < shown)
        return chosen(setup.offers[*pressed].folder);
    return {};
}

} // namespace

const char* const kHowToStartAGame =
    "No folder chooser (zenity or kdialog) is installed.\n"
    "To play a game, open its folder with zelk from the file manager (Open With), or run\n"
    "    zelk GAME_FOLDER\n"
    "in a terminal.  GAME_FOLDER holds obj/autoexec.o or the game's archives.";

std::optional<DialogProgram> pickDialogProgram(const std::optional<std::string>& zenity,
                                               const std::optional<std::string>& kdialog,
                                               std::string_view currentDesktop) {
    // XDG_CURRENT_DESKTOP is a colon-separated list such as "KDE" or "ubuntu:GNOME".
    bool kde = false;
    // `<=` lets an empty string or a trailing ':' still be visited once. For "ubuntu:GNOME" the
    // loop checks "ubuntu" (start 0, end 6), then "GNOME" (start 7, end 12), and stops at start
    // 13.
    for (size_t start = 0; start <= currentDesktop.size();) {
        size_t end = currentDesktop.find(':', start);
        if (end == std::string_view::npos) end = currentDesktop.size();
        kde = kde || currentDesktop.substr(start, end - start) == "KDE";
        start = end + 1;
    }
    // On KDE kdialog is preferred. Elsewhere zenity wins when both are installed.
    if (kde && kdialog) return DialogProgram{DialogKind::Kdialog, *kdialog};
    if (zenity) return DialogProgram{DialogKind::Zenity, *zenity};
    if (kdialog) return DialogProgram{DialogKind::Kdialog, *kdialog};
    return std::nullopt;
}

std::vector<GameOffer> gameOffers(const std::vector<std::string>& recent,
                                  const std::optional<std::string>& demo) {
    std::vector<GameOffer> out;
    std::error_code ec;
    for (const std::string& folder : recent) {
        // Folders that are gone, or whose check sets ec, are dropped without a message.
        if (!fs::is_directory(folder, ec)) continue;
        // A path ending in '/' has an empty filename, so the whole folder is shown as the name
        // instead.
        std::string name = fs::path(folder).filename().string();
        if (demo && folder == *demo) name = "Demo game";
        out.push_back({name.empty() ? folder : name, folder});
    }
    // The demo is added last, and only when no recent entry names it by exactly the same string.
    if (demo &&
        std::none_of(out.begin(), out.end(), [&](const GameOffer& o) { return o.folder == *demo; }))
        out.push_back({"Demo game", *demo});
    return out;
}

std::vector<std::string> listDialogArguments(DialogKind kind,
                                             const std::vector<GameOffer>& offers) {
    std::vector<std::string> args;
    if (kind == DialogKind::Zenity) {
        // zenity prints the hidden third column, the offer's number from 1, so the answer is a
        // number and not a name that might repeat.
        args = {"--list",          "--title=zelk",    std::string("--text=") + kListText,
                "--width=640",     "--height=400",    "--column=Game",
                "--column=Folder", "--column=Number", "--hide-column=3",
                "--print-column=3"};
        for (size_t i = 0; i < offers.size(); ++i) {
            args.push_back(displayable(offers[i].name));
            args.push_back(displayable(offers[i].folder));
            args.push_back(std::to_string(i + 1));
        }
        // The extra row numbered 0 asks for another folder; its folder column is empty.
        args.insert(args.end(), {kOtherFolder, "", "0"});
    } else {
        // kdialog --menu takes tag and label pairs and prints the tag. The tags carry the same
        // numbers as the zenity list.
        args = {"--title", "zelk", "--menu", std::string(kListText) + ":"};
        for (size_t i = 0; i < offers.size(); ++i) {
            args.push_back(std::to_string(i + 1));
            args.push_back(displayable(offers[i].name) + "  (" + displayable(offers[i].folder) +
                           ")");
        }
        args.insert(args.end(), {"0", kOtherFolder});
    }
    return args;
}

std::vector<std::string> folderDialogArguments(DialogKind kind, const std::string& startFolder) {
    if (kind == DialogKind::Zenity) {
        std::vector<std::string> args = {"--file-selection", "--directory",
                                         std::string("--title=") + kFolderTitle};
        if (!startFolder.empty()) args.push_back("--filename=" + startFolder + "/");
        return args;
    }
    std::vector<std::string> args = {"--title", kFolderTitle, "--getexistingdirectory"};
    if (!startFolder.empty()) args.push_back(startFolder);
    return args;
}

// Only plain decimals pass, with no sign, no leading zero and at most six digits, so the sum below
// cannot overflow. With 5 offers "3" gives index 2, while "6" and "007" give nullopt.
std::optional<size_t> offerOfAnswer(std::string_view answer, size_t offerCount) {
    if (answer.empty() || answer == "0") return kAnotherFolder;
    if (answer.size() > 6 || answer[0] == '0' ||
        !std::all_of(answer.begin(), answer.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    size_t n = 0;
    for (char c : answer)
        n = n * 10 + static_cast<size_t>(c - '0');
    if (n > offerCount) return std::nullopt;
    // n is at least 1 here because a leading zero was refused, so n - 1 does not wrap.
    return n - 1;
}

// The display check comes first, so a run without a desktop starts neither a dialog program nor
// the button box.
GameChoice chooseGame(const ChooserSetup& setup) {
    if (!setup.displayNamed) {
        std::fprintf(stderr,
                     "zelk: there is no display to ask for a game folder on (neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set); name one: zelk GAME_FOLDER\n");
        return {ChoiceOutcome::CannotAsk, {}};
    }
    if (setup.program) {
        setup.notes.note("folder chooser", setup.program->path);
        bool failed = false;
        GameChoice choice = askWithProgram(setup, failed);
        // Only a program that could not be started falls through to the button box. A cancel from
        // the program is returned as it is.
        if (!failed) return choice;
    } else {
        setup.notes.note("folder chooser",
                         "neither zenity nor kdialog is installed: a message box");
    }
    return askWithButtons(setup);
}

} // namespace zelk::app
