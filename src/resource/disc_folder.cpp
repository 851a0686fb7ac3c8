#include "resource/data_files.h"

#include <algorithm>
#include <system_error>

namespace zelk::resource {
namespace {

// The folders `depth` levels below `folder` (the folder itself for depth 0), each level
// in byte order so that the search is the same on every run.
void collectMountPoints(const std::filesystem::path& folder, int depth,
                        std::vector<std::filesystem::path>& out) {
    if (depth <= 0) {
        out.push_back(folder);
        return;
    }
    std::error_code ec;
    std::vector<std::filesystem::path> children;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) children.push_back(it->path());
    }
    std::sort(children.begin(), children.end());
    for (const auto& child : children)
        collectMountPoints(child, depth - 1, out);
}

} // namespace

std::vector<DiscSearchRoot> defaultDiscSearchRoots() {
    return {{"/media", 2}, {"/run/media", 2}, {"/mnt", 1}};
}

void DataFiles::addDiscFolderOption(std::filesystem::path discRoot) {
    discRoots_.insert(discRoots_.begin(), DiscSearchRoot{std::move(discRoot), 0});
}

int DataFiles::findDiscFolder() {
    discDataFolder_.clear();
    for (const DiscSearchRoot& root : discRoots_) {
        std::vector<std::filesystem::path> mountPoints;
        collectMountPoints(root.folder, root.depth, mountPoints);
        for (const auto& mountPoint : mountPoints) {
            // The game folder in whatever case the disc's file system shows it, and the
            // marker inside it (a marker name cannot reach outside the folder).
            auto gameFolder = resolveIn(mountPoint, kDiscGameFolder);
            if (!gameFolder) continue;
            auto marker = resolveIn(*gameFolder, discMarker_);
            if (!marker || !DataFile::open(*marker)) continue;
            discDataFolder_ = gameFolder->native();
            if (discDataFolder_.back() != '/') discDataFolder_ += '/';
            return 1;
        }
    }
    return 0;
}

} // namespace zelk::resource
