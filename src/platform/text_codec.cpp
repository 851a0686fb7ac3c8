#include "platform/text_codec.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace zelk::platform {
namespace {

// One iconv descriptor per direction.  iconv_t is not thread-safe, so each use holds
// the converter's lock; conversions are short and rare (messages, titles, names).
class Converter {
public:
    Converter(const char* to, const char* from, std::string_view replacement)
        : cd_(iconv_open(to, from)), replacement_(replacement) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }

    std::string convert(std::string_view in) {
        std::string out;
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            out.assign(in);
            return out;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buf[1024];
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, static_cast<size_t>(dst - buf));
            if (r == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                // EILSEQ or EINVAL (cut-off sequence): replace one byte and go on.
                out.append(replacement_);
                ++src;
                --srcLeft;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
        return out;
    }

private:
    iconv_t cd_;
    std::string replacement_;
    std::mutex mutex_;
};

Converter& toUtf8() {
    static Converter c("UTF-8", "CP932", "\xEF\xBF\xBD");
    return c;
}
Converter& toCp932() {
    static Converter c("CP932", "UTF-8", "?");
    return c;
}

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

} // namespace

std::string cp932ToUtf8(std::string_view cp932) {
    if (isAscii(cp932)) return std::string(cp932);
    return toUtf8().convert(cp932);
}

std::string toDisplayLine(std::string_view cp932) {
    std::string utf8 = cp932ToUtf8(cp932);
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string utf8ToCp932(std::string_view utf8) {
    if (isAscii(utf8)) return std::string(utf8);
    return toCp932().convert(utf8);
}

} // namespace zelk::platform
