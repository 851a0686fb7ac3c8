/*
 * Routes data-file names either to the host name resolver or to the disc image's file system,
 * choosing by whether a path starts with the image's prefix. Each lookup tries the base folder
 * first and falls back to the disc data folder only when findDiscFolder has set one. Opening,
 * existence checks and resolving all go through resolveIn, so a name is found the same way by
 * each. Paths inside an image are built as the image path, '/', and the recorded path; pathOnImage
 * strips that prefix off again.
 */
#include "resource/data_files.h"

#include "platform/text_codec.h"
#include "resource/archive_cache.h"

#include <sys/stat.h>

namespace zelk::resource {

DataFiles::DataFiles() : discRoots_(defaultDiscSearchRoots()) {}
DataFiles::~DataFiles() = default;

void DataFiles::setArchiveCacheEnabled(bool enabled) {
    cacheArchives_ = enabled;
    // Turning the cache off drops every kept archive, so later lookups read each index and name
    // table again.
    if (!enabled) archives_.clear();
}

DataFile DataFiles::openDataFile(std::string_view name) {
    if (DataFile file = openFileIn(baseFolder_, name)) return file;
    // The disc folder stays empty until findDiscFolder succeeds, so before that a name missing
    // from the base folder gives the invalid handle.
    if (!discDataFolder_.empty()) return openFileIn(discDataFolder_, name);
    return DataFile();
}

bool DataFiles::dataFileExists(std::string_view name) {
    return resolveDataFile(name).has_value();
}

std::optional<std::filesystem::path> DataFiles::resolveDataFile(std::string_view name) {
    if (auto path = resolveIn(baseFolder_, name)) return path;
    if (!discDataFolder_.empty()) return resolveIn(discDataFolder_, name);
    return std::nullopt;
}

DataFile DataFiles::openFileIn(const std::filesystem::path& folder, std::string_view name) {
    auto path = resolveIn(folder, name);
    return path ? openPath(*path) : DataFile();
}

bool DataFiles::fileExistsIn(const std::filesystem::path& folder, std::string_view name) {
    return resolveIn(folder, name).has_value();
}

std::optional<std::filesystem::path> DataFiles::resolveIn(const std::filesystem::path& folder,
                                                          std::string_view name) {
    // A folder under the image prefix is looked up in the image's file system. The recorded path
    // that is found gets the prefix back, as "/games/hoza.cue/" + "HOZA_MEL/BG/TITLE.BMP", so that
    // openResolved and statPath can route it to the image again.
    if (auto onImage = pathOnImage(folder)) {
        auto found = discImage_->resolve(*onImage, name);
        if (!found) return std::nullopt;
        return std::filesystem::path(discImagePrefix_ + found->path);
    }
    return resolver_.resolve(folder, name, log_);
}

std::optional<std::string_view> DataFiles::pathOnImage(const std::filesystem::path& path) const {
    if (!discImage_) return std::nullopt;
    const std::string& p = path.native();
    // This is a plain byte-prefix test. Because the prefix ends with '/', "/games/hoza.cue2/x"
    // does not match "/games/hoza.cue/".
    if (p.compare(0, discImagePrefix_.size(), discImagePrefix_) != 0) return std::nullopt;
    std::string_view rest(p);
    rest.remove_prefix(discImagePrefix_.size());
    return rest;
}

DataFile DataFiles::openResolved(const std::filesystem::path& path) {
    if (auto onImage = pathOnImage(path)) return discImage_->openFile(*onImage);
    return DataFile::open(path);
}

std::optional<FileStamp> DataFiles::statPath(const std::filesystem::path& path) {
    if (auto onImage = pathOnImage(path)) return discImage_->stamp(*onImage);
    return statFile(path);
}

DataFile DataFiles::openHostFile(const std::filesystem::path& path) {
    return DataFile::open(path);
}

bool DataFiles::hostFileExists(const std::filesystem::path& path) {
    struct stat st;
    // Anything stat can reach counts, folders included, and symbolic links are followed.
    return ::stat(path.c_str(), &st) == 0;
}

void DataFiles::logFileError(int count) {
    if (!log_) return;
    // The heading and the text are built in cp932, because lastPath_ already holds cp932 bytes and
    // the log receives cp932.
    log_(platform::utf8ToCp932("ファイル操作中にエラーが発生しました"),
         platform::utf8ToCp932("ファイル「") + lastPath_ +
             platform::utf8ToCp932("」、エラーカウント") + std::to_string(count));
}

} // namespace zelk::resource
