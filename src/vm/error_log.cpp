#include "vm/error_log.h"

#include "platform/text_codec.h"

#include <ctime>

namespace zelk {
namespace {

// Text-mode output: every line feed becomes CR LF.
void appendTextMode(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
}

} // namespace

std::string ErrorLog::path() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return installFolder_ + "/save/zelk_error.log";
}

void ErrorLog::write(std::string_view heading, std::string_view text) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d\n", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::string entry;
    appendTextMode(entry, stamp);
    appendTextMode(entry, heading);
    appendTextMode(entry, "\n");
    appendTextMode(entry, text);
    appendTextMode(entry, "\n\n");

    std::lock_guard<std::mutex> lock(mutex_);
    std::string file = installFolder_ + "/save/zelk_error.log";
    if (std::FILE* f = std::fopen(file.c_str(), "ab")) {
        std::fwrite(entry.data(), 1, entry.size(), f);
        std::fclose(f);
    }
    if (echo_) {
        std::fprintf(echo_, "log: %s: %s\n", platform::toDisplayLine(heading).c_str(),
                     platform::toDisplayLine(text).c_str());
        std::fflush(echo_);
    }
}

} // namespace zelk
