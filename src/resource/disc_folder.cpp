#include "resource/data_files.h"

#include "platform/text_codec.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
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
    std::error_code ec;
    const bool folder = std::filesystem::is_directory(discRoot, ec);
    // An image's path is kept absolute: it starts the paths of the files inside it.
    if (!folder) {
        auto absolute = std::filesystem::absolute(discRoot, ec);
        if (!ec) discRoot = absolute.lexically_normal();
    }
    discRoots_.insert(discRoots_.begin(), DiscSearchRoot{std::move(discRoot), 0, !folder});
}

bool DataFiles::findOnImage(const std::filesystem::path& imagePath) {
    // The image is opened once and kept while its file stays the same.
    auto stamp = statFile(imagePath);
    if (!stamp) return false;
    // A file that cannot be read is logged once (until it changes).
    if (openedImagePath_ != imagePath.native() || openedImageStamp_ != stamp) {
        std::string error;
        openedImage_ = DiscImage::open(imagePath.native(), error);
        openedImagePath_ = imagePath.native();
        openedImageStamp_ = stamp;
        if (!openedImage_ && log_)
            log_(platform::utf8ToCp932("ディスクイメージ"), hostNameForLog(imagePath.native()) + ": " + error);
    }
    if (!openedImage_) return false;
    auto gameFolder = openedImage_->resolve("", kDiscGameFolder);
    if (!gameFolder || !gameFolder->entry.folder) return false;
    auto marker = openedImage_->resolve(gameFolder->path, discMarker_);
    if (!marker || !openedImage_->openFile(marker->path)) return false;
    discImage_ = openedImage_;
    discImagePrefix_ = imagePath.native() + "/";
    discDataFolder_ = discImagePrefix_ + gameFolder->path + "/";
    return true;
}

std::shared_ptr<DiscSectors> DataFiles::discAudio() {
    if (discImage_) return discImage_->sectors();
    if (discDevice_.empty()) return nullptr;
    if (!driveAudio_) {
        std::string error;
        driveAudio_ = openCdioDisc(discDevice_, error);
        if (!driveAudio_) {
            // Not a drive libcdio can play (a mounted image file, a USB stick): the disc
            // is only a folder.
            discDevice_.clear();
            return nullptr;
        }
    }
    return driveAudio_;
}

std::filesystem::path DataFiles::discTrackFolder() const {
    if (discDataFolder_.empty()) return {};
    if (discImage_) return std::filesystem::path(discImage_->path()).parent_path();
    // The disc's root holds the game folder hoza_mel/.
    return std::filesystem::path(discDataFolder_).parent_path().parent_path();
}

int DataFiles::findDiscFolder() {
    discDataFolder_.clear();
    discImage_.reset();
    discImagePrefix_.clear();
    const std::string device = discDevice_;
    discDevice_.clear();
    for (const DiscSearchRoot& root : discRoots_) {
        if (root.image) {
            if (findOnImage(root.folder)) return 1;
            continue;
        }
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
            // A disc mounted from a drive plays its CD audio from that drive.
            std::ifstream mounts("/proc/self/mountinfo");
            const std::string table((std::istreambuf_iterator<char>(mounts)),
                                    std::istreambuf_iterator<char>());
            std::error_code ec;
            const auto canonical = std::filesystem::weakly_canonical(*gameFolder, ec);
            discDevice_ = mountedDevice(ec ? gameFolder->native() : canonical.native(), table);
            struct stat st;
            if (!discDevice_.empty() && (::stat(discDevice_.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)))
                discDevice_.clear();
            if (discDevice_ != device) driveAudio_.reset();
            return 1;
        }
    }
    return 0;
}

} // namespace zelk::resource
