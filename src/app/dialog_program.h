#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::app {

// The executable file `program` found in the folders of PATH, if any.
std::optional<std::string> findInPath(std::string_view program);

// What a dialog program (zenity, kdialog) answered.
struct DialogAnswer {
    bool started = false; // false: it could not be run (`output` says why)
    int exitStatus = -1;  // its exit status; -1 when a signal ended it
    std::string output;   // its standard output (at most 64 KiB)
};

// Runs the program at `path` with the arguments, directly (no shell: nothing in them
// is interpreted), with standard input from /dev/null and standard output captured;
// its standard error is dropped unless `keepErrors` (GTK and Qt warnings would
// otherwise reach the player's log).  Waits for it to end.
DialogAnswer runDialogProgram(const std::string& path, const std::vector<std::string>& args,
                              bool keepErrors);

} // namespace zelk::app
