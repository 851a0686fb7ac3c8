/*
 * Converts UTF-8 message text to cp932 through the platform codec, and formats printf-style in two
 * passes: vsnprintf first measures, then writes into a string one byte longer for the terminator,
 * which is then cut off; a zero or negative length gives an empty string.
 */
#include "vm/messages.h"

#include "platform/text_codec.h"

#include <cstdarg>
#include <cstdio>

namespace zelk {

std::string sj(std::string_view utf8) { return platform::utf8ToCp932(utf8); }

std::string format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, ap2);
        out.resize(static_cast<size_t>(n));
    }
    va_end(ap2);
    return out;
}

} // namespace zelk
