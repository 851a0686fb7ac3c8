#pragma once
#include <string>
#include <string_view>

namespace zelk {

// Message texts are written in the source as UTF-8; the runtime shows and logs them as
// cp932 bytes, like every other text it handles.
std::string sj(std::string_view utf8);

// printf-style formatting into a std::string (cp932 in, cp932 out).
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace zelk
