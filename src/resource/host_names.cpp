/*
 * Finds which host file or folder a script's cp932 data-file name refers to, and matches single
 * name components against sorted listings of names that are not host folders. resolve() cleans the
 * name lexically, then walks it one component at a time, and each component is looked up by
 * findComponent(). findComponent() tries the raw bytes, then the UTF-8 spelling, and only then a
 * case-folded scan of listing(). Listings are cached per folder and re-read when the folder's time
 * stamp or inode changes. A choice among several case variants is logged once per resolver through
 * reportedChoices_.
 */
#include "resource/host_names.h"

#include "platform/text_codec.h"
#include "resource/cp932_names.h"
#include "resource/data_file.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace zelk::resource {
namespace {

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

// True when the bytes form valid UTF-8 (so a name on disk is UTF-8 rather than cp932).
bool isValidUtf8(std::string_view s) {
    // Each lead byte fixes the sequence length, for example 0xE3 >> 4 == 0xE gives 3, and the
    // following bytes must all have the form 10xxxxxx. Any other lead byte, or a sequence that
    // runs past the end, rejects the whole string.
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<uint8_t>(s[i]);
        size_t n = c < 0x80           ? 1
                   : (c >> 5) == 0x6  ? 2
                   : (c >> 4) == 0xE  ? 3
                   : (c >> 3) == 0x1E ? 4
                                      : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// The UTF-8 spelling of a cp932 component, or nullopt when it is the same bytes (plain
// ASCII) or is not valid cp932 (the conversion would only guess).
std::optional<std::string> utf8Spelling(std::string_view raw) {
    if (isAscii(raw)) return std::nullopt;
    std::string utf8 = platform::cp932ToUtf8(raw);
    // A replacement character in the output means some bytes did not convert. Output equal to the
    // input gains nothing as a second spelling.
    if (utf8.find("\xEF\xBF\xBD") != std::string::npos || utf8 == raw) return std::nullopt;
    return utf8;
}

bool pathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string joinPath(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

} // namespace

std::string hostNameForLog(std::string_view hostName) {
    // Pure ASCII is the same in both encodings, and bytes that are not valid UTF-8 are taken to be
    // cp932 already.
    if (isAscii(hostName) || !isValidUtf8(hostName)) return std::string(hostName);
    return platform::utf8ToCp932(hostName);
}

std::string spellingForNewName(std::string_view cp932Component) {
    auto utf8 = utf8Spelling(cp932Component);
    return utf8 ? *utf8 : std::string(cp932Component);
}

std::optional<size_t> matchNameComponent(const std::vector<std::string>& sortedNames,
                                         std::string_view raw) {
    // Exact lookups use a binary search, which depends on `sortedNames` being sorted by bytes.
    auto at = [&](std::string_view exact) -> std::optional<size_t> {
        auto it = std::lower_bound(sortedNames.begin(), sortedNames.end(), exact);
        if (it != sortedNames.end() && *it == exact) return static_cast<size_t>(it - sortedNames.begin());
        return std::nullopt;
    };
    if (auto i = at(raw)) return i;
    auto utf8 = utf8Spelling(raw);
    if (utf8) {
        if (auto i = at(*utf8)) return i;
    }
    const std::string rawFolded = foldCp932Case(raw);
    const std::string utf8Folded = utf8 ? foldAsciiCase(*utf8) : std::string();
    // The folded scan is linear because folding can change the sort order. Since the list is
    // sorted, the first hit is the lowest of several case variants.
    for (size_t i = 0; i < sortedNames.size(); ++i) {
        const std::string& entry = sortedNames[i];
        if (foldCp932Case(entry) == rawFolded || (utf8 && foldAsciiCase(entry) == utf8Folded)) return i;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> HostNameResolver::resolve(const std::filesystem::path& root,
                                                               std::string_view name,
                                                               const LogFunction& log) {
    // An empty or absolute name is refused before any disk access.
    name = untilNul(name);
    if (name.empty() || isAbsoluteName(name)) return std::nullopt;

    // Lexical clean-up first: "." stays put, ".." steps back, and a ".." with nothing
    // left to step back from would leave the root.
    std::vector<std::string_view> parts;
    for (std::string_view part : splitPathComponents(name)) {
        if (part == ".") continue;
        if (part == "..") {
            // For example "a/../../b": "a" is pushed, the first ".." pops it, and the second ".."
            // finds nothing left to step back from.
            if (parts.empty()) return std::nullopt;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }

    // An empty root means the current directory.
    std::string path = root.empty() ? std::string(".") : root.native();
    if (parts.empty()) {
        if (!pathExists(path)) return std::nullopt;
        return std::filesystem::path(path);
    }
    for (std::string_view part : parts) {
        // Each component is looked for inside the path built so far from on-disk spellings, so a
        // case or encoding mismatch in an outer folder does not stop the lookup.
        auto found = findComponent(path, part, log);
        if (!found) return std::nullopt;
        path = joinPath(path, *found);
    }
    return std::filesystem::path(std::move(path));
}

std::optional<std::string> HostNameResolver::findComponent(const std::string& folder,
                                                           std::string_view raw,
                                                           const LogFunction& log) {
    // A direct stat() hit needs no listing, so exact and UTF-8 spellings cost no directory read.
    if (pathExists(joinPath(folder, raw))) return std::string(raw);
    auto utf8 = utf8Spelling(raw);
    if (utf8 && pathExists(joinPath(folder, *utf8))) return *utf8;

    const Listing* entries = listing(folder);
    if (!entries) return std::nullopt;
    const std::string rawFolded = foldCp932Case(raw);
    const std::string utf8Folded = utf8 ? foldAsciiCase(*utf8) : std::string();
    std::vector<const std::string*> matches;
    for (const std::string& entry : entries->names) {
        if (foldCp932Case(entry) == rawFolded || (utf8 && foldAsciiCase(entry) == utf8Folded))
            matches.push_back(&entry);
    }
    if (matches.empty()) return std::nullopt;

    // The listing is sorted, so the first match is the lowest in byte order.
    const std::string& chosen = *matches.front();
    // The key is the folder plus the folded name, so each ambiguity is reported only once,
    // whatever spelling the script uses.
    if (matches.size() > 1 && log) {
        std::string key = joinPath(folder, rawFolded);
        if (reportedChoices_.insert(key).second) {
            std::string text =
                platform::utf8ToCp932("「") + hostNameForLog(joinPath(folder, std::string(raw))) +
                platform::utf8ToCp932("」に当たる名前が") + std::to_string(matches.size()) +
                platform::utf8ToCp932("個あります。「") + hostNameForLog(chosen) +
                platform::utf8ToCp932("」を使います");
            log(platform::utf8ToCp932("ファイル名の照合"), text);
        }
    }
    return chosen;
}

const HostNameResolver::Listing* HostNameResolver::listing(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    // Combines seconds and nanoseconds into one value, in the same units as listedAt and
    // kSettledNanoseconds.
    const int64_t modified = st.st_mtim.tv_sec * kNanosecondsPerSecond + st.st_mtim.tv_nsec;
    auto it = listings_.find(folder);
    // A listing read while the folder's time stamp was still fresh may have missed a
    // change made within the same clock tick (the file system's clock is coarse), so it
    // is trusted only when it was read well after the folder's last change.
    if (it != listings_.end() && it->second.modified == modified &&
        it->second.inode == static_cast<uint64_t>(st.st_ino) &&
        it->second.listedAt - modified >= kSettledNanoseconds)
        return &it->second;

    Listing fresh;
    fresh.modified = modified;
    fresh.inode = static_cast<uint64_t>(st.st_ino);
    fresh.listedAt = wallClockNanoseconds();
    DIR* dir = ::opendir(folder.c_str());
    // A folder that stat() accepts but that cannot be opened gives no listing, and no cache entry
    // is created for it.
    if (!dir) return nullptr;
    while (const dirent* e = ::readdir(dir)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        fresh.names.emplace_back(n);
    }
    ::closedir(dir);
    // The sort puts the names in byte order, which findComponent relies on when it takes the first
    // match.
    std::sort(fresh.names.begin(), fresh.names.end());
    auto& slot = listings_[folder];
    slot = std::move(fresh);
    return &slot;
}

} // namespace zelk::resource
