#pragma once
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace zelk {

// Who chose the text of a message: the runtime (its own texts may span several lines)
// or a script (the whole text is the script's, as with print to frame -1).
enum class TextOrigin { Runtime, Script };

// The text with its control bytes (0x00-0x1F and 0x7F) written as escapes: \n, \r, \t
// and \xHH.  keepLineFeeds leaves line feeds as they are.  Control bytes are never
// part of a double-byte cp932 character, so the text's characters stay whole.
std::string escapeControlBytes(std::string_view text, bool keepLineFeeds = false);

// The error log "<install folder>/save/zelk_error.log".  Each entry is appended on its
// own (open, write, close) under a lock, so entries from the sound threads and the main
// thread never interleave.  Lines end with CR LF; heading and text are written as the
// cp932 bytes they are.  Every entry is also echoed to a stream (standard error) in
// UTF-8.
//
// Game folders come from anywhere, so the log is written with care:
// - only into a real folder "save" directly inside the install folder, and only into a
//   regular file "zelk_error.log" there: a symbolic link in place of either (wherever
//   it points), a pipe, a device or a folder is never opened for writing (the entry is
//   then only echoed).  The file is never created while the save folder is missing;
// - one entry stays one entry: control bytes of the heading, and of the text except
//   the runtime's own line feeds, are escaped (escapeControlBytes); a text that comes
//   from a script (TextOrigin::Script) has its line feeds escaped too;
// - a heading longer than kMaxHeadingBytes or a text longer than kMaxTextBytes (after
//   escaping) is cut and marked as cut;
// - one run writes at most kMaxBytesPerRun bytes of entries; the entry that would pass
//   it is replaced by one last entry saying that logging stopped, and nothing more is
//   written or echoed.
class ErrorLog {
public:
    static constexpr size_t kMaxHeadingBytes = 1024;
    static constexpr size_t kMaxTextBytes = 4096;
    static constexpr uint64_t kMaxBytesPerRun = uint64_t(1) << 20;

    void setInstallFolder(std::string folder) {
        std::lock_guard<std::mutex> lock(mutex_);
        installFolder_ = std::move(folder);
    }
    void setEcho(std::FILE* echo) { echo_ = echo; }
    std::string path() const;

    void write(std::string_view heading, std::string_view text,
               TextOrigin origin = TextOrigin::Runtime);

    // Appends a finished entry (lines ending in CR LF) and echoes `echo` (one UTF-8 line)
    // without taking the lock and without allocating: for the crash handler, which may
    // run while the lock is held or the heap is broken.  Keeps to the same folder rules
    // and to the run's limit.
    void writeFromCrashHandler(const char* entry, size_t entrySize, const char* echo,
                               size_t echoSize) noexcept;

    // Bytes of entries written (or echoed) by this run so far.
    uint64_t bytesThisRun() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return bytesThisRun_;
    }
    bool stopped() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return stopped_;
    }

private:
    // Appends one finished entry to the file and the echo (lock held).
    void emit(const std::string& entry, std::string_view heading, std::string_view text);

    mutable std::mutex mutex_;
    std::string installFolder_ = ".";
    std::FILE* echo_ = nullptr;
    uint64_t bytesThisRun_ = 0;
    bool stopped_ = false;
};

} // namespace zelk
