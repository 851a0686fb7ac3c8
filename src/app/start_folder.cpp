/*
 * Decides which folder a run plays in, and why. chooseStartFolder prefers a path from the command
 * line, resolved through gameFolderFor. Failing that, it takes the executable's own folder when
 * that holds obj/autoexec.o, then the first demo candidate that holds it, and last the
 * executable's folder anyway. The reason travels with the folder for verbose output.
 */
#include "app/start_folder.h"

#include "app/game_path.h"

#include <algorithm>
#include <filesystem>

namespace zelk::app {
namespace {

namespace fs = std::filesystem;

bool hasAutoexec(const fs::path& folder) {
    std::error_code ec;
    // The error-code form makes a missing or unreadable path count as no game instead of throwing.
    return fs::is_regular_file(folder / "obj" / "autoexec.o", ec);
}

} // namespace

std::string executableFolder() {
    std::error_code ec;
    // /proc/self/exe names the running binary on Linux. If it cannot be read, the current working
    // folder is used, and an empty string if that fails too.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec).string();
    return exe.parent_path().string();
}

std::vector<std::string> demoFolderCandidates(const std::string& exeFolder) {
    std::vector<std::string> out;
    // The place beside the executable is always tried first; lexically_normal folds any .. in the
    // joined path.
    out.push_back((fs::path(exeFolder) / ZELK_DEMO_FROM_BIN).lexically_normal().string());
    // Empty configured paths are left out, and a path that is already listed is not tried twice.
    for (const char* configured : {ZELK_DEMO_BUILD_DIR, ZELK_DEMO_INSTALL_DIR})
        if (*configured && std::find(out.begin(), out.end(), configured) == out.end())
            out.push_back(configured);
    return out;
}

std::optional<std::string> findDemoFolder(const std::string& exeFolder) {
    for (const std::string& candidate : demoFolderCandidates(exeFolder))
        if (hasAutoexec(candidate)) return candidate;
    return std::nullopt;
}

std::optional<StartFolder> chooseStartFolder(const std::optional<std::string>& named,
                                             const std::string& exeFolder, std::string& error) {
    if (named) {
        auto folder = gameFolderFor(*named, error);
        if (!folder) return std::nullopt;
        std::error_code ec;
        // A named folder is reported as it is; any other path was a game file whose folder
        // gameFolderFor found.
        if (fs::is_directory(*named, ec)) return StartFolder{*folder, "named on the command line"};
        // A game file stands for the folder: say which, as it lies below the folder.
        const fs::path file = fs::absolute(*named, ec).lexically_normal();
        // Example: with the folder /g and the named file /g/obj/autoexec.o, the reason ends in
        // obj/autoexec.o.
        return StartFolder{*folder, "named on the command line by its " +
                                        file.lexically_relative(*folder).string()};
    }
    if (hasAutoexec(exeFolder))
        return StartFolder{exeFolder, "the executable's folder holds obj/autoexec.o"};
    if (auto demo = findDemoFolder(exeFolder))
        return StartFolder{*demo, "no game folder named: the demo game"};
    // The folder is chosen even without a start-up script, so the run can report that the script
    // is missing.
    return StartFolder{exeFolder,
                       "no game folder named and no demo game found: the executable's folder"};
}

} // namespace zelk::app
