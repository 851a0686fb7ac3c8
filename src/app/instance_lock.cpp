/*
 * Takes an exclusive lock on a per-user file and keeps the descriptor open until the destructor
 * closes it, which releases the lock.
 */
#include "app/instance_lock.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zelk::app {

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

bool InstanceLock::acquire() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    std::string path;
    if (dir && *dir)
        path = std::string(dir) + "/zelk.lock";
    else
        path = "/tmp/zelk-" + std::to_string(::getuid()) + ".lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return true;  // no lock file possible: do not refuse to play
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
    return ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

} // namespace zelk::app
