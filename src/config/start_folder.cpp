/*
 * Derives the base folder by cutting the executable's path at its last '/', and refuses a path
 * that starts with a backslash.
 */
#include "config/start_folder.h"

namespace zelk::config {

std::optional<std::string> checkStartFolder(std::string_view executablePath) {
    if (!executablePath.empty() && executablePath.front() == '\\') return std::nullopt;
    const size_t cut = executablePath.rfind('/');
    // A path without '/' yields an empty folder, not nullopt. "/game" yields "/".
    if (cut == std::string_view::npos) return std::string();
    // The root folder keeps its separator.
    return std::string(executablePath.substr(0, cut == 0 ? 1 : cut));
}

} // namespace zelk::config
