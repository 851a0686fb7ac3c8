#pragma once
#include <string>
#include <string_view>

namespace zelk::platform {

// cp932 (Shift-JIS as Windows writes it) <-> UTF-8, through iconv.  Script strings stay
// cp932 bytes inside the runtime; conversion happens only where text leaves or enters
// it (terminal, window title, file names on disk, input).
//
// Bytes that cannot be converted are not dropped silently: cp932ToUtf8 writes U+FFFD
// for them, utf8ToCp932 writes '?'.
std::string cp932ToUtf8(std::string_view cp932);
std::string utf8ToCp932(std::string_view utf8);

// One line of terminal output: the text in UTF-8 with line feeds written as the two
// characters \n (and carriage returns as \r).
std::string toDisplayLine(std::string_view cp932);

// True when the byte starts a double-byte cp932 character.
constexpr bool isCp932Lead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

} // namespace zelk::platform
