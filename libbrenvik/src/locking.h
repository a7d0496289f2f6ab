// The write lock of a database, shared by every process on the machine.
//
// An exclusive advisory lock (flock) on the database's lock file. It is held by one read-write
// transaction at a time, from its start to its commit or abort; each holder has its own open file
// description, so two connections of one process exclude each other too. A process that dies
// releases its lock with its descriptors. The lock holds on the file that is at the lock's name
// once it is taken: one that another program removed or replaced meanwhile is let go and the file
// at the name taken instead. (A lock file removed while it is held still lets a second writer in;
// a commit then finds the other's record or file and fails: database_file.h.)
//
// The process keeps a table of the lock files it holds, by device and inode (so that two
// spellings of one path, or a data folder reached through a link, are one lock file). A
// connection that asks for a lock that another connection of the same process holds would wait
// for a holder that cannot commit while the process waits: it is refused at once with
// BRENVIK_DEADLOCK, whatever its wait time. A lock taken before a fork belongs to the process
// that took it: in the child it is a holder in another process, waited for as any, and the
// child's copy of it is only closed, never unlocked (the copy shares the open file that holds
// the lock, so an unlock there would release the parent's).
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

#include "status.h"

namespace bv {

class WriteLock {
public:
    WriteLock() = default;
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;
    ~WriteLock() { release(); }

    // Takes the lock, waiting at most waitMilliseconds (0: no wait; -1: without limit) for a
    // holder in another process. BRENVIK_DEADLOCK at once when a holder is in this process;
    // BRENVIK_WRITEWAITTIME when the wait runs out; BRENVIK_SYSTEMERROR when the lock file cannot
    // be opened, or is a symbolic link or not a regular file (it is created mode 0600 when
    // missing).
    Outcome acquire(const std::string &lockFile, int32_t waitMilliseconds);
    // Unlocks and closes; in another process than the one that took the lock (a child made by
    // fork) only closes this copy of the descriptor.
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    pid_t owner_ = 0;  // the process that took the lock
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace bv
