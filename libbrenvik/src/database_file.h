// One database file as a connection sees it: the table (table_file.h), the commit log after it
// (commit_log.h) and the committed state the two make; commits, checkpoints and named versions.
//
// A commit appends one record to the log (steps 1 and 2); one that changed nothing and names no
// version writes nothing at all (a version name is kept by its record). When the log has grown
// past its share (a quarter of the table with its version section, kept between
// kMinCheckpointLog and kMaxCheckpointLog, so that opening replays little), or the state has an
// index the table has no entries of, a checkpoint follows and writes the whole state as a new
// table in a new file (steps 3 to 7), with the version section that keeps every named version
// older than the new table; a commit whose record alone would pass that share is made by the
// checkpoint instead of the log.
//   1. append the record at the log's end (cutting off a torn tail first; a well-formed record
//      there, which another writer made, fails the commit instead)
//        -> a complete record counts once it is in the file; a torn one is ignored
//   2. flush the file (fdatasync)
//        -> the commit is durable: the commit point of a commit through the log. When the write or
//           the flush fails, the record is taken back (its magic overwritten, the file cut back,
//           both flushed) and the commit fails; where that cannot be made sure, the view makes no
//           more commits (and keeps the file locked while the record may still read as whole)
//   3. write the new table, with its version section, to a new file N.bvdb.tmp.<random> (made 0600
//      with O_EXCL, once this user's stale ones are removed)
//        -> N.bvdb untouched; the temporary file is never read, and the next checkpoint removes it
//   4. flush the new file
//        -> the same
//   5. rename the new file over N.bvdb (when N.bvdb is still the file the view read, with nothing
//      well-formed past the view's end: else the commit fails, as in step 1)
//        -> the new file is current: the commit point of a commit by checkpoint. After a power
//           loss the rename may be undone, leaving the old file, which holds the same state (or,
//           for a commit by checkpoint, the state before it), and the same versions, never a
//           mixture
//   6. flush the data folder
//        -> the rename is on disk. When this flush fails, a power loss may still undo the rename:
//           a commit by checkpoint is made but fails with a status that says so, a checkpoint
//           after a commit through the log fails (the commit was durable before it), and the
//           view's next commit is made by a checkpoint, which writes the file and its name again
//   7. when the flush succeeded, remove the archives that the new table lists as left (those
//      whose versions a conversion took into a section), and flush the folder
//        -> an archive that a crash leaves is still listed, and the next checkpoint removes it
// A failed checkpoint after a commit through the log leaves the commit standing; the next commit
// tries again.
//
// Durable before visible. A reader holds its file open (a checkpoint's rename leaves it the old
// file, complete) and takes a shared flock on it while it reads the log or opens the file; a
// commit holds an exclusive flock on the file from the write of its record (step 1) until its
// flush succeeded or the record was taken back (step 2), and a commit by checkpoint one on the new
// file from before its rename (step 5) until the folder's flush (step 6). So no reader in any
// process reads a commit before it is durable. A reader waits for that at most
// kFlushWaitMilliseconds, then fails with BRENVIK_WRITEWAITTIME. These flocks on the database file
// are apart from the write lock on N.lock, which orders writers.
//
// A named version is the state after the commit that named it. Until the next checkpoint it is
// (serial of the file, log offset of the record's end): the table and the log up to there. The
// checkpoint takes it into the new table's version section (version_store.h), with every version
// of the old section, so that each reads from the current file as the table under an overlay of
// its difference. A file of format 2 or 1 keeps its versions where that format did: in archives
// N.v<serial>.bvdb (the files that checkpoints replaced, or a file of format 1), in its own table
// (a version made by a checkpoint) or in its log. Its next checkpoint converts it: each version
// given whole is read and its difference from the table made; one whose archive is missing or
// damaged stays where it is, read or refused as before (and its archive is kept). The archives of
// the others are listed in the new table and removed once it is on disk (step 7).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

#include "commit_log.h"
#include "database.h"
#include "status.h"
#include "storage.h"
#include "table_file.h"

namespace bv {

// Checkpoint policy: the log's share is table length / 4, kept within these bounds.
constexpr uint64_t kMinCheckpointLog = 64 * 1024;
constexpr uint64_t kMaxCheckpointLog = 4 * 1024 * 1024;
// So no record of the log is longer than a record can be.
static_assert(kMaxCheckpointLog <= kMaxRecordBytes, "a record of the log passes the largest record");
// Test hook: checkpoint after every commit (true) or by the policy (false, the default).
void setCheckpointEveryCommit(bool every);
// How long a reader waits for a commit that is being made durable (and a commit for the readers
// of the log) before it gives up.
constexpr int kFlushWaitMilliseconds = 10000;
// Test hook: another wait than kFlushWaitMilliseconds (0: none).
void setFlushWaitMilliseconds(int milliseconds);

class DatabaseFile {
public:
    ~DatabaseFile();
    DatabaseFile(const DatabaseFile &) = delete;
    DatabaseFile &operator=(const DatabaseFile &) = delete;

    // Opens the database file: BRENVIK_NOSUCHDB when it is missing, BRENVIK_DBNOTINIT when it is
    // no database or damaged, BRENVIK_INCOMPVERSION for a newer format, BRENVIK_SYSTEMERROR.
    static Outcome open(const DatabasePaths &paths, std::unique_ptr<DatabaseFile> &out);

    // Catches up with the file: the commits that others appended since, or the file that a
    // checkpoint put in its place. Costs what changed.
    Outcome refresh();
    // Whether this user may write the file: BRENVIK_OPDENIED for another user's, which is read
    // but never written (a commit into it would leave this user's data in a file its owner
    // controls).
    Outcome checkWritable() const;

    const std::shared_ptr<const Database> &state() const { return state_; }
    uint64_t commitCount() const { return log_.commitCount; }
    std::vector<std::string> versionNames() const;

    // Commits `working`, made from state() by a transaction that holds the write lock (and
    // refreshed after taking it); with a version name, keeps the committed state under it. `done`
    // is set once the commit point is passed (database_file.h's steps 2 and 5): from then on the
    // commit stands, whatever fails (or throws) later, which fails only the checkpoint; the
    // outcome is then a success, or a failure that says what is not known of it. Until then a
    // failure leaves the file and state() as before.
    Outcome commit(std::shared_ptr<Database> working, const std::string *versionName, bool &done);

    // The state a named version holds: BRENVIK_NOSUCHVERSION.
    Outcome openVersion(const std::string &name, std::shared_ptr<const Database> &out) const;

private:
    DatabaseFile() = default;
    Outcome load(int fd);
    Outcome readTail();
    Outcome reload();
    Outcome checkUnchanged(int fd, const struct stat &st) const;
    Outcome appendRecord(const std::string &record);
    Outcome checkpoint(const Database &state, const std::string *versionName, uint64_t commitCount, bool *committed);
    Outcome keepVersions(const Database &state, bool committing, const std::string *versionName, uint64_t commitCount,
                         SectionBuilder &section, std::vector<NamedVersion> &out, std::vector<uint64_t> &archives) const;
    void removeArchives(const std::vector<uint64_t> &serials) const;
    Outcome readVersion(const NamedVersion &v, std::shared_ptr<const Database> &out, uint64_t &commitCount) const;
    bool needsCheckpoint(const Database &state) const;

    DatabasePaths paths_;
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    uid_t owner_ = 0;
    FileHeader header_;
    std::shared_ptr<const TableFile> table_;  // null for a file of format 1
    LogPosition log_;
    std::shared_ptr<const Database> tableState_;  // the table's state alone (format 1: the file's)
    std::vector<uint64_t> leftArchives_;          // the table's list of archives to remove
    std::shared_ptr<const Database> state_;
    std::vector<NamedVersion> versions_;
    std::vector<LegacyVersion> legacyVersions_;  // those of a file of format 1
    // Why this view makes no more commits (empty: it does): a failed commit it could not make sure
    // to have taken back. heldFd_ (when open) keeps the file locked while that record, at
    // heldRecord_, may still read as whole.
    std::string refusal_;
    int heldFd_ = -1;
    uint64_t heldRecord_ = 0;
    // The folder's flush after this view's last rename failed: its next commit is a checkpoint.
    bool folderUnflushed_ = false;
};

}  // namespace bv
