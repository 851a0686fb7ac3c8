#pragma once
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace zelk {

// The error log "<install folder>/save/zelk_error.log".  Each entry is appended on its
// own (open, write, close) under a lock, so entries from the sound threads and the main
// thread never interleave.  Lines end with CR LF; heading and text are written as the
// cp932 bytes they are.  The file is never created while the save folder is missing.
// Every entry is also echoed to a stream (standard error) in UTF-8.
class ErrorLog {
public:
    void setInstallFolder(std::string folder) {
        std::lock_guard<std::mutex> lock(mutex_);
        installFolder_ = std::move(folder);
    }
    void setEcho(std::FILE* echo) { echo_ = echo; }
    std::string path() const;

    void write(std::string_view heading, std::string_view text);

private:
    mutable std::mutex mutex_;
    std::string installFolder_ = ".";
    std::FILE* echo_ = nullptr;
};

} // namespace zelk
