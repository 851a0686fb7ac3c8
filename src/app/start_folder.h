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

// The places where the demo game may be, in the order they are tried: installed
// beside the executable (<bin>/../share/zelk/demo, wherever the prefix is), the build
// tree's demo, the install prefix the build was configured with.
std::vector<std::string> demoFolderCandidates(const std::string& exeFolder);
// The first candidate that holds the demo, if any.
std::optional<std::string> findDemoFolder(const std::string& exeFolder);

// The base folder: the named game folder (or the folder of the game file named, see
// gameFolderFor), else the executable's folder when it holds
// a game, else the demo game, else the executable's folder (whose missing start-up
// script the run then reports).  nullopt with `error` when the named path is no game
// folder.
std::optional<StartFolder> chooseStartFolder(const std::optional<std::string>& named,
                                             const std::string& exeFolder, std::string& error);

} // namespace zelk::app
