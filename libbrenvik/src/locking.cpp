// The write lock: flock on the lock file, polled until the wait time runs out.
#include "locking.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "files.h"

namespace bv {

Outcome WriteLock::acquire(const std::string &lockFile, int32_t waitMilliseconds) {
    release();
    int fd = -1;
    struct stat st;
    BV_TRY(openDataFile(lockFile, O_RDWR | O_CREAT, Status::SYSTEMERROR, fd, st));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds < 0 ? 0 : waitMilliseconds);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return success();
        }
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
}

void WriteLock::release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace bv
