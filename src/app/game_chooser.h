#pragma once
#include "platform/diagnostics.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::app {

// The desktop's way of asking for a game folder: zenity or kdialog, run as programs
// (SDL has no file dialog).
enum class DialogKind { Zenity, Kdialog };
struct DialogProgram {
    DialogKind kind;
    std::string path;
};

// kdialog on a KDE desktop (XDG_CURRENT_DESKTOP names KDE) when it is installed, else
// zenity, else kdialog; nullopt when neither is installed.
std::optional<DialogProgram> pickDialogProgram(const std::optional<std::string>& zenity,
                                               const std::optional<std::string>& kdialog,
                                               std::string_view currentDesktop);

// A game the chooser offers by name.
struct GameOffer {
    std::string name;
    std::string folder;
};
// The recent folders that still exist, newest first, then the demo game unless it is
// one of them.
std::vector<GameOffer> gameOffers(const std::vector<std::string>& recent,
                                  const std::optional<std::string>& demo);

// The arguments that make each program ask: a list of the offers (its answer: the
// offer's number from 1, or 0 for another folder), and a folder dialog opening in
// `startFolder`.
std::vector<std::string> listDialogArguments(DialogKind kind, const std::vector<GameOffer>& offers);
std::vector<std::string> folderDialogArguments(DialogKind kind, const std::string& startFolder);

// What a list dialog's answer (without its line end) chooses: the index of an offer,
// kAnotherFolder for "0" or an empty answer (OK with no row selected), nullopt for
// anything else.
inline constexpr size_t kAnotherFolder = static_cast<size_t>(-1);
std::optional<size_t> offerOfAnswer(std::string_view answer, size_t offerCount);

// A message box with buttons (UTF-8 texts) for systems without a dialog program:
// the index of the button chosen, -1 when the box was closed without one, nullopt
// when it cannot be shown.
using ButtonBox = std::function<std::optional<int>(
    const std::string& title, const std::string& text, const std::vector<std::string>& buttons)>;

// What the chooser works with; launcher.cpp fills it from the environment.
struct ChooserSetup {
    bool displayNamed = false;            // there is a desktop to show dialogs on
    std::optional<DialogProgram> program; // none: the button box
    std::vector<GameOffer> offers;
    std::string startFolder; // where the folder dialog opens
    ButtonBox buttonBox;
    platform::Diagnostics notes;
};

enum class ChoiceOutcome { Chosen, Cancelled, CannotAsk };
struct GameChoice {
    ChoiceOutcome outcome = ChoiceOutcome::Cancelled;
    std::string folder; // with Chosen
};

// How to start a game without the chooser (the button box says it, and so does
// standard error).
extern const char* const kHowToStartAGame;

// Asks for a game: the offers first, another folder on request.  With no display it
// cannot ask (the how-to goes to standard error); without a dialog program the button
// box explains how to start a game and offers the newest games.
GameChoice chooseGame(const ChooserSetup& setup);

} // namespace zelk::app
