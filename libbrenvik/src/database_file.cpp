// A database file: opening, catching up, commits, checkpoints and named versions (the steps are
// listed in database_file.h).
#include "database_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "codec.h"
#include "commit_log.h"
#include "files.h"
#include "version_store.h"

namespace bv {
namespace {

bool gCheckpointEveryCommit = false;
int gFlushWaitMilliseconds = kFlushWaitMilliseconds;
constexpr uint64_t kMaxLegacyFile = uint64_t{1} << 34;  // format 1 is read whole

std::string errnoText() { return std::strerror(errno); }

// Opens a database file to read it (files.h: never blocks, never follows a link, only a regular
// file).
Outcome openForReading(const std::string &path, int &fd, struct stat &st) {
    return openDataFile(path, O_RDONLY, Status::DBNOTINIT, fd, st);
}

Outcome readAt(int fd, void *buf, size_t n, uint64_t offset, const std::string &path, size_t *got = nullptr) {
    size_t done = 0;
    while (done < n) {
        ssize_t r = sys::pread(fd, static_cast<uint8_t *>(buf) + done, n - done, static_cast<off_t>(offset + done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return failure(Status::SYSTEMERROR, "cannot read " + path + ": " + errnoText());
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    if (got) *got = done;
    else if (done < n) return failure(Status::DBNOTINIT, "the database file " + path + " ends early");
    return success();
}

Outcome writeAt(int fd, const std::string &bytes, uint64_t offset, const std::string &path) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = sys::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return failure(Status::SYSTEMERROR, "cannot write " + path + ": " + errnoText());
        done += static_cast<size_t>(n);
    }
    return success();
}

// A file's log, read in pieces of at most kLogPiece bytes (a record longer than that is read
// whole), so that what is read and held follows the log, not the file's size.
class LogReader {
public:
    static constexpr size_t kLogPiece = 1 << 20;

    // Reads fd up to `end` (at most the file's size).
    LogReader(int fd, uint64_t end, const std::string &path) : fd_(fd), end_(end), path_(path) {}
    uint64_t end() const { return end_; }

    // Makes the bytes [offset, offset + n) readable at p: got is n, or less where the file ends
    // first.
    Outcome fetch(uint64_t offset, size_t n, const uint8_t *&p, size_t &got) {
        if (offset < pieceAt_ || offset - pieceAt_ + n > piece_.size()) {
            const uint64_t left = offset < end_ ? end_ - offset : 0;
            const size_t want = static_cast<size_t>(std::min<uint64_t>(left, std::max(n, kLogPiece)));
            sys::allocating();
            piece_.resize(want);
            size_t read = 0;
            BV_TRY(readAt(fd_, &piece_[0], want, offset, path_, &read));
            piece_.resize(read);
            pieceAt_ = offset;
        }
        const size_t at = static_cast<size_t>(offset - pieceAt_);
        p = reinterpret_cast<const uint8_t *>(piece_.data()) + at;
        got = std::min(n, piece_.size() - at);
        return success();
    }

    // The first offset at or after `offset` that may hold data: holes of a sparse file are
    // skipped (a file system that cannot tell gives offset itself); end() when none is left.
    uint64_t dataFrom(uint64_t offset) const {
        const off_t data = ::lseek(fd_, static_cast<off_t>(offset), SEEK_DATA);
        if (data < 0) return errno == ENXIO ? end_ : offset;
        return std::min<uint64_t>(static_cast<uint64_t>(data), end_);
    }

private:
    int fd_;
    uint64_t end_;
    const std::string &path_;
    std::string piece_;
    uint64_t pieceAt_ = 0;
};

// The record at `offset` of the log: Whole (p and size then give it), Short (the log ends inside
// it) or Bad.
Outcome recordAt(LogReader &log, uint64_t offset, uint64_t seed, const uint8_t *&p, size_t &size, RecordCheck &out) {
    size_t need = kRecordOverhead;
    for (;;) {
        size_t got = 0;
        BV_TRY(log.fetch(offset, need, p, got));
        out = checkRecord(p, got, seed, size);
        if (out != RecordCheck::Short || got < need) return success();
        need = size;
    }
}

// Whether a well-formed record lies after `from` in the log: a record magic at some later place
// and a whole record there whose checksum holds when seeded with the 8 bytes before it (the
// stored checksum of the record before it). A damaged length hides where the next record starts,
// but every record is at most kMaxRecordBytes long, so the one after a damaged record (or after
// two) starts within 2 * kMaxRecordBytes: the search stops there, and skips holes.
Outcome wholeRecordAfter(LogReader &log, uint64_t from, bool &found, uint64_t &where) {
    found = false;
    const uint64_t stop = std::min(log.end(), from + 2 * kMaxRecordBytes);
    for (uint64_t pos = from + 1; pos < stop;) {
        const uint64_t data = log.dataFrom(pos);
        if (data > pos) {
            pos = data;
            continue;
        }
        const uint8_t *piece = nullptr;
        size_t got = 0;
        BV_TRY(log.fetch(pos - 8, LogReader::kLogPiece, piece, got));
        if (got < 8 + kRecordOverhead) return success();
        // Magics in [pos, stop) whose record head lies in this piece.
        const size_t last = static_cast<size_t>(std::min<uint64_t>(got - kRecordOverhead + 1, stop - pos + 8));
        std::vector<uint64_t> candidates;
        for (size_t at = findRecordMagic(piece, got, 8); at < last; at = findRecordMagic(piece, got, at + 1))
            candidates.push_back(pos - 8 + at);
        const uint64_t next = pos - 8 + got - kRecordOverhead + 1;
        for (uint64_t candidate : candidates) {
            const uint8_t *p = nullptr;
            size_t seedGot = 0, size = 0;
            BV_TRY(log.fetch(candidate - 8, 8, p, seedGot));
            uint64_t seed = 0;
            std::memcpy(&seed, p, 8);
            RecordCheck check;
            BV_TRY(recordAt(log, candidate, seed, p, size, check));
            if (check == RecordCheck::Whole) {
                found = true;
                where = candidate;
                return success();
            }
        }
        pos = std::max(next, pos + 1);
    }
    return success();
}

// Replays the log from `at` to the log's end (at most log.end()): each whole record in turn, up to
// the first that is cut short or fails its checksum. That one may be a torn last write, which is
// ignored, unless `toTheEnd` (the log is read to the file's end) and a well-formed record follows
// it: then it is damage, and the file is refused saying where.
Outcome replayRecords(LogReader &log, bool toTheEnd, const std::string &path, uint64_t serial, LogPosition &at,
                      Database &db, std::vector<NamedVersion> &versions) {
    while (at.offset < log.end()) {
        const uint8_t *p = nullptr;
        size_t size = 0;
        RecordCheck check;
        BV_TRY(recordAt(log, at.offset, at.chain, p, size, check));
        if (check == RecordCheck::Whole) {
            BV_TRY(applyRecord(p, size, serial, at, db, versions));
            continue;
        }
        if (!toTheEnd) break;
        bool found = false;
        uint64_t where = 0;
        BV_TRY(wholeRecordAfter(log, at.offset, found, where));
        if (found)
            return failure(Status::DBNOTINIT, "the database file " + path + " is damaged: the commit record at " +
                                                  std::to_string(at.offset) + " is " +
                                                  (check == RecordCheck::Short ? "cut short" : "bad") +
                                                  ", and a whole record follows at " + std::to_string(where));
        break;
    }
    return success();
}

// A file's table and what its log says up to `limit`: the state, where the log stands, and the
// versions that its records named.
struct Opened {
    std::shared_ptr<const TableFile> table;
    FileHeader header;
    std::shared_ptr<const Database> tableState;  // the table's alone
    std::vector<uint64_t> leftArchives;
    std::shared_ptr<const Database> state;
    LogPosition log;
    std::vector<NamedVersion> versions;
};

Outcome openTable(int fd, const struct stat &st, const std::string &path, const FileHeader &header, uint64_t limit,
                  Opened &out) {
    TableContents contents;
    std::shared_ptr<const TableFile> table;
    sys::allocating();
    BV_TRY(TableFile::open(fd, static_cast<uint64_t>(st.st_size), path, header, table, contents));
    auto db = std::make_shared<Database>();
    db->nextId = contents.nextId;
    db->schema = std::move(contents.schema);
    db->store = ObjectStore(table);
    db->rebuildDerived();
    out.tableState = std::make_shared<const Database>(*db);
    LogPosition log{header.tableLength, header.checksum, header.commitCount};
    LogReader reader(fd, std::min<uint64_t>(limit, static_cast<uint64_t>(st.st_size)), path);
    BV_TRY(replayRecords(reader, limit == UINT64_MAX, path, header.serial, log, *db, contents.versions));
    out.table = std::move(table);
    out.header = header;
    out.state = std::move(db);
    out.log = log;
    out.versions = std::move(contents.versions);
    out.leftArchives = std::move(contents.leftArchives);
    return success();
}

Outcome readHeader(int fd, const std::string &path, FileHeader &out) {
    uint8_t head[kFileHeaderSize] = {};
    size_t got = 0;
    BV_TRY(readAt(fd, head, sizeof head, 0, path, &got));
    return parseFileHeader(head, got, out);
}

Outcome readWhole(int fd, const struct stat &st, const std::string &path, std::string &out) {
    if (static_cast<uint64_t>(st.st_size) > kMaxLegacyFile)
        return failure(Status::DBNOTINIT, path + " is too large to be a database");
    out.assign(static_cast<size_t>(st.st_size), '\0');
    return readAt(fd, &out[0], out.size(), 0, path);
}

struct FileCloser {
    int fd;
    ~FileCloser() {
        if (fd >= 0) ::close(fd);
    }
};

// A checkpoint's new file while it is made, under a name nobody could take beforehand: removed
// when that ends, unless it was renamed into place (also when the checkpoint ends by an
// exception).
struct TempFile {
    std::string path;
    int fd = -1;
    bool renamed = false;

    Outcome make(const std::string &prefix) {
        const std::string name = prefix + randomName();
        struct stat st;
        BV_TRY(openDataFile(name, O_WRONLY | O_CREAT | O_EXCL, Status::SYSTEMERROR, fd, st));
        path = name;
        return success();
    }
    ~TempFile() {
        if (fd >= 0) ::close(fd);
        if (!path.empty() && !renamed) ::unlink(path.c_str());
    }
};

// A lock on an open database file: shared while a reader reads the log (or a new file), exclusive
// while a commit is not yet durable (from the write of its record to its flush; for a commit by
// checkpoint, from the rename to the folder's flush). So no reader in any process reads a commit
// before its flush succeeded. The wait for it is bounded (the flush wait): a reader that runs out
// gets BRENVIK_WRITEWAITTIME. Let go when the lock ends; declared after the descriptor's closer,
// so that it ends first.
class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    ~FileLock() { unlock(); }

    Outcome lock(int fd, int how, const std::string &path) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(gFlushWaitMilliseconds);
        auto pause = std::chrono::microseconds(50);
        for (;;) {
            if (sys::flock(fd, how | LOCK_NB) == 0) {
                fd_ = fd;
                return success();
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return failure(Status::SYSTEMERROR, "cannot lock " + path + ": " + errnoText());
            if (std::chrono::steady_clock::now() >= deadline)
                return failure(Status::WRITEWAITTIME, how == LOCK_SH
                                   ? "a commit to " + path + " is being made durable and did not finish within " +
                                         std::to_string(gFlushWaitMilliseconds) + " ms"
                                   : "readers of " + path + " did not let it go within " +
                                         std::to_string(gFlushWaitMilliseconds) + " ms");
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(2000));
        }
    }
    void unlock() {
        if (fd_ >= 0) ::flock(fd_, LOCK_UN);
        fd_ = -1;
    }
    // Leaves the lock with the descriptor, which holds it until it is closed.
    void keep() { fd_ = -1; }

private:
    int fd_ = -1;
};

// What taking back a record that lies at `offset` did: its magic overwritten in place (a reader
// then finds a bad last record, which it ignores), the file cut back to offset, and either of the
// two flushed. A failed flush is not retried as it is: both change the file again first.
struct TakenBack {
    bool invalidated = false, cut = false, flushed = false;
};
TakenBack takeBack(int fd, uint64_t offset) {
    static const char kNoRecord[4] = {};
    TakenBack t;
    t.invalidated = sys::pwrite(fd, kNoRecord, sizeof kNoRecord, static_cast<off_t>(offset)) == sizeof kNoRecord;
    t.cut = sys::ftruncate(fd, static_cast<off_t>(offset)) == 0;
    t.flushed = (t.invalidated || t.cut) && sys::fdatasync(fd) == 0;
    return t;
}

// An exclusive lock on the file at `path`, open at fd as st says, that is still the file at that
// name once locked (a checkpoint of another writer may have replaced it meanwhile); st is read
// again under the lock.
Outcome lockNamedFile(int fd, const std::string &path, FileLock &lock, struct stat &st) {
    BV_TRY(lock.lock(fd, LOCK_EX, path));
    struct stat named;
    if (sys::fstat(fd, st) != 0 || ::lstat(path.c_str(), &named) != 0)
        return failure(Status::SYSTEMERROR, "cannot read " + path + ": " + errnoText());
    if (named.st_dev != st.st_dev || named.st_ino != st.st_ino)
        return failure(Status::SYSTEMERROR, "the database file " + path + " was replaced during the transaction");
    return success();
}

}  // namespace

void setCheckpointEveryCommit(bool every) { gCheckpointEveryCommit = every; }
void setFlushWaitMilliseconds(int milliseconds) { gFlushWaitMilliseconds = milliseconds; }

DatabaseFile::~DatabaseFile() {
    // A record this view could not take back: tried once more before its lock goes.
    if (heldFd_ >= 0) {
        takeBack(heldFd_, heldRecord_);
        ::close(heldFd_);
    }
    if (fd_ >= 0) ::close(fd_);
}

Outcome DatabaseFile::open(const DatabasePaths &paths, std::unique_ptr<DatabaseFile> &out) {
    std::unique_ptr<DatabaseFile> f(new DatabaseFile);
    f->paths_ = paths;
    int fd = -1;
    struct stat st;
    BV_TRY(openForReading(paths.file, fd, st));
    BV_TRY(f->load(fd));
    out = std::move(f);
    return success();
}

// Reads the file open at fd (taken over: closed on failure) and makes it this one's view.
Outcome DatabaseFile::load(int fd) {
    FileCloser guard{fd};
    FileLock reading;
    BV_TRY(reading.lock(fd, LOCK_SH, paths_.file));
    struct stat st;
    if (sys::fstat(fd, st) != 0) return failure(Status::SYSTEMERROR, "cannot read " + paths_.file + ": " + errnoText());
    FileHeader header;
    BV_TRY(readHeader(fd, paths_.file, header));
    Opened opened;
    std::vector<LegacyVersion> legacy;
    if (isTableFormat(header.format)) {
        BV_TRY(openTable(fd, st, paths_.file, header, UINT64_MAX, opened));
    } else {
        std::string bytes;
        BV_TRY(readWhole(fd, st, paths_.file, bytes));
        auto db = std::make_shared<Database>();
        uint64_t commitCount = 0;
        BV_TRY(readLegacyFile(bytes, paths_.file, *db, commitCount, legacy));
        opened.header = header;
        opened.header.serial = 0;
        opened.header.nonce = randomNonce();
        opened.tableState = db;
        opened.state = std::move(db);
        opened.log.commitCount = commitCount;
        for (const LegacyVersion &v : legacy) opened.versions.push_back(NamedVersion{v.name, 0, 0, kVersionInWholeFile});
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    guard.fd = -1;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    owner_ = st.st_uid;
    header_ = opened.header;
    table_ = std::move(opened.table);
    log_ = opened.log;
    tableState_ = std::move(opened.tableState);
    leftArchives_ = std::move(opened.leftArchives);
    state_ = std::move(opened.state);
    versions_ = std::move(opened.versions);
    legacyVersions_ = std::move(legacy);
    return success();
}

Outcome DatabaseFile::refresh() {
    if (heldFd_ >= 0) return failure(Status::SYSTEMERROR, refusal_);
    struct stat st;
    if (::lstat(paths_.file.c_str(), &st) != 0) {
        if (errno == ENOENT) return failure(Status::NOSUCHDB, "the database file " + paths_.file + " is gone");
        return failure(Status::SYSTEMERROR, "cannot read " + paths_.file + ": " + errnoText());
    }
    if (st.st_dev != device_ || st.st_ino != inode_) return reload();
    return isTableFormat(header_.format) ? readTail() : success();
}

// The log from where this view stands. A view whose last record is no longer in the file (a
// commit whose flush failed took it back, and others have written since) reads the file anew.
Outcome DatabaseFile::readTail() {
    struct stat st;
    if (sys::fstat(fd_, st) != 0) return failure(Status::SYSTEMERROR, "cannot read " + paths_.file + ": " + errnoText());
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const bool afterRecord = log_.offset > header_.tableLength;
    if (size < log_.offset) return reload();
    if (size == log_.offset && !afterRecord) return success();
    FileLock reading;
    if (size > log_.offset) BV_TRY(reading.lock(fd_, LOCK_SH, paths_.file));
    LogReader log(fd_, size, paths_.file);
    if (afterRecord) {
        const uint8_t *last = nullptr;
        size_t got = 0;
        BV_TRY(log.fetch(log_.offset - 8, 8, last, got));
        if (got < 8 || std::memcmp(last, &log_.chain, 8) != 0) {
            reading.unlock();  // before load() closes the descriptor
            return reload();
        }
    }
    if (size == log_.offset) return success();
    auto next = std::make_shared<Database>(*state_);
    LogPosition at = log_;
    std::vector<NamedVersion> found;
    // A record that fails leaves the view as it was (the state may hold part of that record).
    BV_TRY(replayRecords(log, true, paths_.file, header_.serial, at, *next, found));
    if (at.offset != log_.offset) {
        state_ = std::move(next);
        log_ = at;
        versions_.insert(versions_.end(), found.begin(), found.end());
    }
    return success();
}

Outcome DatabaseFile::reload() {
    int fd = -1;
    struct stat st;
    BV_TRY(openForReading(paths_.file, fd, st));
    return load(fd);
}

Outcome DatabaseFile::checkWritable() const {
    if (owner_ == ::geteuid()) return success();
    return failure(Status::OPDENIED, paths_.file + " belongs to another user (uid " + std::to_string(owner_) +
                                         "): the engine writes only its own user's database files; read it in a "
                                         "read-only transaction or version access");
}

std::vector<std::string> DatabaseFile::versionNames() const {
    std::vector<std::string> names;
    for (const NamedVersion &v : versions_) names.push_back(v.name);
    return names;
}

bool DatabaseFile::needsCheckpoint(const Database &state) const {
    for (const auto &entry : state.schema.indexes)
        if (state.schema.keepsEntries(entry.second) && !(table_ && table_->hasIndex(entry.first))) return true;
    return false;
}

Outcome DatabaseFile::commit(std::shared_ptr<Database> working, const std::string *versionName, bool &done) {
    done = false;
    if (!refusal_.empty()) return failure(Status::SYSTEMERROR, refusal_);
    // Nothing changed and no version to name: the committed state stands as it is.
    if (!versionName && working->store.changed().empty() && !working->schemaChanged &&
        working->nextId == state_->nextId) {
        done = true;
        return success();
    }
    const uint64_t tableLength = table_ ? header_.tableLength : 0;
    const uint64_t share = std::clamp(tableLength / 4, kMinCheckpointLog, kMaxCheckpointLog);
    uint64_t chain = 0;
    sys::allocating();
    std::string record = encodeCommit(*working, log_, versionName, chain);
    if (!table_ || record.size() > share || folderUnflushed_)
        return checkpoint(*working, versionName, log_.commitCount + 1, &done);
    // What the view keeps of the commit is made ready before its commit point.
    NamedVersion named{versionName ? *versionName : std::string(), header_.serial, log_.offset + record.size(),
                       kVersionInFile};
    versions_.reserve(versions_.size() + 1);
    BV_TRY(appendRecord(record));
    done = true;
    log_.offset += record.size();
    log_.chain = chain;
    ++log_.commitCount;
    if (versionName) versions_.push_back(std::move(named));
    working->store.forgetChanges();
    working->schemaChanged = false;
    state_ = std::move(working);
    const std::shared_ptr<const Database> committed = state_;  // the checkpoint replaces state_
    if (gCheckpointEveryCommit || log_.offset - tableLength > share || needsCheckpoint(*committed))
        checkpoint(*committed, nullptr, log_.commitCount, nullptr);  // the commit stands either way
    return success();
}

// A commit goes on only over the file this view has read, with nothing well-formed past the view's
// end (a torn or bad tail may lie there, which the commit cuts off): else another writer has
// committed meanwhile (its lock file was removed or replaced) and this commit would undo it.
Outcome DatabaseFile::checkUnchanged(int fd, const struct stat &st) const {
    if (st.st_dev != device_ || st.st_ino != inode_)
        return failure(Status::SYSTEMERROR, "the database file " + paths_.file + " was replaced during the transaction");
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (!table_ || size <= log_.offset) return success();
    LogReader log(fd, size, paths_.file);
    const uint8_t *p = nullptr;
    size_t length = 0;
    RecordCheck check;
    BV_TRY(recordAt(log, log_.offset, log_.chain, p, length, check));
    bool found = check == RecordCheck::Whole;
    uint64_t where = log_.offset;
    if (!found) BV_TRY(wholeRecordAfter(log, log_.offset, found, where));
    if (found)
        return failure(Status::SYSTEMERROR, "another writer committed to " + paths_.file + " during this transaction "
                                            "(a record at " + std::to_string(where) +
                                            "; was the lock file removed?): this commit is not made");
    return success();
}

// Steps 1 and 2.
Outcome DatabaseFile::appendRecord(const std::string &record) {
    int fd = -1;
    struct stat st;
    BV_TRY(openDataFile(paths_.file, O_RDWR, Status::SYSTEMERROR, fd, st));
    FileCloser guard{fd};
    FileLock durable;
    BV_TRY(lockNamedFile(fd, paths_.file, durable, st));
    BV_TRY(checkUnchanged(fd, st));
    if (static_cast<uint64_t>(st.st_size) > log_.offset && sys::ftruncate(fd, static_cast<off_t>(log_.offset)) != 0)
        return failure(Status::SYSTEMERROR, "cannot write " + paths_.file + ": " + errnoText());
    Outcome written = writeAt(fd, record, log_.offset, paths_.file);
    if (written.ok()) commitStepDone(1);
    if (written.ok() && sys::fdatasync(fd) != 0)
        written = failure(Status::SYSTEMERROR, "cannot flush " + paths_.file + ": " + errnoText());
    if (!written.ok()) {
        // Not durable: taken back, so that no reader counts it. Where the engine cannot make sure
        // of that, this view makes no more commits, and while the record may still read as whole
        // it keeps the file locked, so that readers wait for it and give up instead.
        const TakenBack undo = takeBack(fd, log_.offset);
        if (!undo.invalidated && !undo.cut) {
            refusal_ = "the record of a failed commit could not be taken back out of " + paths_.file +
                       ": this connection makes no more commits, and readers of the database wait for it and "
                       "give up until it is freed";
            heldFd_ = fd;
            heldRecord_ = log_.offset;
            guard.fd = -1;
            durable.keep();
        } else if (!undo.flushed) {
            refusal_ = "taking the record of a failed commit back out of " + paths_.file +
                       " could not be flushed, so a power loss may bring it back: this connection makes no "
                       "more commits";
        }
        return refusal_.empty() ? written : failure(written.status(), written.message() + "; " + refusal_);
    }
    durable.unlock();
    commitStepDone(2);
    return success();
}

namespace {

// The form that `state` gives object id: the table's record where the table holds it as it is,
// else the object encoded into scratch (absent when there is none).
Outcome formIn(const Database &state, ObjectId id, std::string &scratch, Form &out) {
    if (state.store.table() && !state.store.overlaid(id)) return state.store.table()->record(id, out);
    const Object *o = nullptr;
    BV_TRY(state.store.lookup(id, o));
    if (!o) {
        out = Form::absent();
        return success();
    }
    Writer w;
    writeObject(w, state.schema, *o);
    scratch = std::move(w.out);
    out = Form::of(scratch);
    return success();
}

using Forms = std::vector<std::pair<ObjectId, Form>>;

// Every object's form in a state, in identifier order; the bytes are the table's or `encoded`'s.
Outcome formsOf(const Database &state, std::deque<std::string> &encoded, Forms &out) {
    return state.store.forEachObject([&](ObjectId id, const Object *o, const uint8_t *record, size_t length) {
        if (o) {
            Writer w;
            writeObject(w, state.schema, *o);
            encoded.push_back(std::move(w.out));
            out.emplace_back(id, Form::of(encoded.back()));
        } else {
            out.emplace_back(id, Form::of(record, length));
        }
        return success();
    });
}

// The objects whose form in v is not their form in the base (formsOf), each with its form in v;
// a form is never empty, so an empty one is an absent object.
Outcome differencesOf(const Database &v, const Forms &base, std::vector<std::pair<ObjectId, std::string>> &out) {
    size_t next = 0;
    auto differs = [&](ObjectId id, const Form &form) {
        out.emplace_back(id, form.present ? std::string(reinterpret_cast<const char *>(form.bytes), form.length)
                                          : std::string());
    };
    Writer w;
    BV_TRY(v.store.forEachObject([&](ObjectId id, const Object *o, const uint8_t *record, size_t length) {
        for (; next < base.size() && base[next].first < id; ++next) differs(base[next].first, Form::absent());
        Form form = Form::of(record, length);
        if (o) {
            w.out.clear();
            writeObject(w, v.schema, *o);
            form = Form::of(w.out);
        }
        const bool held = next < base.size() && base[next].first == id;
        if (!held || !sameForm(base[next].second, form)) differs(id, form);
        next += held;
        return success();
    }));
    for (; next < base.size(); ++next) differs(base[next].first, Form::absent());
    return success();
}

std::string encodedSchema(const Schema &schema) {
    Writer w;
    writeSchema(w, schema);
    return std::move(w.out);
}

bool listed(const std::vector<uint64_t> &serials, uint64_t serial) {
    return std::find(serials.begin(), serials.end(), serial) != serials.end();
}

}  // namespace

// The versions of the new table: each version of the section and each the log named keeps its
// place in the list; one given whole (in an archive, in a file of format 1, or a table of format 2
// itself) is read and its difference from the table's state made; one that cannot be read stays
// where it is. A commit by checkpoint (committing) adds its changes and its version.
Outcome DatabaseFile::keepVersions(const Database &state, bool committing, const std::string *versionName,
                                   uint64_t commitCount, SectionBuilder &section, std::vector<NamedVersion> &out,
                                   std::vector<uint64_t> &archives) const {
    std::vector<NamedVersion> kept;
    std::deque<std::string> encoded;
    Forms base;
    bool baseRead = false;
    for (const NamedVersion &v : versions_) {
        kept.push_back(v);
        const bool inLog = v.place == kVersionInFile && v.serial == header_.serial && v.offset != 0;
        if (v.place == kVersionInSection || inLog) continue;
        if (!baseRead) {
            BV_TRY(formsOf(*tableState_, encoded, base));
            baseRead = true;
        }
        std::shared_ptr<const Database> whole;
        uint64_t count = 0;
        std::vector<std::pair<ObjectId, std::string>> differences;
        Outcome read = readVersion(v, whole, count);
        if (read.ok()) read = differencesOf(*whole, base, differences);
        if (read.status() == Status::DBNOTINIT || read.status() == Status::NOSUCHDB ||
            read.status() == Status::NOSUCHVERSION)
            continue;
        BV_TRY(read);
        const std::string schema = encodedSchema(whole->schema);
        uint32_t number = 0;
        BV_TRY(section.addVersion(count, whole->nextId, Form::of(schema), number));
        for (const auto &d : differences)
            BV_TRY(section.differs(d.first, d.second.empty() ? Form::absent() : Form::of(d.second)));
        const bool archived = v.place == kVersionInWholeFile ? header_.format != 1 : v.serial != header_.serial;
        if (archived && !listed(archives, v.serial)) archives.push_back(v.serial);
        kept.back() = NamedVersion{v.name, 0, 0, kVersionInSection, number};
    }
    if (table_ && log_.offset > header_.tableLength) {
        LogReader reader(fd_, log_.offset, paths_.file);
        LogPosition at{header_.tableLength, header_.checksum, header_.commitCount};
        Schema schema = tableState_->schema;
        std::string schemaBytes = encodedSchema(schema);
        ObjectId nextId = tableState_->nextId;
        while (at.offset < log_.offset) {
            const uint8_t *p = nullptr;
            size_t size = 0;
            RecordCheck check;
            BV_TRY(recordAt(reader, at.offset, at.chain, p, size, check));
            if (check != RecordCheck::Whole)
                return failure(Status::DBNOTINIT, "the log of " + paths_.file + " is not the one this view read");
            LogRecord r;
            BV_TRY(readRecord(p, size, at, schema, nextId, r));
            for (const LogChange &c : r.changes) BV_TRY(section.change(c.id, c.object ? c.form : Form::absent()));
            if (r.withSchema) {
                schemaBytes.assign(reinterpret_cast<const char *>(r.schemaBytes.bytes), r.schemaBytes.length);
                schema = std::move(r.schema);
            }
            at.offset = r.end;
            at.chain = recordChecksum(p, size);
            at.commitCount = r.commitCount;
            nextId = r.nextId;
            if (!r.named) continue;
            uint32_t number = 0;
            BV_TRY(section.addVersion(r.commitCount, r.nextId, Form::of(schemaBytes), number));
            for (NamedVersion &k : kept)
                if (k.place == kVersionInFile && k.serial == header_.serial && k.offset == r.end)
                    k = NamedVersion{k.name, 0, 0, kVersionInSection, number};
        }
    }
    if (committing) {
        std::vector<ObjectId> changed = state.store.changed();
        std::sort(changed.begin(), changed.end());
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        std::string scratch;
        for (ObjectId id : changed) {
            Form form;
            BV_TRY(formIn(state, id, scratch, form));
            BV_TRY(section.change(id, form));
        }
        if (versionName) {
            const std::string schema = encodedSchema(state.schema);
            uint32_t number = 0;
            BV_TRY(section.addVersion(commitCount, state.nextId, Form::of(schema), number));
            kept.push_back(NamedVersion{*versionName, 0, 0, kVersionInSection, number});
        }
    }
    // An older checkpoint that ended after linking its archive left the file under a second name.
    struct stat st;
    if (header_.format == kSectionlessFormat && ::lstat(paths_.archive(header_.serial).c_str(), &st) == 0 &&
        st.st_dev == device_ && st.st_ino == inode_ && !listed(archives, header_.serial))
        archives.push_back(header_.serial);
    // An archive that a version left where it is still reads from is kept.
    for (const NamedVersion &k : kept)
        if (k.place != kVersionInSection && k.serial != header_.serial)
            archives.erase(std::remove(archives.begin(), archives.end(), k.serial), archives.end());
    out = std::move(kept);
    return success();
}

// Step 7.
void DatabaseFile::removeArchives(const std::vector<uint64_t> &serials) const {
    for (uint64_t serial : serials) ::unlink(paths_.archive(serial).c_str());
    if (!serials.empty()) syncFolder(paths_.folder);
}

// Steps 3 to 7: the whole state as the table of a new file, with the version section. With
// `committed` the checkpoint is the commit (of `state`, which names versionName when not null),
// its failure the commit's, and *committed is set once the rename made it; otherwise the caller
// lets a failure pass.
Outcome DatabaseFile::checkpoint(const Database &state, const std::string *versionName, uint64_t commitCount,
                                 bool *committed) {
    sys::allocating();
    VersionSection old;
    if (table_) BV_TRY(table_->versionSection(old));
    std::string scratch;
    SectionBuilder section(old, [&](ObjectId id, Form &out) { return formIn(*tableState_, id, scratch, out); });
    std::vector<NamedVersion> versions;
    std::vector<uint64_t> archives;  // those whose versions the section takes
    // Without a version neither the section nor the reading of the log for it is needed.
    if (!versions_.empty() || versionName)
        BV_TRY(keepVersions(state, committed != nullptr, versionName, commitCount, section, versions, archives));
    // And those that an earlier conversion left and that are still there.
    for (uint64_t serial : leftArchives_) {
        struct stat st;
        if (::lstat(paths_.archive(serial).c_str(), &st) == 0 && !listed(archives, serial)) archives.push_back(serial);
    }

    FileHeader header;
    header.nonce = header_.nonce;
    header.commitCount = commitCount;
    header.serial = header_.serial + 1;
    // Under the write lock any temporary file of this user is one that an ended checkpoint left.
    removeStaleFiles(paths_.folder, paths_.temp, isRandomName);
    TempFile temp;
    BV_TRY(temp.make(paths_.temp));
    const int fd = temp.fd;
    FileLock durable;  // the new file, from its rename to the folder's flush, when it is a commit
    Outcome written = [&]() -> Outcome {
        sys::allocating();
        TableWriter table(fd, temp.path, header);
        Writer encoded;
        BV_TRY(state.store.forEachObject([&](ObjectId id, const Object *o, const uint8_t *record, size_t length) {
            if (o) {
                encoded.out.clear();
                writeObject(encoded, state.schema, *o);
                return table.addObject(id, o->cls, reinterpret_cast<const uint8_t *>(encoded.out.data()),
                                       encoded.out.size());
            }
            Reader r(record, length);
            const uint64_t cls = r.varint();
            if (r.bad() || cls > UINT32_MAX) return failure(Status::DBNOTINIT, "the database file is damaged");
            return table.addObject(id, static_cast<ObjectId>(cls), record, length);
        }));
        for (const auto &entry : state.schema.indexes) {
            if (!state.schema.keepsEntries(entry.second)) continue;
            std::vector<ObjectId> order;
            BV_TRY(state.indexOrder(entry.second, order));
            BV_TRY(table.addIndex(entry.first, order));
        }
        TableContents contents;
        if (section.versionCount())
            BV_TRY(section.write([&](const void *p, size_t n) { return table.addSectionBytes(p, n); },
                                 contents.sectionHead));
        contents.nextId = state.nextId;
        contents.schema = state.schema;
        contents.versions = versions;
        contents.leftArchives = archives;
        BV_TRY(table.finish(contents));
        commitStepDone(3);
        if (sys::fsync(fd) != 0) return failure(Status::SYSTEMERROR, "cannot flush " + temp.path + ": " + errnoText());
        commitStepDone(4);
        return success();
    }();
    if (!written.ok()) return written;
    {
        // The file this view read is replaced only as it is, locked against another writer.
        int current = -1;
        struct stat seen;
        Outcome unchanged = openForReading(paths_.file, current, seen);
        FileCloser currentGuard{current};
        FileLock replacing;
        if (unchanged.ok()) unchanged = lockNamedFile(current, paths_.file, replacing, seen);
        if (unchanged.ok()) unchanged = checkUnchanged(current, seen);
        if (unchanged.ok() && committed) unchanged = durable.lock(fd, LOCK_EX, temp.path);
        if (!unchanged.ok()) return unchanged;
        if (sys::rename(temp.path.c_str(), paths_.file.c_str()) != 0)
            return failure(Status::SYSTEMERROR, "cannot replace " + paths_.file + ": " + errnoText());
        temp.renamed = true;
        if (committed) *committed = true;
    }
    commitStepDone(5);
    // The rename made the new file current, and a failed flush of the folder does not undo that;
    // it leaves unknown whether a power loss would. The next commit then writes the file and its
    // name again (by a checkpoint) rather than trust a flush that failed.
    const Outcome flushed = syncFolder(paths_.folder);
    folderUnflushed_ = !flushed.ok();
    durable.unlock();
    commitStepDone(6);
    // The archives go once the file that holds their versions is sure to stay.
    if (flushed.ok()) removeArchives(archives);
    commitStepDone(7);
    // Read the new file back; should that fail, the next refresh tries again. Its objects are
    // those of `state`: the ones decoded already are not read again.
    int nfd = -1;
    struct stat st;
    if (openForReading(paths_.file, nfd, st).ok() && load(nfd).ok() && table_ && header_.serial == header.serial)
        state.store.forEachDecoded([&](const Shared<Object> &o) { table_->adopt(o); });
    if (!flushed.ok())
        return failure(Status::SYSTEMERROR, committed ? "the commit is made and others read it, but " + flushed.message() +
                                                            ", so a power loss may undo it"
                                                      : flushed.message());
    return success();
}

Outcome DatabaseFile::openVersion(const std::string &name, std::shared_ptr<const Database> &out) const {
    auto v = std::find_if(versions_.begin(), versions_.end(), [&](const NamedVersion &k) { return k.name == name; });
    if (v == versions_.end()) return failure(Status::NOSUCHVERSION, "no version named " + name);
    uint64_t count = 0;
    return readVersion(*v, out, count);
}

Outcome DatabaseFile::readVersion(const NamedVersion &v, std::shared_ptr<const Database> &out,
                                  uint64_t &commitCount) const {
    const std::string &name = v.name;
    if (v.place == kVersionInSection) {
        if (!table_) return failure(Status::DBNOTINIT, paths_.file + " does not hold the version " + name);
        VersionSection section;
        VersionInfo info;
        std::shared_ptr<Database> db;
        BV_TRY(table_->versionSection(section));
        BV_TRY(section.version(v.number, info));
        BV_TRY(versionState(*tableState_, section, v.number, db));
        commitCount = info.commitCount;
        out = std::move(db);
        return success();
    }
    if (v.place == kVersionInWholeFile) {
        std::vector<LegacyVersion> legacy = legacyVersions_;
        if (header_.format != 1) {
            int fd = -1;
            struct stat st;
            BV_TRY(openForReading(paths_.archive(v.serial), fd, st));
            FileCloser guard{fd};
            std::string bytes;
            BV_TRY(readWhole(fd, st, paths_.archive(v.serial), bytes));
            Database ignored;
            uint64_t count = 0;
            BV_TRY(readLegacyFile(bytes, paths_.archive(v.serial), ignored, count, legacy));
        }
        for (const LegacyVersion &k : legacy) {
            if (k.name != name) continue;
            auto db = std::make_shared<Database>();
            BV_TRY(decodeDatabase(k.encoded, *db));
            commitCount = 0;  // a file of format 1 kept none
            out = std::move(db);
            return success();
        }
        return failure(Status::NOSUCHVERSION, "no version named " + name + " in " + paths_.archive(v.serial));
    }
    const bool current = v.serial == header_.serial;
    const std::string path = current ? paths_.file : paths_.archive(v.serial);
    int fd = -1;
    struct stat st;
    if (current) {
        fd = ::dup(fd_);
        if (fd < 0 || fstat(fd, &st) != 0) {
            if (fd >= 0) ::close(fd);
            return failure(Status::SYSTEMERROR, "cannot read " + path + ": " + errnoText());
        }
    } else {
        BV_TRY(openForReading(path, fd, st));
    }
    FileCloser guard{fd};
    FileHeader header;
    BV_TRY(readHeader(fd, path, header));
    if (!isTableFormat(header.format) || header.nonce != header_.nonce || header.serial != v.serial)
        return failure(Status::DBNOTINIT, path + " does not hold the version " + name);
    const uint64_t end = v.offset ? v.offset : header.tableLength;
    Opened opened;
    BV_TRY(openTable(fd, st, path, header, end, opened));
    if (opened.log.offset != end) return failure(Status::DBNOTINIT, path + " does not hold the version " + name);
    commitCount = opened.log.commitCount;
    out = std::move(opened.state);
    return success();
}

}  // namespace bv
