#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::app {

// The game folders played lately, newest first: one absolute path per line in
// $XDG_STATE_HOME/zelk/recent (~/.local/state/zelk/recent by default).  The folder
// chooser offers them first.
class RecentGames {
  public:
    static constexpr size_t kMaxEntries = 10;

    explicit RecentGames(std::filesystem::path file) : file_(std::move(file)) {}
    // The list of this user; an empty path when neither XDG_STATE_HOME nor HOME says
    // where the user's state lives.
    static std::filesystem::path defaultFile();

    const std::filesystem::path& file() const { return file_; }
    // The folders, newest first; lines that are not absolute paths and repeats are
    // skipped, and at most kMaxEntries are kept.  Empty when there is no list.
    std::vector<std::string> load() const;
    // The same from the list's text.
    static std::vector<std::string> parse(std::string_view text);
    // Puts the folder first (dropping an older entry of it and the oldest beyond
    // kMaxEntries) and writes the list anew: a temporary file renamed over the old
    // one, so a reader never sees half a list.  False with `error` on failure.
    bool remember(const std::string& folder, std::string& error) const;

  private:
    std::filesystem::path file_;
};

} // namespace zelk::app
