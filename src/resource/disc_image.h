#pragma once
#include "resource/data_file.h"
#include "resource/disc_sectors.h"
#include "resource/iso_filesystem.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::resource {

// A found file or folder of a disc: its path as recorded on the disc ('/' between the
// names) and its record.
struct DiscFileEntry {
    std::string path;
    IsoEntry entry;
};

// A disc image or drive with its file system: the data files of the disc are found by
// the names scripts give (cp932, backslashes, any case; Joliet names through their
// UTF-8 form, exactly as on a host folder) and read from the sectors.  Its audio is
// read from the same sectors (sectors()).
//
// Resolving names is for the main thread; the sectors and the files it opens may be
// read from any thread.
class DiscImage {
  public:
    // Opens the image or drive at `path` (see openDiscSectors).  An image without a
    // readable file system still opens, for its audio; its data files are then not found.
    static std::shared_ptr<DiscImage> open(const std::string& path, std::string& error);
    DiscImage(std::string path, std::shared_ptr<DiscSectors> sectors);

    const std::string& path() const { return path_; }
    const std::shared_ptr<DiscSectors>& sectors() const { return sectors_; }
    bool hasFileSystem() const { return fs_.has_value(); }

    // The entry that `name` means under the folder `folder` (a path as recorded, ""
    // for the root).  ".." in `name` never leaves `folder`.
    std::optional<DiscFileEntry> resolve(std::string_view folder, std::string_view name);

    // The file at the recorded `path` open for reading: the invalid handle for folders,
    // missing names and files whose sectors lie outside the disc.
    DataFile openFile(std::string_view path);
    // The stamp of the file or folder at the recorded `path`.
    std::optional<FileStamp> stamp(std::string_view path);

  private:
    struct Listing {
        std::vector<IsoEntry> entries;
        std::vector<std::string> names; // the entries' names, same order
    };
    const Listing& listing(const IsoEntry& folder);
    bool insideDisc(const IsoEntry& entry) const;

    std::string path_;
    std::shared_ptr<DiscSectors> sectors_;
    std::optional<IsoFileSystem> fs_;
    std::map<uint32_t, Listing> listings_; // by the folder's first sector
};

// The block device mounted at the mount point that holds `path`, read from the text of
// /proc/self/mountinfo: the longest mount point that is `path` or one of its parents.
// Empty when that mount's source is not a device under /dev holding a disc's file
// system (iso9660 or udf).
std::string mountedDevice(const std::string& path, std::string_view mountinfo);

} // namespace zelk::resource
