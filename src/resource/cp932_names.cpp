/*
 * Implements the cp932 name helpers: archive folding lowers every ASCII capital byte, and the
 * splitting scans step over whole characters with charLength so that a 0x5C trail byte is never
 * taken for a separator. splitArchiveName, splitPathComponents and foldCp932Case walk the name one
 * character at a time, while foldArchiveName and archiveNamesEqual work byte by byte. Each
 * returned string_view points into the caller's name, so that name must outlive the result.
 */
#include "resource/cp932_names.h"

#include "platform/text_codec.h"

namespace zelk::resource {
namespace {

constexpr char kBackslash = '\\';

bool isSeparator(char c) {
    return c == kBackslash || c == '/';
}

// Length of the character starting at name[i]: 2 for a lead byte with a byte after it,
// else 1 (a lead byte cut off at the end of the name stands alone).
size_t charLength(std::string_view name, size_t i) {
    return platform::isCp932Lead(static_cast<unsigned char>(name[i])) && i + 1 < name.size() ? 2
                                                                                             : 1;
}

} // namespace

std::string foldArchiveName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = static_cast<char>(foldArchiveByte(static_cast<uint8_t>(c)));
    return folded;
}

bool archiveNamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldArchiveByte(static_cast<uint8_t>(a[i])) !=
            foldArchiveByte(static_cast<uint8_t>(b[i])))
            return false;
    }
    return true;
}

std::optional<ArchiveName> splitArchiveName(std::string_view name) {
    // The scan moves by whole characters: in "表\a" (bytes 95 5C 5C 61) i goes from 0 to 2, so the
    // cut falls at the second backslash and gives base "表" and entry "a".
    for (size_t i = 0; i < name.size(); i += charLength(name, i)) {
        if (name[i] == kBackslash) return ArchiveName{name.substr(0, i), name.substr(i + 1)};
    }
    return std::nullopt;
}

std::string_view untilNul(std::string_view name) {
    size_t nul = name.find('\0');
    return nul == std::string_view::npos ? name : name.substr(0, nul);
}

std::vector<std::string_view> splitPathComponents(std::string_view name) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    size_t i = 0;
    while (i < name.size()) {
        if (isSeparator(name[i])) {
            if (i > start) parts.push_back(name.substr(start, i - start));
            // A separator is always one byte, so one byte is skipped; runs of separators add
            // nothing because the i > start test drops empty parts.
            start = ++i;
        } else {
            i += charLength(name, i);
        }
    }
    if (name.size() > start) parts.push_back(name.substr(start));
    return parts;
}

bool isAbsoluteName(std::string_view name) {
    if (name.empty()) return false;
    if (isSeparator(name[0])) return true;
    unsigned char first = static_cast<unsigned char>(name[0]);
    bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
    // Only two bytes are checked, so "c:" with nothing after it already counts as absolute.
    return letter && name.size() >= 2 && name[1] == ':';
}

std::string foldCp932Case(std::string_view name) {
    std::string folded(name);
    for (size_t i = 0; i < folded.size();) {
        size_t n = charLength(folded, i);
        if (n == 1) folded[i] = static_cast<char>(foldArchiveByte(static_cast<uint8_t>(folded[i])));
        i += n;
    }
    return folded;
}

std::string foldAsciiCase(std::string_view name) {
    return foldArchiveName(name);
}

} // namespace zelk::resource
