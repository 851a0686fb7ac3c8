#pragma once
#include "resource/disc_sectors.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace zelk::resource {

// One file or folder of an ISO 9660 file system.
struct IsoEntry {
    std::string name; // UTF-8 from Joliet names; the recorded bytes otherwise
    bool folder = false;
    uint32_t extent = 0; // first sector
    uint32_t size = 0;   // bytes
    int64_t modified = 0; // seconds since the epoch (UTC)
};

// The directory tree of a disc's ISO 9660 file system, read from its sectors.  The
// Joliet tree (the names Windows shows, converted from UCS-2 to UTF-8) is used when the
// disc has one; otherwise the primary tree, whose names are taken as recorded (cp932
// bytes on Japanese discs) without their ";1" version and a dot that ends them.
// Record layouts come from libiso9660's declarations.
class IsoFileSystem {
  public:
    // Reads the volume descriptors; nullopt when there is no ISO 9660 volume.
    static std::optional<IsoFileSystem> read(DiscSectors& disc);

    const IsoEntry& root() const { return root_; }
    bool joliet() const { return joliet_; }

    // The entries of `folder` (without "." and ".."), sorted by name bytes.  A folder
    // whose records are damaged yields the entries read before the damage.  Folders
    // larger than kMaxFolderBytes are read only that far.
    static constexpr uint32_t kMaxFolderBytes = 1u << 20;
    std::vector<IsoEntry> list(DiscSectors& disc, const IsoEntry& folder) const;

    // Parses the directory records of one folder's bytes (what list() reads).
    static std::vector<IsoEntry> parseFolder(const uint8_t* bytes, size_t size, bool joliet);

  private:
    IsoEntry root_;
    bool joliet_ = false;
};

} // namespace zelk::resource
