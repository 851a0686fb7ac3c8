#pragma once
#include <string>

namespace zelk::app {

// Keeps a second copy of the runtime from playing at the same time: an exclusive lock
// on a file in the user's runtime directory ($XDG_RUNTIME_DIR, else the temporary
// folder), held for the whole run and released by the system when the process ends.
class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();
    // False when another process holds the lock.
    bool acquire();

private:
    int fd_ = -1;
};

} // namespace zelk::app
