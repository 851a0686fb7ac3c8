/*
 * Builds error-log entries and appends them to the log file, echoing each as one UTF-8 line to a
 * stream. write escapes and cuts heading and text, frames them with a time stamp and CR LF line
 * ends, then, under the lock, checks the run's byte budget before emit opens the file afresh,
 * appends and closes it. Once an entry would pass the budget, one stop entry is written and
 * stopped_ turns every later write into a no-op. writeFromCrashHandler shares installFolder_,
 * echo_, bytesThisRun_ and stopped_ but takes no lock and writes buffers built elsewhere.
 */
#include "vm/error_log.h"

#include "platform/text_codec.h"
#include "vm/messages.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk {
namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

void appendEscaped(std::string& out, unsigned char c) {
    switch (c) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: {
        static const char hex[] = "0123456789ABCDEF";
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    }
}

// The escaped text cut to at most `limit` bytes at a character boundary, with a mark
// saying how many bytes of the original were left out.
std::string escapedAndCut(std::string_view text, bool keepLineFeeds, size_t limit) {
    std::string out;
    out.reserve(std::min(text.size(), limit));
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isControl(c) && !(keepLineFeeds && c == '\n')) {
            // The escape's width is checked before appending, so a cut never splits an escape.
            const size_t width = c == '\n' || c == '\r' || c == '\t' ? 2 : 4; // "\n", "\x1B"
            if (out.size() + width > limit) break;
            appendEscaped(out, c);
            ++i;
        } else if (platform::isCp932Lead(c) && i + 1 < text.size()) {
            if (out.size() + 2 > limit) break;
            out.append(text.data() + i, 2);
            i += 2;
        } else {
            if (out.size() + 1 > limit) break;
            out += static_cast<char>(c);
            ++i;
        }
    }
    // i stops at the first byte that did not fit, and the mark counts from there: a 5000-byte
    // plain text at a limit of 4096 gets a mark for 904 bytes, appended beyond the limit.
    if (i < text.size())
        out += format(sj("…(以下%zuバイト省略)").c_str(), text.size() - i);
    return out;
}

// Text-mode output: every line feed becomes CR LF.
void appendTextMode(std::string& out, std::string_view text) {
    size_t start = 0;
    // For "a\nb" the loop appends "a\r\n" and the tail "b" follows after it; a text with no line
    // feed is copied whole.
    for (size_t feed; (feed = text.find('\n', start)) != std::string_view::npos; start = feed + 1) {
        out.append(text.data() + start, feed - start);
        out += "\r\n";
    }
    out.append(text.data() + start, text.size() - start);
}

// The log file opened for appending, or -1.  Nothing on the way is followed through a
// symbolic link or opened unless it is what it should be; the open never blocks.
int openLogFile(const std::string& installFolder) {
    // Each name is opened relative to the descriptor of the folder before it, so O_NOFOLLOW
    // refuses a symbolic link at "save" or at the file, and "save" is never created.
    int dir = ::open(installFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return -1;
    int save = ::openat(dir, "save", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(dir);
    if (save < 0) return -1;
    int fd = ::openat(save, "zelk_error.log",
                      O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                      0666);
    ::close(save);
    if (fd < 0) return -1;
    struct stat st;
    // O_NOFOLLOW lets a pipe or device through; this check refuses anything but a regular file,
    // and O_NONBLOCK kept the open from waiting on a pipe.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void writeAll(int fd, const char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, bytes + done, size - done);
        // An interrupted write is retried; any other error, or a write of zero bytes, gives up
        // with the entry partly written.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string timeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[64];
    // The stamp ends in a line feed, which makeEntry turns into CR LF like every other line.
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d\n", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return stamp;
}

std::string makeEntry(std::string_view heading, std::string_view text) {
    std::string entry;
    appendTextMode(entry, timeStamp());
    appendTextMode(entry, heading);
    appendTextMode(entry, "\n");
    appendTextMode(entry, text);
    appendTextMode(entry, "\n\n");
    return entry;
}

} // namespace

std::string escapeControlBytes(std::string_view text, bool keepLineFeeds) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isControl(c) && !(keepLineFeeds && c == '\n'))
            appendEscaped(out, c);
        else
            out += ch;
    }
    return out;
}

std::string ErrorLog::path() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return installFolder_ + "/save/zelk_error.log";
}

// Escaping and cutting happen before the lock is taken; only runtime texts keep their line feeds.
void ErrorLog::write(std::string_view heading, std::string_view text, TextOrigin origin) {
    const std::string safeHeading = escapedAndCut(heading, false, kMaxHeadingBytes);
    const std::string safeText = escapedAndCut(text, origin == TextOrigin::Runtime, kMaxTextBytes);
    std::string entry = makeEntry(safeHeading, safeText);

    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return;
    // The budget counts the entry with its CR LFs; the stop entry is counted but not checked
    // against the limit.
    if (bytesThisRun_ + entry.size() > kMaxBytesPerRun) {
        stopped_ = true;
        const std::string stopHeading = sj("情報");
        const std::string stopText =
            format(sj("エラーログがこの実行の上限(%lluKiB)に達したため、これ以降の記録を止めます").c_str(),
                   static_cast<unsigned long long>(kMaxBytesPerRun >> 10));
        std::string last = makeEntry(stopHeading, stopText);
        bytesThisRun_ += last.size();
        emit(last, stopHeading, stopText);
        return;
    }
    bytesThisRun_ += entry.size();
    emit(entry, safeHeading, safeText);
}

void ErrorLog::emit(const std::string& entry, std::string_view heading, std::string_view text) {
    // No install folder: no file (a run that keeps no log).
    int fd = installFolder_.empty() ? -1 : openLogFile(installFolder_);
    if (fd >= 0) {
        writeAll(fd, entry.data(), entry.size());
        ::close(fd);
    }
    if (echo_) {
        std::fprintf(echo_, "log: %s: %s\n", platform::toDisplayLine(heading).c_str(),
                     platform::toDisplayLine(text).c_str());
        std::fflush(echo_);
    }
}

void ErrorLog::writeFromCrashHandler(const char* entry, size_t entrySize, const char* echo,
                                     size_t echoSize) noexcept {
    // An entry that would pass the limit is dropped whole, with no stop entry and stopped_ left as
    // it is.
    if (stopped_ || bytesThisRun_ + entrySize > kMaxBytesPerRun) return;
    bytesThisRun_ += entrySize;
    int fd = openLogFile(installFolder_);
    if (fd >= 0) {
        writeAll(fd, entry, entrySize);
        ::close(fd);
    }
    // The echo goes through the stream's file descriptor with write, so nothing of the stream's
    // own buffering is used.
    if (echo_) writeAll(::fileno(echo_), echo, echoSize);
}

} // namespace zelk
