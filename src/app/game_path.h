#pragma once
#include <optional>
#include <string>

namespace zelk::app {

// The game folder a path from the command line names: a folder itself, or the folder
// that holds the game when the path is one of its files (desktop file managers pass
// the file the player opened): its script "obj/autoexec.o", or a resource archive
// (".atm", ".nme", ".det") beside the game's other data.  Names compare in any case.
// The folder comes back absolute, without a trailing separator; nullopt with the reason
// in `error` when the path does not exist or is some other file.
std::optional<std::string> gameFolderFor(const std::string& path, std::string& error);

} // namespace zelk::app
