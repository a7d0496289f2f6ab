// The write lock: flock on the lock file, polled until the wait time runs out, and the table of
// the lock files this process holds.
#include "locking.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "files.h"
#include "process_state.h"

namespace bv {
namespace {

// Each lock file held, with the process that took it (a child made by fork inherits the table).
std::map<FileKey, pid_t> &heldLocks() { return processState().heldLocks; }

bool heldHere(const FileKey &key) {
    auto it = heldLocks().find(key);
    return it != heldLocks().end() && it->second == getpid();
}

}  // namespace

Outcome WriteLock::acquire(const std::string &lockFile, int32_t waitMilliseconds) {
    release();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds < 0 ? 0 : waitMilliseconds);
    for (;;) {
        int fd = -1;
        struct stat st;
        BV_TRY(openDataFile(lockFile, O_RDWR | O_CREAT, Status::SYSTEMERROR, fd, st));
        const FileKey key(st.st_dev, st.st_ino);
        if (heldHere(key)) {
            ::close(fd);
            return failure(Status::DEADLOCK, "another connection of this process holds the database's write lock; it "
                                             "must commit or abort first");
        }
        for (;;) {
            if (sys::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
            if (errno != EWOULDBLOCK && errno != EINTR) {
                std::string why = std::strerror(errno);
                ::close(fd);
                return failure(Status::SYSTEMERROR, "cannot lock " + lockFile + ": " + why);
            }
            if (waitMilliseconds >= 0 && std::chrono::steady_clock::now() >= deadline) {
                ::close(fd);
                return failure(Status::WRITEWAITTIME, "another transaction holds the database's write lock; gave up after " +
                                                          std::to_string(waitMilliseconds) + " ms");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The lock holds only on the file that is still at the lock's name: one that another
        // program removed or replaced meanwhile is let go, and the file at the name taken instead.
        struct stat named;
        if (::lstat(lockFile.c_str(), &named) != 0 || named.st_dev != st.st_dev || named.st_ino != st.st_ino) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        owner_ = getpid();
        device_ = st.st_dev;
        inode_ = st.st_ino;
        heldLocks()[key] = getpid();
        return success();
    }
}

void WriteLock::release() {
    if (fd_ >= 0) {
        if (owner_ == getpid()) {
            const FileKey key(device_, inode_);
            if (heldHere(key)) heldLocks().erase(key);
            ::flock(fd_, LOCK_UN);
        }
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace bv
