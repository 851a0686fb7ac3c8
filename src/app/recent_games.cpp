#include "app/recent_games.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace zelk::app {

namespace fs = std::filesystem;

fs::path RecentGames::defaultFile() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // The base directory specification ignores relative values.
    if (state && state[0] == '/') return fs::path(state) / "zelk" / "recent";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return fs::path(home) / ".local" / "state" / "zelk" / "recent";
    return {};
}

std::vector<std::string> RecentGames::load() const {
    std::vector<std::string> out;
    if (file_.empty()) return out;
    std::ifstream in(file_, std::ios::binary);
    std::string line;
    while (out.size() < kMaxEntries && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] != '/' || line.find('\0') != std::string::npos) continue;
        if (std::find(out.begin(), out.end(), line) == out.end()) out.push_back(line);
    }
    return out;
}

bool RecentGames::remember(const std::string& folder, std::string& error) const {
    if (file_.empty()) {
        error = "neither XDG_STATE_HOME nor HOME is set";
        return false;
    }
    // A line per folder: a folder whose name holds a line feed cannot be listed.
    if (folder.empty() || folder[0] != '/' || folder.find_first_of(std::string("\n\r\0", 3)) != std::string::npos) {
        error = "'" + folder + "' cannot be listed";
        return false;
    }
    std::vector<std::string> folders = load();
    folders.erase(std::remove(folders.begin(), folders.end(), folder), folders.end());
    folders.insert(folders.begin(), folder);
    if (folders.size() > kMaxEntries) folders.resize(kMaxEntries);

    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    if (ec) {
        error = "cannot create " + file_.parent_path().string() + ": " + ec.message();
        return false;
    }
    const fs::path temporary = file_.string() + "." + std::to_string(::getpid()) + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const std::string& f : folders) out << f << '\n';
        out.flush();
        if (!out) {
            error = "cannot write " + temporary.string();
            out.close();
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, file_, ec);
    if (ec) {
        error = "cannot replace " + file_.string() + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace zelk::app
