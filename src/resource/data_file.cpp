/*
 * Wraps either a read-only POSIX descriptor or a shared ContainedFile behind one reader, with
 * stat-based stamps for change detection. Every accessor checks contained_ first, so a DataFile
 * built by contained() never touches a descriptor. open accepts only regular files, and it returns
 * the descriptor to blocking mode before reads begin. readAt and readAll use pread, so they move
 * no shared file position, and they retry reads that EINTR cuts short.
 */
#include "resource/data_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace zelk::resource {
namespace {

FileStamp stampOf(const struct stat& st) {
    FileStamp s;
    s.device = static_cast<uint64_t>(st.st_dev);
    s.inode = static_cast<uint64_t>(st.st_ino);
    s.size = static_cast<uint64_t>(st.st_size);
    s.modifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    s.modifiedNanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
    return s;
}

} // namespace

int64_t wallClockNanoseconds() {
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Realtime clock in nanoseconds since the epoch, in the same terms as the stamps' modification
    // times.
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::optional<FileStamp> statFile(const std::filesystem::path& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return stampOf(st);
}

DataFile::~DataFile() {
    if (fd_ >= 0) ::close(fd_);
}

DataFile& DataFile::operator=(DataFile&& other) noexcept {
    if (this != &other) {
        // The descriptor held now is closed before the other's is taken, so move assignment leaks
        // none; self-assignment is skipped so that it cannot close its own descriptor.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
        contained_ = std::move(other.contained_);
    }
    return *this;
}

DataFile DataFile::contained(std::shared_ptr<const ContainedFile> file) {
    DataFile out;
    out.contained_ = std::move(file);
    return out;
}

DataFile DataFile::open(const std::filesystem::path& path) {
    // O_NOCTTY keeps a terminal device from becoming the controlling terminal, and O_CLOEXEC keeps
    // the descriptor out of child processes.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return DataFile();
    DataFile file(fd);
    struct stat st;
    // Directories, pipes and devices are refused here; the local file closes the descriptor when
    // it goes out of scope.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return DataFile();
    // Back to ordinary blocking reads (O_NONBLOCK only kept the open of a pipe from
    // waiting for a writer).
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return file;
}

std::optional<FileStamp> DataFile::stamp() const {
    if (contained_) return contained_->stamp();
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
    return stampOf(st);
}

std::optional<std::timespec> DataFile::modificationTime() const {
    if (contained_) {
        const FileStamp s = contained_->stamp();
        return std::timespec{static_cast<time_t>(s.modifiedSeconds), static_cast<long>(s.modifiedNanoseconds)};
    }
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
    return st.st_mtim;
}

bool DataFile::readAt(uint64_t offset, void* dst, size_t size) const {
    if (contained_) return contained_->readAt(offset, dst, size);
    if (fd_ < 0) return false;
    auto* p = static_cast<uint8_t*>(dst);
    while (size > 0) {
        // A short read goes on from where it stopped; reaching end of file before size bytes makes
        // the call fail.
        ssize_t n = ::pread(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool DataFile::readAll(std::vector<uint8_t>& out) const {
    out.clear();
    if (contained_) {
        const uint64_t size = contained_->stamp().size;
        // The contained path reads exactly the stamped size; it does not check for growth as the
        // descriptor path does.
        if (size > kMaxDataFileBytes) return false;
        out.resize(static_cast<size_t>(size));
        if (contained_->readAt(0, out.data(), out.size())) return true;
        out.clear();
        return false;
    }
    auto st = stamp();
    if (!st || st->size > kMaxDataFileBytes) return false;
    // The size is the expected length; the loop still stops at the real end of file in
    // case the file changed since (so the result is what was actually read).
    out.resize(static_cast<size_t>(st->size));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.clear();
            return false;
        }
        // End of file before the expected length: the file shrank, and out is cut to the bytes
        // actually read.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    // A file that grew since its size was taken: take the rest as well.
    uint8_t more[4096];
    for (;;) {
        ssize_t n = ::pread(fd_, more, sizeof more, static_cast<off_t>(out.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.clear();
            return false;
        }
        if (n == 0) break;
        // Growth is still held to kMaxDataFileBytes, and going past it clears out and fails.
        if (out.size() + static_cast<size_t>(n) > kMaxDataFileBytes) {
            out.clear();
            return false;
        }
        out.insert(out.end(), more, more + n);
    }
    return true;
}

} // namespace zelk::resource
