/*
 * Reads the ISO 9660 directory tree of a disc through DiscSectors. read() scans the volume
 * descriptors from ISO_PVD_SECTOR and keeps the root record of the primary volume and of a Joliet
 * supplementary one, preferring Joliet. list() reads a folder's extent sector by sector, up to
 * kMaxFolderBytes, and hands the bytes to parseFolder(). parseFolder() decodes the directory
 * records into IsoEntry values: names are UTF-8 for Joliet or raw bytes otherwise, with version
 * suffixes removed, and times are converted to UTC seconds.
 */
#include "resource/iso_filesystem.h"

#include <cdio/iso9660.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zelk::resource {
namespace {

// Field offsets of a directory record (ISO 9660 section 9.1) and of the volume
// descriptors, as libiso9660 declares them.
constexpr size_t kRecordLength = offsetof(iso9660_dir_t, length);
// Multi-byte fields are recorded in both byte orders, and le32 reads the little-endian copy that
// comes first.
constexpr size_t kRecordExtent = offsetof(iso9660_dir_t, extent);
constexpr size_t kRecordSize = offsetof(iso9660_dir_t, size);
constexpr size_t kRecordTime = offsetof(iso9660_dir_t, recording_time);
constexpr size_t kRecordFlags = offsetof(iso9660_dir_t, file_flags);
constexpr size_t kRecordNameLength = offsetof(iso9660_dir_t, filename);
// The name starts right after its one-byte length.
constexpr size_t kRecordName = kRecordNameLength + 1;
constexpr size_t kRootRecord = offsetof(iso9660_pvd_t, root_directory_record);
constexpr size_t kEscapeSequences = offsetof(iso9660_svd_t, escape_sequences);
// rootOf reads primary and supplementary descriptors through the same offset, so the two layouts
// must agree here.
static_assert(kRootRecord == offsetof(iso9660_svd_t, root_directory_record));
constexpr uint8_t kFlagFolder = ISO_DIRECTORY;

uint32_t le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Days from 1970-01-01 to the date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    // The year is shifted so that it starts in March, which puts the leap day last. For
    // 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, and 4*146097+135080-719468 gives 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The recording time: years since 1900, month, day, hour, minute, second, and the
// offset from UTC in quarter hours.
int64_t recordTime(const uint8_t* t) {
    // Out-of-range fields are clamped instead of rejected, so a damaged time stamp still gives a
    // usable value.
    const unsigned month = std::clamp<unsigned>(t[1], 1, 12);
    const unsigned day = std::clamp<unsigned>(t[2], 1, 31);
    const int64_t seconds = daysFromCivil(1900 + t[0], month, day) * 86400 +
                            int64_t{std::min<uint8_t>(t[3], 23)} * 3600 +
                            int64_t{std::min<uint8_t>(t[4], 59)} * 60 + std::min<uint8_t>(t[5], 59);
    // The offset is a signed count of quarter hours. Subtracting it turns local time into UTC, so
    // an offset of 36 (nine hours ahead) removes 32400 seconds.
    return seconds - int64_t{static_cast<int8_t>(t[6])} * 15 * 60;
}

void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A Joliet name: UCS-2 (UTF-16) big-endian; lone surrogates become U+FFFD.
std::string jolietName(const uint8_t* p, size_t bytes) {
    std::string out;
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        uint32_t c = uint32_t{p[i]} << 8 | p[i + 1];
        // A high surrogate followed by a low one forms one code point and consumes both units.
        // D800 followed by DC00 gives U+10000.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes) {
            const uint32_t low = uint32_t{p[i + 2]} << 8 | p[i + 3];
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                c = 0xFFFD;
            }
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

// A name without its version (";1") and without the dot that ends an extension-less
// primary name ("README.;1").
std::string withoutVersion(std::string name, bool folder) {
    if (!folder) {
        const size_t semicolon = name.rfind(';');
        if (semicolon != std::string::npos) name.resize(semicolon);
        // The size check keeps a name that is only "." intact.
        if (name.size() > 1 && name.back() == '.') name.pop_back();
    }
    return name;
}

// The root folder of a volume descriptor's root record.
std::optional<IsoEntry> rootOf(const uint8_t* descriptor) {
    const uint8_t* r = descriptor + kRootRecord;
    // The record must be long enough to reach its name and must be marked as a folder, or the
    // descriptor contributes no root.
    if (r[kRecordLength] < kRecordName || !(r[kRecordFlags] & kFlagFolder)) return std::nullopt;
    IsoEntry root;
    root.folder = true;
    root.extent = le32(r + kRecordExtent);
    root.size = le32(r + kRecordSize);
    root.modified = recordTime(r + kRecordTime);
    return root;
}

} // namespace

std::optional<IsoFileSystem> IsoFileSystem::read(DiscSectors& disc) {
    std::optional<IsoEntry> primary, joliet;
    uint8_t sector[kDataSectorBytes];
    // The descriptors follow one another from sector 16 up to the terminator.
    for (int32_t lsn = ISO_PVD_SECTOR; lsn < ISO_PVD_SECTOR + 32; ++lsn) {
        // The scan stops at an unreadable sector or at one without the standard identifier, so a
        // disc with no volume descriptors yields nullopt.
        if (!disc.readData(lsn, sector) || std::memcmp(sector + 1, ISO_STANDARD_ID, 5) != 0) break;
        const uint8_t type = sector[0];
        if (type == ISO_VD_END) break;
        if (type == ISO_VD_PRIMARY && !primary) primary = rootOf(sector);
        if (type == ISO_VD_SUPPLEMENTARY && !joliet) {
            const uint8_t* esc = sector + kEscapeSequences;
            // These escape sequences mark the three UCS-2 levels of Joliet. Other supplementary
            // descriptors are ignored.
            if (esc[0] == '%' && esc[1] == '/' && (esc[2] == '@' || esc[2] == 'C' || esc[2] == 'E'))
                joliet = rootOf(sector);
        }
    }
    if (!primary && !joliet) return std::nullopt;
    IsoFileSystem fs;
    fs.joliet_ = joliet.has_value();
    // Joliet is preferred whenever it was found, even if the primary root is also present.
    fs.root_ = joliet ? *joliet : *primary;
    return fs;
}

std::vector<IsoEntry> IsoFileSystem::parseFolder(const uint8_t* bytes, size_t size, bool joliet) {
    std::vector<IsoEntry> out;
    // Records never cross a sector boundary: a zero length (or a record that would)
    // means the rest of the sector is padding.
    for (size_t sector = 0; sector < size; sector += kDataSectorBytes) {
        const size_t end = std::min(size, sector + kDataSectorBytes);
        size_t pos = sector;
        while (pos < end) {
            const uint8_t* r = bytes + pos;
            const size_t length = r[kRecordLength];
            // A zero length, or a record that would cross the sector, ends this sector's records.
            // The outer loop then continues at the next sector.
            if (length == 0 || pos + length > end || length < kRecordName) break;
            const size_t nameLength = r[kRecordNameLength];
            pos += length;
            // pos has already moved past the record, so a record with a bad name length is skipped
            // without ending the scan.
            if (kRecordName + nameLength > length || nameLength == 0) continue;
            const uint8_t* name = r + kRecordName;
            if (nameLength == 1 && (name[0] == 0 || name[0] == 1)) continue; // "." and ".."
            IsoEntry e;
            e.folder = (r[kRecordFlags] & kFlagFolder) != 0;
            e.extent = le32(r + kRecordExtent);
            e.size = le32(r + kRecordSize);
            e.modified = recordTime(r + kRecordTime);
            e.name = withoutVersion(joliet ? jolietName(name, nameLength)
                                           : std::string(reinterpret_cast<const char*>(name), nameLength),
                                    e.folder);
            if (e.name.empty() || e.name.find('\0') != std::string::npos) continue;
            out.push_back(std::move(e));
        }
    }
    // The stable sort keeps disc order among equal names, so unique() keeps the first recorded
    // section of a file.
    std::stable_sort(out.begin(), out.end(), [](const IsoEntry& a, const IsoEntry& b) { return a.name < b.name; });
    // Later sections of a multi-extent file repeat its name: the first one stands.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const IsoEntry& a, const IsoEntry& b) { return a.name == b.name; }),
              out.end());
    return out;
}

std::vector<IsoEntry> IsoFileSystem::list(DiscSectors& disc, const IsoEntry& folder) const {
    // Reading is capped at kMaxFolderBytes whatever size the record claims.
    const uint32_t size = std::min(folder.size, kMaxFolderBytes);
    std::vector<uint8_t> bytes;
    bytes.reserve(size);
    uint8_t sector[kDataSectorBytes];
    for (uint32_t done = 0; done < size; done += kDataSectorBytes) {
        const int64_t lsn = int64_t{folder.extent} + done / kDataSectorBytes;
        // An extent near the top of the 32-bit range cannot overflow the sector number. The first
        // unreadable sector ends the read, and only the bytes gathered so far are parsed.
        if (lsn > INT32_MAX || !disc.readData(static_cast<int32_t>(lsn), sector)) break;
        // The last sector is trimmed so that bytes past the folder's recorded size are not parsed.
        bytes.insert(bytes.end(), sector, sector + std::min<size_t>(kDataSectorBytes, size - done));
    }
    return parseFolder(bytes.data(), bytes.size(), joliet_);
}

} // namespace zelk::resource
