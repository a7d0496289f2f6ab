// The write lock of a database, shared by every process on the machine.
//
// An exclusive advisory lock (flock) on the database's lock file. It is held by one read-write
// transaction at a time, from its start to its commit or abort; each holder has its own open file
// description, so two connections of one process exclude each other too. A process that dies
// releases its lock with its descriptors.
#pragma once

#include <cstdint>
#include <string>

#include "status.h"

namespace bv {

class WriteLock {
public:
    WriteLock() = default;
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;
    ~WriteLock() { release(); }

    // Takes the lock, waiting at most waitMilliseconds (0: no wait; -1: without limit).
    // BRENVIK_WRITEWAITTIME when the wait runs out, BRENVIK_SYSTEMERROR when the lock file cannot
    // be opened, or is a symbolic link or not a regular file (it is created mode 0600 when missing).
    Outcome acquire(const std::string &lockFile, int32_t waitMilliseconds);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace bv
