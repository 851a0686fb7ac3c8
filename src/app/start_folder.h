#pragma once
#include <optional>
#include <string>
#include <vector>

namespace zelk::app {

// The folder a run plays in (the base folder) and why it was chosen, for --verbose.
struct StartFolder {
    std::string folder;
    std::string reason;
};

// The folder of the running executable.
std::string executableFolder();

// The game folder a named path stands for: the folder itself, or the folder above
// obj/autoexec.o when the path names that file (file managers pass files; case does
// not matter, as for every data file).  nullopt with the fault in `error` when the
// path is neither a folder nor that file.
std::optional<std::string> gameFolderOf(const std::string& named, std::string& error);

// The places where the demo game may be, in the order they are tried: installed
// beside the executable (<bin>/../share/zelk/demo, wherever the prefix is), the build
// tree's demo, the install prefix the build was configured with.
std::vector<std::string> demoFolderCandidates(const std::string& exeFolder);
// The first candidate that holds the demo, if any.
std::optional<std::string> findDemoFolder(const std::string& exeFolder);

// The base folder: the named game folder, else the executable's folder when it holds
// a game, else the demo game, else the executable's folder (whose missing start-up
// script the run then reports).  nullopt with `error` when the named path is no game
// folder.
std::optional<StartFolder> chooseStartFolder(const std::optional<std::string>& named,
                                             const std::string& exeFolder, std::string& error);

} // namespace zelk::app
