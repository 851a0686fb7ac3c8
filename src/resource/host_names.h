#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zelk::resource {

// Receives one error-log entry: heading and text, both cp932.
using LogFunction = std::function<void(std::string_view heading, std::string_view text)>;

// Finds the file on disk that a script's data file name means.
//
// Games were made on a case-insensitive file system and name their files as cp932
// bytes with backslashes; a game copied to Linux keeps whatever spelling its files had,
// and its non-ASCII names are either the raw cp932 bytes or their UTF-8 form, depending
// on how it was unpacked.  Each component of the name is therefore looked for:
//   1. as written (raw cp932 bytes),
//   2. as its UTF-8 conversion,
//   3. by a case-insensitive match against the folder's entries: raw names compare
//      with the ASCII letters of single-byte characters folded (trail bytes are left
//      alone), UTF-8 names with their ASCII letters folded.
// When step 3 finds several entries that differ only by case, the lowest in byte order
// wins, and that choice is logged once per resolver.
//
// Names are resolved in the safe form: an absolute name, or one whose ".." components
// would climb above the root, is not found.  Folder listings are kept per resolver and
// read again whenever the folder's modification time changes (or is too recent to
// tell).
class HostNameResolver {
  public:
    // The host path of `name` under `root`, or nullopt when no entry on disk matches.
    // The final component may be a file or a folder.
    std::optional<std::filesystem::path> resolve(const std::filesystem::path& root,
                                                 std::string_view name, const LogFunction& log);

    // Forgets the cached folder listings.
    void clearCache() { listings_.clear(); }

  private:
    struct Listing {
        int64_t modified = 0; // folder modification time, ns since the epoch
        int64_t listedAt = 0; // wall-clock time of the listing, ns since the epoch
        uint64_t inode = 0;
        std::vector<std::string> names; // sorted by bytes
    };

    std::optional<std::string> findComponent(const std::string& folder, std::string_view raw,
                                             const LogFunction& log);
    const Listing* listing(const std::string& folder);

    std::unordered_map<std::string, Listing> listings_;
    std::set<std::string> reportedChoices_;
};

// The entry of a folder listing (sorted by bytes) that one cp932 name component
// means, by the resolver's rules: written as is, as UTF-8, then in any case (the lowest
// in byte order of several).  For listings that are not host folders (a disc image).
std::optional<size_t> matchNameComponent(const std::vector<std::string>& sortedNames,
                                         std::string_view raw);

// A host file name as cp932 for the error log: UTF-8 names are converted, anything else
// is taken as the cp932 bytes it already is.
std::string hostNameForLog(std::string_view hostName);

// The name on disk for a new file or folder named by one cp932 component of a script's
// name: its UTF-8 form, or the bytes as they are when they are plain ASCII or not valid
// cp932 (a conversion would only guess).
std::string spellingForNewName(std::string_view cp932Component);

} // namespace zelk::resource
