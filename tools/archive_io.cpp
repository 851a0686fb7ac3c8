/*
 * Loads an archive made of three files that share a base path: .atm holds the index, .nme the
 * names and .det the data. It also converts entry names between the archive form (cp932 components
 * joined by backslashes) and relative paths on disk. readTable strips the fixed trailer from the
 * two table files before they are parsed, while the data file is kept whole. Both name conversions
 * reject empty, "." and ".." components.
 */
#include "archive_io.h"

#include "platform/text_codec.h"
#include "resource/cp932_names.h"

#include <fstream>
#include <iterator>

namespace zelk::tool {
namespace {

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// The lead byte gives the sequence length: for example, 0xE3 means 3 bytes. Each following byte
// must have the form 10xxxxxx, and a sequence cut off by the end of the string fails.
bool isValidUtf8(std::string_view s) {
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

bool readTable(const std::filesystem::path& path, std::vector<uint8_t>& body, std::string& error) {
    if (!readWholeFile(path, body)) {
        error = "cannot read " + path.string();
        return false;
    }
    // A file of exactly the trailer size gives an empty body, which is not an error.
    if (body.size() < resource::kTrailerSize) {
        error = path.string() + " is shorter than its 4-byte trailer";
        return false;
    }
    body.resize(body.size() - resource::kTrailerSize);
    return true;
}

} // namespace

std::filesystem::path archiveBase(const std::string& argument) {
    std::filesystem::path base(argument);
    auto ext = base.extension();
    // Only the three archive extensions are removed, so "bg.txt" stays "bg.txt".
    if (ext == ".atm" || ext == ".nme" || ext == ".det") base.replace_extension();
    return base;
}

bool readWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Reads to end of file. Reaching EOF sets failbit but not badbit, so only a real stream error
    // counts as failure.
    out.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

std::optional<LoadedArchive> readArchive(const std::filesystem::path& base, std::string& error) {
    LoadedArchive archive;
    std::vector<uint8_t> index;
    auto path = [&](const char* suffix) {
        auto p = base;
        p += suffix;
        return p;
    };
    // The two tables are read before the data, and the first failure returns with its message in
    // error.
    if (!readTable(path(".atm"), index, error)) return std::nullopt;
    if (!readTable(path(".nme"), archive.tables.names, error)) return std::nullopt;
    if (!readWholeFile(path(".det"), archive.data)) {
        error = "cannot read " + path(".det").string();
        return std::nullopt;
    }
    // Only the index with its trailer removed is parsed into entries; the names table is kept as
    // raw bytes.
    archive.tables.entries = resource::parseArchiveIndex(index);
    return archive;
}

std::optional<std::string> entryNameForPath(const std::filesystem::path& relative) {
    std::string name;
    for (const auto& part : relative) {
        const std::string& bytes = part.native();
        if (bytes.empty() || bytes == "." || bytes == "..") return std::nullopt;
        std::string converted = bytes;
        // ASCII and non-UTF-8 components are taken as cp932 unchanged. A UTF-8 component is
        // converted and must survive the round trip back to UTF-8, or the whole name is rejected.
        if (!isAscii(bytes) && isValidUtf8(bytes)) {
            converted = platform::utf8ToCp932(bytes);
            if (platform::cp932ToUtf8(converted) != bytes) return std::nullopt;
        }
        // Components are joined with backslashes, the separator archive names use.
        if (!name.empty()) name += '\\';
        name += converted;
    }
    if (name.empty()) return std::nullopt;
    return name;
}

std::optional<std::filesystem::path> pathForEntryName(std::string_view entryName) {
    if (entryName.empty() || resource::isAbsoluteName(entryName)) return std::nullopt;
    std::filesystem::path path;
    for (std::string_view part : resource::splitPathComponents(entryName)) {
        if (part == "." || part == "..") return std::nullopt;
        std::string utf8 = platform::cp932ToUtf8(part);
        // If the cp932 decoding produced U+FFFD, whose UTF-8 form is EF BF BD, the component was
        // not valid cp932, so the raw bytes are kept.
        path /= utf8.find("\xEF\xBF\xBD") == std::string::npos ? utf8 : std::string(part);
    }
    // This catches a name whose split yields no components.
    if (path.empty()) return std::nullopt;
    return path;
}

} // namespace zelk::tool
