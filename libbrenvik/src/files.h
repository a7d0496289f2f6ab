// Opening the engine's files in the data folder.
//
// Every database, lock and temporary file is opened through openDataFile, so that:
// - a symbolic link at the file's own name is never followed (the data folder itself may be a
//   link): a planted link cannot make the engine create, write or lock a file elsewhere;
// - open never blocks: a FIFO or device at the name opens at once (non-blocking) and is refused;
// - what is handed back is a regular file, in blocking mode again.
#pragma once

#include <string>
#include <sys/stat.h>

#include "status.h"

namespace bv {

// Opens path with flags (O_RDONLY, O_RDWR or O_WRONLY, with O_CREAT / O_TRUNC as needed; new files
// are mode 0600), close-on-exec. On success fd is open and st describes the file.
// Statuses: `refusal` when the name is a symbolic link or not a regular file; BRENVIK_NOSUCHDB
// when the file is missing and flags do not create it; BRENVIK_SYSTEMERROR when it cannot be
// opened otherwise.
Outcome openDataFile(const std::string &path, int flags, Status refusal, int &fd, struct stat &st);

}  // namespace bv
