#include "files/script_paths.h"

#include "resource/cp932_names.h"
#include "resource/host_names.h"

#include <sys/stat.h>
#include <vector>

namespace zelk::files {
namespace {

namespace fs = std::filesystem;

// The name's components after lexical clean-up; nullopt when it is refused.
std::optional<std::vector<std::string_view>> cleanComponents(std::string_view name) {
    name = resource::untilNul(name);
    if (resource::isAbsoluteName(name)) return std::nullopt;
    std::vector<std::string_view> parts;
    for (std::string_view part : resource::splitPathComponents(name)) {
        if (part == ".") continue;
        if (part == "..") {
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    if (parts.empty()) return std::nullopt;
    return parts;
}

bool isFolder(const fs::path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isSymbolicLink(const fs::path& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

std::optional<fs::path> pathForReading(resource::DataFiles& files, const fs::path& folder,
                                       std::string_view name) {
    return files.resolveIn(folder, name);
}

std::optional<fs::path> pathForWriting(resource::DataFiles& files, const fs::path& folder,
                                       std::string_view name, bool createFolders) {
    auto parts = cleanComponents(name);
    if (!parts) return std::nullopt;
    std::error_code ec;
    if (createFolders) fs::create_directories(folder, ec);

    fs::path current = folder;
    for (size_t i = 0; i < parts->size(); ++i) {
        const std::string_view part = (*parts)[i];
        const bool last = i + 1 == parts->size();
        if (auto found = files.resolveIn(current, part)) {
            // A folder inside the game that is a symbolic link may lead anywhere: nothing
            // is written through it.  (A link as the last component is replaced by the
            // write, never followed.)
            if (!last && isSymbolicLink(*found)) return std::nullopt;
            current = *found;
            continue;
        }
        current /= resource::spellingForNewName(part);
        // A folder of the name that is missing; creating it may fail (a file of that
        // name, no permission), and then so does the write that follows.
        if (!last && createFolders && !isFolder(current)) ::mkdir(current.c_str(), 0777);
    }
    return current;
}

std::string displayPath(const fs::path& folder, std::string_view name) {
    return resource::hostNameForLog(folder.native()) + "/" + std::string(resource::untilNul(name));
}

} // namespace zelk::files
