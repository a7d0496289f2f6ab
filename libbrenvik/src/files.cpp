// Opening the engine's files: O_NOFOLLOW and O_NONBLOCK, then fstat for the kind; a failed open
// is told apart by what lies at the name. The storage's system calls, each behind the fault seam.
#include "files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <unistd.h>

namespace bv {
namespace {

StorageFault gStorageFault = nullptr;

// True (errno set) when the seam fails this call.
bool faulted(StorageCall call) {
    if (!gStorageFault) return false;
    const int error = gStorageFault(call);
    if (error == 0) return false;
    // Callers read errno after a -1, so an injected failure reaches them just as one from the
    // kernel would.
    errno = error;
    return true;
}

}  // namespace

void setStorageFault(StorageFault fault) { gStorageFault = fault; }

namespace sys {
// A faulted call returns before the system call is made, so the file stays untouched.
ssize_t pread(int fd, void *buf, size_t n, off_t offset) {
    return faulted(StorageCall::Read) ? -1 : ::pread(fd, buf, n, offset);
}
ssize_t pwrite(int fd, const void *buf, size_t n, off_t offset) {
    return faulted(StorageCall::Write) ? -1 : ::pwrite(fd, buf, n, offset);
}
int fdatasync(int fd) { return faulted(StorageCall::Flush) ? -1 : ::fdatasync(fd); }
int fsync(int fd) { return faulted(StorageCall::Flush) ? -1 : ::fsync(fd); }
// The same system call as fsync above, under its own kind so that a test can fail the folder's
// flush alone.
int fsyncFolder(int fd) { return faulted(StorageCall::FolderFlush) ? -1 : ::fsync(fd); }
int ftruncate(int fd, off_t length) { return faulted(StorageCall::Truncate) ? -1 : ::ftruncate(fd, length); }
int fstat(int fd, struct stat &st) { return faulted(StorageCall::Stat) ? -1 : ::fstat(fd, &st); }
int flock(int fd, int operation) { return faulted(StorageCall::Lock) ? -1 : ::flock(fd, operation); }
int rename(const char *from, const char *to) { return faulted(StorageCall::Rename) ? -1 : ::rename(from, to); }
int link(const char *from, const char *to) { return faulted(StorageCall::Link) ? -1 : ::link(from, to); }
// Any nonzero errno from the seam has the same effect here: the exception does not carry it.
void allocating() {
    if (faulted(StorageCall::Allocate)) throw std::bad_alloc();
}
}  // namespace sys

Outcome openDataFile(const std::string &path, int flags, Status refusal, int &fd, struct stat &st) {
    int opened = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (opened < 0) {
        // Saved first, since the lstat below may overwrite errno.
        int error = errno;
        struct stat seen;
        const bool there = ::lstat(path.c_str(), &seen) == 0;
        if (there && S_ISLNK(seen.st_mode))
            return failure(refusal, path + " is a symbolic link, which the engine does not follow");
        // Reached when open itself fails on such a name, as with EISDIR for a directory opened
        // O_RDWR.
        if (there && !S_ISREG(seen.st_mode))
            return failure(refusal, path + " is not a regular file");
        // With O_CREAT, ENOENT means that a folder on the path is missing, so it falls through to
        // SYSTEMERROR.
        if (error == ENOENT && !(flags & O_CREAT)) return failure(Status::NOSUCHDB, "no database file " + path);
        return failure(Status::SYSTEMERROR, "cannot open " + path + ": " + std::strerror(error));
    }
    if (sys::fstat(opened, st) != 0) {
        // The text is copied before close, which may change errno.
        std::string why = std::strerror(errno);
        ::close(opened);
        return failure(Status::SYSTEMERROR, "cannot read " + path + ": " + why);
    }
    // A directory or FIFO opened O_RDONLY gets this far; the check is on the descriptor, so
    // renaming the path meanwhile cannot change its answer.
    if (!S_ISREG(st.st_mode)) {
        ::close(opened);
        return failure(refusal, path + " is not a regular file");
    }
    // F_SETFL replaces the status flags as a set, so they are read first and only O_NONBLOCK is
    // cleared.
    int mode = ::fcntl(opened, F_GETFL);
    if (mode < 0 || ::fcntl(opened, F_SETFL, mode & ~O_NONBLOCK) != 0) {
        std::string why = std::strerror(errno);
        ::close(opened);
        return failure(Status::SYSTEMERROR, "cannot open " + path + ": " + why);
    }
    // fd is assigned only on success, so after a failure the caller has nothing to close; st may
    // already be filled by then.
    fd = opened;
    return success();
}

}  // namespace bv
