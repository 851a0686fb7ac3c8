#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace zelk::resource {

// What identifies one version of a file on disk: a file replaced, grown, shrunk or
// rewritten gets a different stamp (the modification time has nanosecond resolution).
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedSeconds = 0;
    int64_t modifiedNanoseconds = 0;

    bool operator==(const FileStamp&) const = default;
};

// Nanoseconds since the epoch of the wall clock (the clock file times are taken from).
int64_t wallClockNanoseconds();

// File systems stamp changes with a coarse clock, so two writes within one tick can
// leave the same modification time.  Anything read from a file (or folder) whose last
// change was less than this long before the read is not trusted to be current later.
inline constexpr int64_t kSettledNanoseconds = 1'000'000'000;

// The modification time of a stamp in nanoseconds since the epoch.
inline int64_t modifiedNanoseconds(const FileStamp& s) {
    return s.modifiedSeconds * 1'000'000'000 + s.modifiedNanoseconds;
}

// The stamp of the file at a path (following symbolic links); nullopt when it cannot be
// read.
std::optional<FileStamp> statFile(const std::filesystem::path& path);

// The bytes of a file kept inside something else (a file on a disc image), read
// through whatever holds it.  Safe to read from any thread.
class ContainedFile {
  public:
    virtual ~ContainedFile() = default;
    virtual FileStamp stamp() const = 0;
    virtual bool readAt(uint64_t offset, void* dst, size_t size) const = 0;
};

// The largest data file (or archive entry) the runtime reads: sizes are signed 32-bit
// numbers to the scripts.  Anything larger is refused before a byte is read.
inline constexpr uint64_t kMaxDataFileBytes = INT32_MAX;

// An open, readable regular file (the "handle" of the data-file operations).  Owns the
// descriptor and closes it on destruction, or holds a file of a disc image.
// Default-constructed or failed opens are the invalid handle.
class DataFile {
  public:
    DataFile() = default;
    ~DataFile();
    DataFile(DataFile&& other) noexcept
        : fd_(other.release()), contained_(std::move(other.contained_)) {}
    DataFile& operator=(DataFile&& other) noexcept;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // Opens an existing regular file for reading.  Folders, devices and pipes are not
    // data files and give the invalid handle (the open never blocks on a pipe).
    static DataFile open(const std::filesystem::path& path);

    // A file of a disc image (or another container) as a handle.
    static DataFile contained(std::shared_ptr<const ContainedFile> file);

    explicit operator bool() const { return fd_ >= 0 || contained_ != nullptr; }
    // The descriptor; -1 for the invalid handle and for contained files.
    int fd() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

    // The file's current stamp (size, modification time, identity).
    std::optional<FileStamp> stamp() const;
    // Last modification time, for the script's file-time query.
    std::optional<std::timespec> modificationTime() const;

    // Reads exactly `size` bytes at `offset`; false on a read error or when the file
    // ends first.
    bool readAt(uint64_t offset, void* dst, size_t size) const;
    // Reads the file from its start to its end into `out`; false on a read error or when
    // the file holds more than kMaxDataFileBytes (then nothing is read).
    bool readAll(std::vector<uint8_t>& out) const;

  private:
    explicit DataFile(int fd) : fd_(fd) {}
    int fd_ = -1;
    std::shared_ptr<const ContainedFile> contained_;
};

} // namespace zelk::resource
