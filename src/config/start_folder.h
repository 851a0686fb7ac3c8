#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zelk::config {

// The start folder check: the folder of the executable's full path becomes the base
// folder.  A path that begins with a backslash (a network share name as Windows writes
// it) is refused: nullopt.  On Linux the executable's path comes from the system and
// never has that form; shares mounted into the tree look like any other folder.
//
// The path is the host's (UTF-8 with '/' separators): it is cut at its last '/'.  A
// '/' is never the second byte of a double-byte cp932 character, so cp932 names cut at
// the same place.
std::optional<std::string> checkStartFolder(std::string_view executablePath);

} // namespace zelk::config
