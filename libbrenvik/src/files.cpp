// Opening the engine's files: O_NOFOLLOW and O_NONBLOCK, then fstat for the kind; a failed open
// is told apart by what lies at the name.
#include "files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace bv {

Outcome openDataFile(const std::string &path, int flags, Status refusal, int &fd, struct stat &st) {
    int opened = ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (opened < 0) {
        int error = errno;
        struct stat seen;
        const bool there = ::lstat(path.c_str(), &seen) == 0;
        if (there && S_ISLNK(seen.st_mode))
            return failure(refusal, path + " is a symbolic link, which the engine does not follow");
        if (there && !S_ISREG(seen.st_mode))
            return failure(refusal, path + " is not a regular file");
        if (error == ENOENT && !(flags & O_CREAT)) return failure(Status::NOSUCHDB, "no database file " + path);
        return failure(Status::SYSTEMERROR, "cannot open " + path + ": " + std::strerror(error));
    }
    if (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(opened);
        return failure(refusal, path + " is not a regular file");
    }
    int mode = ::fcntl(opened, F_GETFL);
    if (mode < 0 || ::fcntl(opened, F_SETFL, mode & ~O_NONBLOCK) != 0) {
        std::string why = std::strerror(errno);
        ::close(opened);
        return failure(Status::SYSTEMERROR, "cannot open " + path + ": " + why);
    }
    fd = opened;
    return success();
}

}  // namespace bv
