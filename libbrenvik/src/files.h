// Opening the engine's files in the data folder, and the system calls of the storage.
//
// Every database, lock and temporary file is opened through openDataFile, so that:
// - a symbolic link at the file's own name is never followed (the data folder itself may be a
//   link): a planted link cannot make the engine create, write or lock a file elsewhere;
// - open never blocks: a FIFO or device at the name opens at once (non-blocking) and is refused;
// - what is handed back is a regular file, in blocking mode again.
//
// The storage's system calls that can fail go through bv::sys, so that a test can make a chosen
// one fail with a chosen errno (the fault seam); without a seam each is the plain call.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

#include "status.h"

namespace bv {

// Opens path with flags (O_RDONLY, O_RDWR or O_WRONLY, with O_CREAT / O_TRUNC / O_EXCL as needed;
// new files are mode 0600), close-on-exec. On success fd is open and st describes the file.
// Statuses: `refusal` when the name is a symbolic link or not a regular file; BRENVIK_NOSUCHDB
// when the file is missing and flags do not create it; BRENVIK_SYSTEMERROR when it cannot be
// opened or its kind cannot be read (fstat fails).
Outcome openDataFile(const std::string &path, int flags, Status refusal, int &fd, struct stat &st);

// What a storage system call is, for the fault seam.
enum class StorageCall { Read, Write, Flush, FolderFlush, Truncate, Stat, Lock, Rename, Link, Allocate };
// Test seam: called before each storage system call; gives the errno that call fails with, or 0
// to make the call. Null (the default) for none.
using StorageFault = int (*)(StorageCall call);
void setStorageFault(StorageFault fault);

namespace sys {
ssize_t pread(int fd, void *buf, size_t n, off_t offset);
ssize_t pwrite(int fd, const void *buf, size_t n, off_t offset);
int fdatasync(int fd);
int fsync(int fd);
int fsyncFolder(int fd);
int ftruncate(int fd, off_t length);
int fstat(int fd, struct stat &st);
int flock(int fd, int operation);
int rename(const char *from, const char *to);
int link(const char *from, const char *to);
// Marks a place where the storage allocates for a whole record, piece of the log or state:
// throws std::bad_alloc when the seam fails it.
void allocating();
}  // namespace sys

}  // namespace bv
