/*
 * Keeps the list of recently played game folders in a small text file. parse turns the file's text
 * into at most kMaxEntries distinct absolute paths. load reads a bounded prefix of the file and
 * parses it, and remember puts a folder first and writes the whole list back. The file path is
 * fixed at construction; an empty path, which defaultFile gives when no usable environment
 * variable exists, makes load return nothing and remember fail. Writes go to a temporary file per
 * process that is then renamed over the list.
 */
#include "app/recent_games.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace zelk::app {

namespace fs = std::filesystem;

fs::path RecentGames::defaultFile() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // XDG folders must be absolute: a relative value is ignored.
    if (state && state[0] == '/') return fs::path(state) / "zelk" / "recent";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return fs::path(home) / ".local" / "state" / "zelk" / "recent";
    // Neither variable names an absolute folder: the empty path tells load and remember that there
    // is no list.
    return {};
}

std::vector<std::string> RecentGames::parse(std::string_view text) {
    std::vector<std::string> out;
    // Stops once kMaxEntries folders are kept; the rest of the text is not looked at.
    while (!text.empty() && out.size() < kMaxEntries) {
        // On a last line without a line feed, find gives npos, and min turns that into the text's
        // end.
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // On that last line end + 1 would pass the text's size; min keeps the removal within the
        // text.
        text.remove_prefix(std::min(end + 1, text.size()));
        // Lines that end in CR LF still match the paths written with a bare line feed.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Empty lines, relative paths and lines holding a NUL byte are skipped and do not count
        // toward kMaxEntries.
        if (line.empty() || line[0] != '/' || line.find('\0') != std::string_view::npos) continue;
        // The first occurrence, the newest one, wins; later repeats are dropped.
        if (std::find(out.begin(), out.end(), line) == out.end()) out.emplace_back(line);
    }
    return out;
}

std::vector<std::string> RecentGames::load() const {
    if (file_.empty()) return {};
    // Ten paths fit in far less; a larger file is read only as far as this.
    constexpr size_t kMaxRead = 64 * 1024;
    std::ifstream in(file_, std::ios::binary);
    std::string text(kMaxRead, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A missing or unreadable file reads nothing: gcount is 0, the text is empty, and parse
    // returns no folders.
    text.resize(static_cast<size_t>(in.gcount()));
    return parse(text);
}

bool RecentGames::remember(const std::string& folder, std::string& error) const {
    if (file_.empty()) {
        error = "neither XDG_STATE_HOME nor HOME is set";
        return false;
    }
    // A line per folder: a folder whose name holds a line feed cannot be listed.
    if (folder.empty() || folder[0] != '/' ||
        folder.find_first_of(std::string("\n\r\0", 3)) != std::string::npos) {
        error = "'" + folder + "' cannot be listed";
        return false;
    }
    std::vector<std::string> folders = load();
    folders.erase(std::remove(folders.begin(), folders.end(), folder), folders.end());
    folders.insert(folders.begin(), folder);
    // Example: with 10 entries and a new folder, the insert makes 11 and the oldest is cut off.
    // With the folder already listed, remove and insert move it to the front and keep 10.
    if (folders.size() > kMaxEntries) folders.resize(kMaxEntries);

    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    if (ec) {
        error = "cannot create " + file_.parent_path().string() + ": " + ec.message();
        return false;
    }
    // The process id keeps two runs writing at the same time from sharing one temporary file.
    const fs::path temporary = file_.string() + "." + std::to_string(::getpid()) + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const std::string& f : folders)
            out << f << '\n';
        // Flushing before the check lets a failed write of buffered lines show in the stream's
        // state.
        out.flush();
        if (!out) {
            error = "cannot write " + temporary.string();
            out.close();
            fs::remove(temporary, ec);
            return false;
        }
    }
    // The old list is replaced in one step, so a reader sees either the old list or the new one.
    fs::rename(temporary, file_, ec);
    if (ec) {
        error = "cannot replace " + file_.string() + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace zelk::app
