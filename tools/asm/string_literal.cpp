// String literals of the assembly language: UTF-8 text converted to cp932, with escapes
// for the template fields and for raw bytes.
#include "asm/assembler.h"

#include "platform/text_codec.h"

#include <cstdio>
#include <cstring>

namespace zelk::assembly {
namespace {

// Appends v as four little-endian bytes, the layout of the numeric fields in the \v and \p
// templates.
void appendLe32(std::string& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

// The reverse of appendLe32; p must have four readable bytes.
int32_t readLe32(const unsigned char* p) {
    return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Parses "{a,b,...}" after an escape letter; returns the numbers.
bool parseFields(std::string_view text, size_t& i, std::vector<long long>& fields, std::string& error) {
    fields.clear();
    // A missing brace is not an error. It yields zero fields, which the caller takes as the short
    // form: plain \p, or a rejected \v.
    if (i >= text.size() || text[i] != '{') return true;
    size_t close = text.find('}', i);
    if (close == std::string_view::npos) {
        error = "unterminated '{' in string escape";
        return false;
    }
    std::string inside(text.substr(i + 1, close - i - 1));
    // i moves past the closing brace before the numbers are checked, so on success the caller
    // resumes right after the escape.
    i = close + 1;
    char* p = inside.data();
    while (*p) {
        char* end;
        // Base 0 accepts decimal, 0x hex and leading-0 octal, and strtoll skips leading spaces
        // itself, so {12, 0x10} yields 12 and 16. Each number must be followed by spaces, a comma
        // or the end.
        long long v = std::strtoll(p, &end, 0);
        if (end == p) {
            error = "bad number in string escape '{" + inside + "}'";
            return false;
        }
        fields.push_back(v);
        while (*end == ' ') ++end;
        if (*end == ',') ++end;
        else if (*end) {
            error = "bad string escape '{" + inside + "}'";
            return false;
        }
        p = end;
        while (*p == ' ') ++p;
    }
    return true;
}

} // namespace

bool parseStringLiteral(std::string_view text, std::string& out, std::string& error) {
    out.clear();
    // Plain text is collected and converted to cp932 in runs. flush must run before any raw byte
    // is emitted, so text and escapes keep their order.
    std::string pending;  // UTF-8 text waiting for conversion
    auto flush = [&] {
        out += platform::utf8ToCp932(pending);
        pending.clear();
    };
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c != '\\') {
            pending += c;
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) {
            error = "string ends with a lone backslash";
            return false;
        }
        char e = text[i + 1];
        i += 2;
        std::vector<long long> f;
        switch (e) {
        // Escaped backslash and quote are plain text and are converted together with the text
        // around them.
        case '\\': pending += '\\'; break;
        case '"': pending += '"'; break;
        case 'x': {
            if (i + 2 > text.size() || !std::isxdigit(static_cast<unsigned char>(text[i])) ||
                !std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
                error = "\\x needs two hexadecimal digits";
                return false;
            }
            flush();
            // The \x byte goes straight to out without cp932 conversion; \x81 emits the single
            // byte 0x81.
            out += static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16));
            i += 2;
            break;
        }
        case 'v': {
            if (!parseFields(text, i, f, error)) return false;
            // Accepted shapes are one field, three fields or four fields; two fields are rejected.
            if (f.empty() || f.size() == 2 || f.size() > 4 || f[0] < 0 || f[0] > 9999) {
                error = "\\v needs {register} or {register,width,fullwidth[,reserved]}, register 0-9999";
                return false;
            }
            flush();
            char digits[8];
            // The register is written as exactly four ASCII digits, so 12 becomes 0012.
            std::snprintf(digits, sizeof digits, "%04lld", f[0]);
            if (f.size() == 1) {
                out += '\x07';
            } else {
                // The long form is 17 bytes: 0x08, then width, reserved and fullwidth as LE32,
                // then the digits. The reserved value, given last in the text, is stored second.
                // \v{12,3,1} gives 08 03000000 00000000 01000000 0012.
                out += '\x08';
                appendLe32(out, static_cast<int32_t>(f[1]));
                appendLe32(out, static_cast<int32_t>(f.size() == 4 ? f[3] : 0));
                appendLe32(out, static_cast<int32_t>(f[2]));
            }
            out.append(digits, 4);
            break;
        }
        case 'p': {
            if (!parseFields(text, i, f, error)) return false;
            // Zero fields give the one-byte 0x09. Two or three fields give 0x0A followed by width,
            // reserved and fullwidth, 13 bytes in all.
            if (f.size() == 1 || f.size() > 3) {
                error = "\\p takes nothing or {width,fullwidth[,reserved]}";
                return false;
            }
            flush();
            if (f.empty()) {
                out += '\x09';
            } else {
                out += '\x0A';
                appendLe32(out, static_cast<int32_t>(f[0]));
                appendLe32(out, static_cast<int32_t>(f.size() == 3 ? f[2] : 0));
                appendLe32(out, static_cast<int32_t>(f[1]));
            }
            break;
        }
        default:
            error = std::string("unknown escape \\") + e;
            return false;
        }
    }
    // Converts any text left after the last escape.
    flush();
    return true;
}

// Reverses parseStringLiteral for well-formed templates. Each recognised field comes back as the
// escape that rebuilds it, and any other byte that would not survive a round trip as text becomes
// \xNN.
std::string formatStringLiteral(std::string_view bytes) {
    std::string out;
    auto hex = [&](unsigned char b) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", b);
        out += buf;
    };
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        unsigned char b = p[i];
        // 0x07 counts as a register field only when four digits follow; otherwise it reaches the
        // control-byte branch and prints as \x07.
        if (b == 0x07 && i + 5 <= n && std::isdigit(p[i + 1]) && std::isdigit(p[i + 2]) &&
            std::isdigit(p[i + 3]) && std::isdigit(p[i + 4])) {
            out += "\\v{" + std::to_string(std::stoi(std::string(bytes.substr(i + 1, 4)))) + "}";
            i += 5;
            continue;
        }
        // Reserved is printed only when it is nonzero, matching the parser's default of 0 when it
        // is omitted.
        if (b == 0x08 && i + 17 <= n && std::isdigit(p[i + 13]) && std::isdigit(p[i + 14]) &&
            std::isdigit(p[i + 15]) && std::isdigit(p[i + 16])) {
            int32_t w = readLe32(p + i + 1), r = readLe32(p + i + 5), f = readLe32(p + i + 9);
            out += "\\v{" + std::to_string(std::stoi(std::string(bytes.substr(i + 13, 4)))) + "," +
                   std::to_string(w) + "," + std::to_string(f) + (r ? "," + std::to_string(r) : "") + "}";
            i += 17;
            continue;
        }
        if (b == 0x09) {
            out += "\\p";
            i += 1;
            continue;
        }
        // A 0x0A too close to the end to hold its 12 field bytes is written as \x0A.
        if (b == 0x0A && i + 13 <= n) {
            int32_t w = readLe32(p + i + 1), r = readLe32(p + i + 5), f = readLe32(p + i + 9);
            out += "\\p{" + std::to_string(w) + "," + std::to_string(f) + (r ? "," + std::to_string(r) : "") + "}";
            i += 13;
            continue;
        }
        if (b == '\\' || b == '"') {
            out += '\\';
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // Control bytes and DEL would not be readable in the text, so they use \x escapes.
        if (b < 0x20 || b == 0x7F) {
            hex(b);
            ++i;
            continue;
        }
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // A cp932 character is written as text only when it converts back to the very
        // same bytes; anything else stays a raw byte escape.
        size_t len = platform::isCp932Lead(b) ? 2 : 1;
        // A lead byte needs a trail byte of at least 0x40. Otherwise the lead alone is escaped and
        // the next byte is handled on its own.
        if (i + len <= n && (len == 1 || p[i + 1] >= 0x40)) {
            std::string_view ch = bytes.substr(i, len);
            std::string u = platform::cp932ToUtf8(ch);
            // Decoded text is also rejected if it contains U+FFFD, or a backslash or quote that
            // the parser would read as escape syntax.
            if (u.find("\xEF\xBF\xBD") == std::string::npos && platform::utf8ToCp932(u) == ch &&
                u.find('\\') == std::string::npos && u.find('"') == std::string::npos) {
                out += u;
                i += len;
                continue;
            }
        }
        hex(b);
        ++i;
    }
    return out;
}

} // namespace zelk::assembly
