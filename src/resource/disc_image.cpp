/*
 * Gives a disc image's ISO file system the same name lookup as host folders, and exposes its files
 * as ContainedFile readers over the image's shared sector reader. DiscImage caches each folder
 * listing by the folder's first sector, so a directory is read from the disc once. resolve walks a
 * chain of entries down from the root. openFile and stamp resolve from the root and refuse entries
 * whose sectors run past the lead-out. mountedDevice, separately, parses mountinfo text to find
 * the block device under a mounted disc folder.
 */
#include "resource/disc_image.h"

#include "resource/cp932_names.h"
#include "resource/host_names.h"

#include <algorithm>
#include <cstring>

namespace zelk::resource {
namespace {

// A file of the disc: its sectors read through the disc's reader.
class DiscFile final : public ContainedFile {
  public:
    // The stamp is built from the record alone: the first sector goes in the inode field, along
    // with the size and the whole seconds, while device and nanoseconds stay 0.
    DiscFile(std::shared_ptr<DiscSectors> sectors, const IsoEntry& entry)
        : sectors_(std::move(sectors)), extent_(entry.extent), size_(entry.size) {
        stamp_.inode = entry.extent;
        stamp_.size = entry.size;
        stamp_.modifiedSeconds = entry.modified;
    }
    FileStamp stamp() const override { return stamp_; }
    bool readAt(uint64_t offset, void* dst, size_t size) const override {
        // The test is written as size > size_ - offset after checking offset <= size_, so neither
        // the subtraction nor offset + size can wrap. For example, with size_ 100, offset 90 and
        // size 20, the test 20 > 10 refuses the read.
        if (offset > size_ || size > size_ - offset) return false;
        auto* out = static_cast<uint8_t*>(dst);
        uint8_t sector[kDataSectorBytes];
        while (size > 0) {
            // With S bytes per sector, offset S+10 reads sector extent+1 starting at byte 10 of
            // it. The remaining byte count then decides how much of that sector is taken.
            const int32_t lsn = static_cast<int32_t>(extent_ + offset / kDataSectorBytes);
            const size_t skip = offset % kDataSectorBytes;
            const size_t n = std::min(size, kDataSectorBytes - skip);
            // Whole, aligned sectors are read straight into the caller's buffer. A partial sector
            // at the start or end goes through the local buffer, and only the needed part is
            // copied.
            if (skip == 0 && n == kDataSectorBytes) {
                if (!sectors_->readData(lsn, out)) return false;
            } else {
                if (!sectors_->readData(lsn, sector)) return false;
                std::memcpy(out, sector + skip, n);
            }
            out += n;
            offset += n;
            size -= n;
        }
        return true;
    }

  private:
    std::shared_ptr<DiscSectors> sectors_;
    uint32_t extent_;
    uint32_t size_;
    FileStamp stamp_;
};

} // namespace

std::shared_ptr<DiscImage> DiscImage::open(const std::string& path, std::string& error) {
    std::shared_ptr<DiscSectors> sectors = openDiscSectors(path, error);
    if (!sectors) return nullptr;
    return std::make_shared<DiscImage>(path, std::move(sectors));
}

DiscImage::DiscImage(std::string path, std::shared_ptr<DiscSectors> sectors)
    : path_(std::move(path)), sectors_(std::move(sectors)) {
    // The file system is read once here. If that fails, fs_ stays empty and resolve finds nothing,
    // but the sectors still serve audio.
    fs_ = IsoFileSystem::read(*sectors_);
}

const DiscImage::Listing& DiscImage::listing(const IsoEntry& folder) {
    // References into a std::map stay valid as entries are added, so a listing returned earlier
    // survives later calls.
    auto it = listings_.find(folder.extent);
    if (it != listings_.end()) return it->second;
    Listing l;
    l.entries = fs_->list(*sectors_, folder);
    for (const IsoEntry& e : l.entries)
        l.names.push_back(e.name);
    return listings_.emplace(folder.extent, std::move(l)).first->second;
}

bool DiscImage::insideDisc(const IsoEntry& entry) const {
    // The size is rounded up to whole sectors, so 1 byte takes 1 sector and 0 bytes take 0. The
    // file fits when extent + sectors is at most the lead-out; a negative lead-out counts as 0.
    const uint64_t sectors = (uint64_t{entry.size} + kDataSectorBytes - 1) / kDataSectorBytes;
    return uint64_t{entry.extent} + sectors <= static_cast<uint64_t>(std::max(sectors_->toc().leadOut, 0));
}

std::optional<DiscFileEntry> DiscImage::resolve(std::string_view folder, std::string_view name) {
    if (!fs_) return std::nullopt;
    name = untilNul(name);
    if (isAbsoluteName(name)) return std::nullopt;
    // The chain of folders from the root; `fixed` of them belong to `folder`.
    std::vector<DiscFileEntry> chain{{"", fs_->root()}};
    auto step = [&](std::string_view part) {
        const DiscFileEntry& at = chain.back();
        if (!at.entry.folder) return false;
        const Listing& l = listing(at.entry);
        auto i = matchNameComponent(l.names, part);
        if (!i) return false;
        // Paths are joined with '/' without a leading slash, as "HOZA_MEL" and then "HOZA_MEL/BG",
        // using each name as listed on the disc rather than as the caller wrote it.
        chain.push_back({at.path.empty() ? l.names[*i] : at.path + "/" + l.names[*i], l.entries[*i]});
        return true;
    };
    for (std::string_view part : splitPathComponents(folder))
        if (!step(part)) return std::nullopt;
    // ".." may pop only entries that the name added. With folder "HOZA_MEL" and name "..\x", the
    // chain size 2 equals fixed, so the name is refused.
    const size_t fixed = chain.size();
    for (std::string_view part : splitPathComponents(name)) {
        if (part == ".") continue;
        if (part == "..") {
            if (chain.size() <= fixed) return std::nullopt;
            chain.pop_back();
            continue;
        }
        if (!step(part)) return std::nullopt;
    }
    // The result may be a folder; openFile refuses folders, but stamp does not.
    return chain.back();
}

DataFile DiscImage::openFile(std::string_view path) {
    auto found = resolve("", path);
    if (!found || found->entry.folder || !insideDisc(found->entry)) return DataFile();
    return DataFile::contained(std::make_shared<DiscFile>(sectors_, found->entry));
}

std::optional<FileStamp> DiscImage::stamp(std::string_view path) {
    auto found = resolve("", path);
    if (!found || !insideDisc(found->entry)) return std::nullopt;
    // A temporary DiscFile builds the stamp, so it matches what an opened file's stamp() returns.
    return DiscFile(sectors_, found->entry).stamp();
}

namespace {

// A mount point as mountinfo writes it: blanks, tabs, newlines and backslashes as
// three-digit octal escapes.
std::string unescapeMountField(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape needs three octal digits, with a first digit of 0 to 3 to keep the value at or
        // below 255. For example, "/media/my\040disc" becomes "/media/my disc".
        if (s[i] == '\\' && i + 3 < s.size() &&
            s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' && s[i + 2] <= '7' && s[i + 3] >= '0' &&
            s[i + 3] <= '7') {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

bool isPathPrefix(const std::string& mountPoint, const std::string& path) {
    // The root is a prefix of every path. Otherwise the match must end at a '/' boundary, so
    // "/media/cd" does not match "/media/cdrom".
    if (mountPoint == "/") return true;
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

} // namespace

std::string mountedDevice(const std::string& path, std::string_view mountinfo) {
    std::string best, device;
    while (!mountinfo.empty()) {
        const size_t eol = mountinfo.find('\n');
        std::string_view line = mountinfo.substr(0, eol);
        // This skips past the newline; a last line with no newline is consumed whole.
        mountinfo.remove_prefix(eol == std::string_view::npos ? mountinfo.size() : eol + 1);
        std::vector<std::string_view> fields;
        for (size_t i = 0; i < line.size();) {
            const size_t blank = line.find(' ', i);
            const size_t end = blank == std::string_view::npos ? line.size() : blank;
            fields.push_back(line.substr(i, end - i));
            i = end + 1;
        }
        // id parent major:minor root mount-point options [optional...] - type source ...
        auto dash = std::find(fields.begin(), fields.end(), std::string_view("-"));
        // A usable line needs the mount point at index 4, plus the type and source after the "-"
        // separator.
        if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 3) continue;
        const std::string mountPoint = unescapeMountField(fields[4]);
        // The test uses < rather than <=, so among mounts of equal length the later line wins, as
        // when the same point is mounted twice.
        if (!isPathPrefix(mountPoint, path) || mountPoint.size() < best.size()) continue;
        best = mountPoint;
        // Only a disc's file systems: a hard disk is never opened as a drive.
        const std::string type(*(dash + 1));
        const std::string source = unescapeMountField(*(dash + 2));
        // The device is reset for each better mount. A longer mount that holds no disc file system
        // therefore clears a device found earlier.
        device = source.rfind("/dev/", 0) == 0 && (type == "iso9660" || type == "udf") ? source : std::string();
    }
    return device;
}

} // namespace zelk::resource
