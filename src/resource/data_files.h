#pragma once
#include "resource/archive_format.h"
#include "resource/data_file.h"
#include "resource/disc_image.h"
#include "resource/host_names.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelk::resource {

// A place where findDiscFolder looks for mounted discs: `folder` itself when `depth` is
// 0, its sub-folders when 1 (as /mnt/*), their sub-folders when 2 (as /media/*/*).
// With `image` set, `folder` is a disc image or a drive's device instead, searched
// through its own file system.
struct DiscSearchRoot {
    std::filesystem::path folder;
    int depth = 0;
    bool image = false;
};

// The search roots of a desktop Linux: /media/*/*, /run/media/*/*, /mnt/*.
std::vector<DiscSearchRoot> defaultDiscSearchRoots();

// The name of the game's folder on its disc.
inline constexpr std::string_view kDiscGameFolder = "hoza_mel";
// The disc marker file name unless the command line names another.
inline constexpr std::string_view kDefaultDiscMarker = "bgm256.atm";

// Finds and reads the data files of a game: loose files under the base folder, loose
// files in the game folder on the disc, and entries of resource archives found in
// either place.  One object per run, owned by the runtime.
//
// Data file names are cp932 byte strings with backslashes, as scripts give them
// ("obj\autoexec.o", "bg\title.bmp"), resolved on disk by HostNameResolver (any case,
// raw cp932 or UTF-8 file names, nothing outside the folder they are looked up in).
// Paths that the runtime builds itself (save folder, install folder) go through the
// host-path functions instead.
//
// Not thread-safe: the main thread alone uses it (sound streaming threads work on the
// bytes already loaded).
class DataFiles {
  public:
    DataFiles();
    ~DataFiles();
    DataFiles(const DataFiles&) = delete;
    DataFiles& operator=(const DataFiles&) = delete;

    // --- Configuration ------------------------------------------------------------

    // The folder that relative data names resolve against (the game's folder; the
    // process's current directory is never changed).  "." by default.
    void setBaseFolder(std::filesystem::path folder) { baseFolder_ = std::move(folder); }
    const std::filesystem::path& baseFolder() const { return baseFolder_; }

    // The file whose presence in "hoza_mel" identifies the game's disc (cp932 name).
    void setDiscMarker(std::string cp932Name) { discMarker_ = std::move(cp932Name); }
    const std::string& discMarker() const { return discMarker_; }

    // Where findDiscFolder looks, in order.  The runtime's --disc option adds its path
    // in front with addDiscFolderOption: a folder is the disc's root (holding
    // hoza_mel); anything else is a disc image or a drive's device.
    void setDiscSearchRoots(std::vector<DiscSearchRoot> roots) { discRoots_ = std::move(roots); }
    const std::vector<DiscSearchRoot>& discSearchRoots() const { return discRoots_; }
    void addDiscFolderOption(std::filesystem::path discRoot);

    // Receives the error-log entries of this layer (cp932 heading and text); the
    // runtime connects it to its error log.
    void setLog(LogFunction log) { log_ = std::move(log); }

    // Keep the index and name table of each archive between lookups while neither
    // file changes (on by default).  Off, every lookup reads both files again.
    void setArchiveCacheEnabled(bool enabled);

    // Asked before a buffer for a data file, an archive table or an entry is allocated,
    // with its size in bytes; false refuses it.  The runtime connects its memory
    // budget here.  Unset, every size up to kMaxDataFileBytes is allowed.
    using MemoryGuard = std::function<bool(uint64_t bytes)>;
    void setMemoryGuard(MemoryGuard guard) { memoryGuard_ = std::move(guard); }

    // --- Lookup ----------------------------------------------------------------------

    // Reads the data file `name` into `out`.  Returns its byte count (0 for an empty
    // file or entry) or -1 when the name is found nowhere or its archive entry cannot
    // be read; `out` then stays empty.  Order: loose file under the base folder, loose
    // file in the disc folder, archive entry (archive under the base folder, else in
    // the disc folder).  A file or entry larger than kMaxDataFileBytes is refused (-1)
    // before anything of it is read.  kRefusedForMemory: a buffer was refused by the
    // memory guard or by the machine (refusal() tells which, and its size).
    int64_t loadResourceFile(std::string_view name, std::vector<uint8_t>& out);
    static constexpr int64_t kRefusedForMemory = -2;
    struct MemoryRefusal {
        uint64_t bytes = 0;
        bool byMachine = false;  // false: refused by the memory guard
    };
    const MemoryRefusal& refusal() const { return refusal_; }

    // 1 when `name` exists as a loose file or folder, or its archive lists the entry
    // (the entry's bytes are not read); else 0.
    int resourceExists(std::string_view name);

    // The loose file `name`, under the base folder or else in the disc folder, open for
    // reading; the invalid handle when neither is a readable file.
    DataFile openDataFile(std::string_view name);

    // True when `name` exists (file or folder) under the base folder or the disc folder.
    bool dataFileExists(std::string_view name);

    // The host path of the loose file or folder `name` (base folder, then disc folder),
    // for players that open files themselves (music, movies).
    std::optional<std::filesystem::path> resolveDataFile(std::string_view name);
    // A path that resolveDataFile or resolveIn returned open for reading: a host file,
    // or a file inside the disc image.
    DataFile openResolved(const std::filesystem::path& path);

    // --- Paths the runtime builds itself ---------------------------------------------

    // A script's file `name` (cp932, backslashes) under a host folder the runtime
    // chose (save folder, install folder), resolved like data names.
    DataFile openFileIn(const std::filesystem::path& folder, std::string_view name);
    bool fileExistsIn(const std::filesystem::path& folder, std::string_view name);
    std::optional<std::filesystem::path> resolveIn(const std::filesystem::path& folder,
                                                   std::string_view name);

    // A host path taken exactly as given (absolute or relative to the process's
    // current directory), without name resolution or the disc folder.
    static DataFile openHostFile(const std::filesystem::path& path);
    static bool hostFileExists(const std::filesystem::path& path);

    // --- Disc --------------------------------------------------------------------------

    // Looks for the folder "hoza_mel" holding the disc marker file in the search
    // roots.  On success sets discDataFolder to it (ending with '/') and returns 1;
    // otherwise returns 0 with discDataFolder empty.  Clears it first either way.
    int findDiscFolder();
    // The game folder on the disc as a host path ending with '/', or empty.  On a disc
    // image it is the image's path followed by the folder as recorded on the disc
    // ("/games/hoza.cue/HOZA_MEL/"): no such path exists on the host, and the lookup
    // reads it from the image.
    const std::string& discDataFolder() const { return discDataFolder_; }

    // The sectors of the found disc for CD audio: the image's, or those of the drive
    // that holds the mounted disc (opened on first use); nullptr for a disc that is only
    // a folder, or when none was found.
    std::shared_ptr<DiscSectors> discAudio();
    // Where CD track files of the found disc are looked for: the root of the mounted
    // disc, or the folder that holds the image; empty when no disc was found.
    std::filesystem::path discTrackFolder() const;
    // The disc image whose file system holds discDataFolder, if it is one.
    const std::shared_ptr<DiscImage>& discImage() const { return discImage_; }

    // --- Errors ----------------------------------------------------------------------

    // Logs "ファイル操作中にエラーが発生しました" with "ファイル「%s」、エラーカウント%d",
    // %s being the archive file path last built.
    void logFileError(int count);
    // The archive file path last built (cp932; the disc folder prefix as on disk).
    const std::string& lastPath() const { return lastPath_; }

    // How often a short index or name table is read before the lookup gives up.
    static constexpr int kIndexReadAttempts = 4;
    static constexpr int kNameTableReadAttempts = 4;

  private:
    struct CachedArchive;
    struct EntryLocation;

    std::optional<EntryLocation> findArchiveEntry(std::string_view name);
    const CachedArchive* cachedArchive(const std::filesystem::path& indexPath,
                                       const std::filesystem::path& folder,
                                       const std::string& base);
    bool readStoredBytes(const EntryLocation& at, std::vector<uint8_t>& stored);
    DataFile openPath(const std::filesystem::path& path) { return openResolved(path); }
    std::optional<FileStamp> statPath(const std::filesystem::path& path);
    // The recorded path on the image for a path under discImagePrefix_, if it is one.
    std::optional<std::string_view> pathOnImage(const std::filesystem::path& path) const;
    bool findOnImage(const std::filesystem::path& imagePath);
    // Asks the memory guard; a refusal is remembered for loadResourceFile.
    bool allowBuffer(uint64_t bytes);
    bool readTable(const DataFile& file, std::optional<FileStamp>& stamp, std::vector<uint8_t>& body);

    std::filesystem::path baseFolder_ = ".";
    std::string discMarker_{kDefaultDiscMarker};
    std::vector<DiscSearchRoot> discRoots_;
    std::string discDataFolder_;
    std::shared_ptr<DiscImage> discImage_; // when discDataFolder_ is on an image
    std::string discImagePrefix_;          // the image's path and '/'
    std::shared_ptr<DiscImage> openedImage_; // kept between searches while unchanged
    std::string openedImagePath_;
    std::optional<FileStamp> openedImageStamp_;
    std::string discDevice_; // the drive under a mounted disc folder
    std::shared_ptr<DiscSectors> driveAudio_;
    LogFunction log_;
    std::string lastPath_;
    HostNameResolver resolver_;
    bool cacheArchives_ = true;
    MemoryGuard memoryGuard_;
    MemoryRefusal refusal_;
    bool refused_ = false;
    std::unordered_map<std::string, std::unique_ptr<CachedArchive>> archives_;
};

} // namespace zelk::resource
