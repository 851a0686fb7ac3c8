#include "app/start_folder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace zelk::app {
namespace {

namespace fs = std::filesystem;

bool hasAutoexec(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / "obj" / "autoexec.o", ec);
}

bool sameIgnoringCase(const std::string& a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

std::string executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec).string();
    return exe.parent_path().string();
}

std::optional<std::string> gameFolderOf(const std::string& named, std::string& error) {
    std::error_code ec;
    const fs::path path(named);
    if (fs::is_directory(path, ec)) return named;
    if (!fs::exists(path, ec)) {
        error = "the game folder '" + named + "' does not exist";
        return std::nullopt;
    }
    const fs::path absolute = fs::absolute(path, ec).lexically_normal();
    const fs::path obj = absolute.parent_path();
    if (fs::is_regular_file(absolute, ec) && sameIgnoringCase(absolute.filename().string(), "autoexec.o") &&
        sameIgnoringCase(obj.filename().string(), "obj"))
        return obj.parent_path().string();
    error = "'" + named + "' is neither a game folder nor the obj/autoexec.o of one";
    return std::nullopt;
}

std::vector<std::string> demoFolderCandidates(const std::string& exeFolder) {
    std::vector<std::string> out;
    out.push_back((fs::path(exeFolder) / ZELK_DEMO_FROM_BIN).lexically_normal().string());
    for (const char* configured : {ZELK_DEMO_BUILD_DIR, ZELK_DEMO_INSTALL_DIR})
        if (*configured && std::find(out.begin(), out.end(), configured) == out.end()) out.push_back(configured);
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
        auto folder = gameFolderOf(*named, error);
        if (!folder) return std::nullopt;
        return StartFolder{*folder, *folder == *named ? "named on the command line"
                                                      : "named on the command line by its obj/autoexec.o"};
    }
    if (hasAutoexec(exeFolder)) return StartFolder{exeFolder, "the executable's folder holds obj/autoexec.o"};
    if (auto demo = findDemoFolder(exeFolder)) return StartFolder{*demo, "no game folder named: the demo game"};
    return StartFolder{exeFolder, "no game folder named and no demo game found: the executable's folder"};
}

} // namespace zelk::app
