#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Helpers for the cp932 byte-string names that scripts give for data files
// ("bg\title.bmp", "obj\autoexec.o").  A byte 0x5C that is the second byte of a
// double-byte character (表 is 95 5C, ソ is 83 5C) is part of that character, never a
// separator, so every split here scans the name as cp932 text.
namespace zelk::resource {

// Archive entry names compare with the bytes of the ASCII letters A-Z folded to lower
// case wherever they stand, trail bytes of double-byte characters included (so ア,
// bytes 83 41, and ヂ, bytes 83 61, are the same name to an archive).
constexpr uint8_t foldArchiveByte(uint8_t b) {
    return (b >= 'A' && b <= 'Z') ? static_cast<uint8_t>(b + ('a' - 'A')) : b;
}
std::string foldArchiveName(std::string_view name);
bool archiveNamesEqual(std::string_view a, std::string_view b);

// A data file name cut at its first separating backslash: the archive base name before
// it and the entry name after it.  Nullopt when the name holds no such backslash.
struct ArchiveName {
    std::string_view base;
    std::string_view entry;
};
std::optional<ArchiveName> splitArchiveName(std::string_view name);

// The name up to its first NUL byte: script strings are C strings, and a NUL can never
// be part of a file name on disk.
std::string_view untilNul(std::string_view name);

// The components of a name split at its separators: backslashes (scanned as cp932
// text) and forward slashes (0x2F is never a trail byte).  Empty components, as from
// "a\\b" or a trailing backslash, are dropped.
std::vector<std::string_view> splitPathComponents(std::string_view name);

// True when the name is absolute on either system: it starts with a separator or with
// a drive letter and a colon ("C:...").
bool isAbsoluteName(std::string_view name);

// Case folding for names on disk.  foldCp932Case folds the ASCII letters of single-byte
// characters and leaves both bytes of double-byte characters alone; foldAsciiCase folds
// every ASCII letter (right for UTF-8, whose multi-byte sequences use no ASCII bytes).
std::string foldCp932Case(std::string_view name);
std::string foldAsciiCase(std::string_view name);

} // namespace zelk::resource
