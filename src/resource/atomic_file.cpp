/*
 * Writes a file through a temporary file created exclusively beside it. The temporary file is
 * filled, synced and closed, then renamed over the target, and after that the folder is synced. A
 * failure before the rename removes the temporary file, and errno is mapped onto CannotCreate or
 * ShortWrite.
 */
#include "resource/atomic_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk::resource {
namespace {

WriteResult failed(WriteFailure why, int error) {
    return WriteResult{why, error};
}

// A fresh temporary file in `folder`, created exclusively (never an existing file).
int createTemporary(const std::string& folder, std::string& tempPath) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Up to 64 names are tried. Only EEXIST leads to another try; any other open error is returned
    // at once.
    for (int attempt = 0; attempt < 64; ++attempt) {
        uint8_t random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            // No randomness: the process id and the attempt still make the name unlikely
            // to be taken, and O_EXCL makes a taken one harmless.
            for (size_t i = 0; i < sizeof random; ++i)
                random[i] = static_cast<uint8_t>((::getpid() >> (i * 5)) + attempt * 7 + i);
        }
        std::string name = ".zelk-";
        // Each byte picks one of the 62 letters (the array's size less its NUL): a byte of 200
        // gives 200 % 62 = 14, the letter o.
        for (uint8_t r : random) name += kLetters[r % (sizeof kLetters - 1)];
        name += ".tmp";
        tempPath = folder.empty() ? name : folder + "/" + name;
        // O_NOFOLLOW refuses a symbolic link at the final name, and the umask reduces the 0666
        // mode.
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes leaves errno unset, so ENOSPC is stored to give the caller a
            // nonzero error.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

void syncFolder(const std::string& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Some file systems cannot sync a folder (EINVAL); the rename is done either way.
    ::fsync(fd);
    ::close(fd);
}

} // namespace

WriteResult writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    const std::string target = path.native();
    const std::string folder = path.parent_path().native();

    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode)) return failed(WriteFailure::CannotCreate, EISDIR);
        // AT_EACCESS checks with the effective user and group ids.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return failed(WriteFailure::CannotCreate, errno);
    }

    std::string temp;
    int fd = createTemporary(folder, temp);
    if (fd < 0) return failed(WriteFailure::CannotCreate, errno);
    // Copies the old permission bits, special bits included; the result is not checked.
    if (exists) ::fchmod(fd, old.st_mode & 07777);

    int error = 0;
    // errno is taken before close, which could change it. A close failure is kept only when
    // nothing failed earlier.
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return failed(WriteFailure::ShortWrite, error);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = errno;
        ::unlink(temp.c_str());
        // These errors mean the target's place cannot be written, so they are CannotCreate; any
        // other rename error is ShortWrite.
        const bool noPlace = error == EACCES || error == EPERM || error == EROFS ||
                             error == EISDIR || error == ENOTDIR;
        return failed(noPlace ? WriteFailure::CannotCreate : WriteFailure::ShortWrite, error);
    }
    syncFolder(folder);
    return {};
}

} // namespace zelk::resource
