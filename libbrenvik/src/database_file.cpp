// A database file: opening, catching up, commits, checkpoints and named versions (the steps are
// listed in database_file.h).
#include "database_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "codec.h"
#include "commit_log.h"
#include "files.h"

namespace bv {
namespace {

bool gCheckpointEveryCommit = false;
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
        ssize_t r = ::pread(fd, static_cast<uint8_t *>(buf) + done, n - done, static_cast<off_t>(offset + done));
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
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return failure(Status::SYSTEMERROR, "cannot write " + path + ": " + errnoText());
        done += static_cast<size_t>(n);
    }
    return success();
}

// A file's table and what its log says up to `limit`: the state, where the log stands, and the
// versions that its records named.
struct Opened {
    std::shared_ptr<const TableFile> table;
    FileHeader header;
    std::shared_ptr<const Database> state;
    LogPosition log;
    std::vector<NamedVersion> versions;
};

Outcome openTable(int fd, const struct stat &st, const std::string &path, const FileHeader &header, uint64_t limit,
                  Opened &out) {
    TableContents contents;
    std::shared_ptr<const TableFile> table;
    BV_TRY(TableFile::open(fd, static_cast<uint64_t>(st.st_size), path, header, table, contents));
    auto db = std::make_shared<Database>();
    db->nextId = contents.nextId;
    db->schema = std::move(contents.schema);
    db->store = ObjectStore(table);
    db->rebuildDerived();
    LogPosition log{header.tableLength, header.checksum, header.commitCount};
    const uint64_t end = std::min<uint64_t>(limit, static_cast<uint64_t>(st.st_size));
    if (end > log.offset) {
        std::string tail(static_cast<size_t>(end - log.offset), '\0');
        size_t got = 0;
        BV_TRY(readAt(fd, &tail[0], tail.size(), log.offset, path, &got));
        BV_TRY(replayLog(reinterpret_cast<const uint8_t *>(tail.data()), got, end, header.serial, log, *db,
                         contents.versions));
    }
    out.table = std::move(table);
    out.header = header;
    out.state = std::move(db);
    out.log = log;
    out.versions = std::move(contents.versions);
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

}  // namespace

void setCheckpointEveryCommit(bool every) { gCheckpointEveryCommit = every; }

DatabaseFile::~DatabaseFile() {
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
    struct stat st;
    if (fstat(fd, &st) != 0) return failure(Status::SYSTEMERROR, "cannot read " + paths_.file + ": " + errnoText());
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
        opened.state = std::move(db);
        opened.log.commitCount = commitCount;
        for (const LegacyVersion &v : legacy) opened.versions.push_back(NamedVersion{v.name, 0, 0, kVersionInWholeFile});
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    guard.fd = -1;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    header_ = opened.header;
    table_ = std::move(opened.table);
    log_ = opened.log;
    state_ = std::move(opened.state);
    versions_ = std::move(opened.versions);
    legacyVersions_ = std::move(legacy);
    return success();
}

Outcome DatabaseFile::refresh() {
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
    if (fstat(fd_, &st) != 0) return failure(Status::SYSTEMERROR, "cannot read " + paths_.file + ": " + errnoText());
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const bool afterRecord = log_.offset > header_.tableLength;
    if (size < log_.offset) return reload();
    if (size == log_.offset && !afterRecord) return success();
    const uint64_t from = afterRecord ? log_.offset - 8 : log_.offset;
    std::string tail(static_cast<size_t>(size - from), '\0');
    size_t got = 0;
    BV_TRY(readAt(fd_, &tail[0], tail.size(), from, paths_.file, &got));
    if (afterRecord) {
        uint64_t last = 0;
        if (got >= 8) std::memcpy(&last, tail.data(), 8);
        if (got < 8 || last != log_.chain) return reload();
    }
    const size_t skip = static_cast<size_t>(log_.offset - from);
    auto next = std::make_shared<Database>(*state_);
    LogPosition at = log_;
    std::vector<NamedVersion> found;
    Outcome replayed = replayLog(reinterpret_cast<const uint8_t *>(tail.data()) + skip, got - skip, UINT64_MAX,
                                 header_.serial, at, *next, found);
    if (at.offset != log_.offset) {
        state_ = std::move(next);
        log_ = at;
        versions_.insert(versions_.end(), found.begin(), found.end());
    }
    return replayed;
}

Outcome DatabaseFile::reload() {
    int fd = -1;
    struct stat st;
    BV_TRY(openForReading(paths_.file, fd, st));
    return load(fd);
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

Outcome DatabaseFile::commit(std::shared_ptr<Database> working, const std::string *versionName) {
    const uint64_t tableLength = table_ ? header_.tableLength : 0;
    const uint64_t share = std::clamp(tableLength / 4, kMinCheckpointLog, kMaxCheckpointLog);
    uint64_t chain = 0;
    std::string record = encodeCommit(*working, log_, versionName, chain);
    if (!table_ || record.size() > share) {
        std::vector<NamedVersion> versions = versions_;
        if (versionName) versions.push_back(NamedVersion{*versionName, header_.serial + 1, 0, kVersionInFile});
        return checkpoint(*working, versions, log_.commitCount + 1);
    }
    BV_TRY(appendRecord(record));
    log_.offset += record.size();
    log_.chain = chain;
    ++log_.commitCount;
    if (versionName) versions_.push_back(NamedVersion{*versionName, header_.serial, log_.offset, kVersionInFile});
    working->store.forgetChanges();
    working->schemaChanged = false;
    state_ = std::move(working);
    const std::shared_ptr<const Database> committed = state_;  // the checkpoint replaces state_
    if (gCheckpointEveryCommit || log_.offset - tableLength > share || needsCheckpoint(*committed))
        checkpoint(*committed, versions_, log_.commitCount);  // the commit stands either way
    return success();
}

// Steps 1 and 2.
Outcome DatabaseFile::appendRecord(const std::string &record) {
    int fd = -1;
    struct stat st;
    BV_TRY(openDataFile(paths_.file, O_WRONLY, Status::SYSTEMERROR, fd, st));
    FileCloser guard{fd};
    if (st.st_dev != device_ || st.st_ino != inode_)
        return failure(Status::SYSTEMERROR, "the database file " + paths_.file + " was replaced during the transaction");
    if (static_cast<uint64_t>(st.st_size) > log_.offset && ::ftruncate(fd, static_cast<off_t>(log_.offset)) != 0)
        return failure(Status::SYSTEMERROR, "cannot write " + paths_.file + ": " + errnoText());
    Outcome written = writeAt(fd, record, log_.offset, paths_.file);
    if (written.ok()) commitStepDone(1);
    if (written.ok() && ::fdatasync(fd) != 0)
        written = failure(Status::SYSTEMERROR, "cannot flush " + paths_.file + ": " + errnoText());
    if (!written.ok()) {
        // Not durable: take it back, so that no reader counts it.
        if (::ftruncate(fd, static_cast<off_t>(log_.offset)) == 0) ::fdatasync(fd);
        return written;
    }
    commitStepDone(2);
    return success();
}

// Steps 3 to 7: the whole state as the table of a new file. For a commit by checkpoint this is the
// commit, and its failure the commit's; otherwise the caller lets a failure pass.
Outcome DatabaseFile::checkpoint(const Database &state, const std::vector<NamedVersion> &versions,
                                 uint64_t commitCount) {
    FileHeader header;
    header.nonce = header_.nonce;
    header.commitCount = commitCount;
    header.serial = header_.serial + 1;
    int fd = -1;
    struct stat created;
    BV_TRY(openDataFile(paths_.temp, O_WRONLY | O_CREAT | O_TRUNC, Status::SYSTEMERROR, fd, created));
    Outcome written = [&]() -> Outcome {
        FileCloser guard{fd};
        TableWriter table(fd, paths_.temp, header);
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
        contents.nextId = state.nextId;
        contents.schema = state.schema;
        contents.versions = versions;
        BV_TRY(table.finish(contents));
        commitStepDone(3);
        if (::fsync(fd) != 0) return failure(Status::SYSTEMERROR, "cannot flush " + paths_.temp + ": " + errnoText());
        commitStepDone(4);
        return success();
    }();
    auto abandon = [&](Outcome why) {
        ::unlink(paths_.temp.c_str());
        return why;
    };
    if (!written.ok()) return abandon(written);
    bool archive = false;
    for (const NamedVersion &v : versions)
        archive = archive || v.serial == header_.serial;
    if (archive) {
        const std::string path = paths_.archive(header_.serial);
        if (::link(paths_.file.c_str(), path.c_str()) != 0) {
            struct stat st;
            const bool ours = errno == EEXIST && ::lstat(path.c_str(), &st) == 0 && st.st_dev == device_ &&
                              st.st_ino == inode_;
            // Another file under that name is left from an earlier database of this name.
            const bool replaced = !ours && errno == EEXIST && ::unlink(path.c_str()) == 0 &&
                                  ::link(paths_.file.c_str(), path.c_str()) == 0;
            if (!ours && !replaced)
                return abandon(failure(Status::SYSTEMERROR, "cannot keep the named versions in " + path + ": " + errnoText()));
        }
    }
    commitStepDone(5);
    if (::rename(paths_.temp.c_str(), paths_.file.c_str()) != 0)
        return abandon(failure(Status::SYSTEMERROR, "cannot replace " + paths_.file + ": " + errnoText()));
    commitStepDone(6);
    syncFolder(paths_.folder);  // the rename made it; a failed flush does not undo that
    commitStepDone(7);
    // Read the new file back; should that fail, the next refresh tries again. Its objects are
    // those of `state`: the ones decoded already are not read again.
    int nfd = -1;
    struct stat st;
    if (openForReading(paths_.file, nfd, st).ok() && load(nfd).ok() && table_ && header_.serial == header.serial)
        state.store.forEachDecoded([&](const Shared<Object> &o) { table_->adopt(o); });
    return success();
}

Outcome DatabaseFile::openVersion(const std::string &name, std::shared_ptr<const Database> &out) const {
    auto v = std::find_if(versions_.begin(), versions_.end(), [&](const NamedVersion &k) { return k.name == name; });
    if (v == versions_.end()) return failure(Status::NOSUCHVERSION, "no version named " + name);
    if (v->place == kVersionInWholeFile) {
        std::vector<LegacyVersion> legacy = legacyVersions_;
        if (header_.format != 1) {
            int fd = -1;
            struct stat st;
            BV_TRY(openForReading(paths_.archive(v->serial), fd, st));
            FileCloser guard{fd};
            std::string bytes;
            BV_TRY(readWhole(fd, st, paths_.archive(v->serial), bytes));
            Database ignored;
            uint64_t count = 0;
            BV_TRY(readLegacyFile(bytes, paths_.archive(v->serial), ignored, count, legacy));
        }
        for (const LegacyVersion &k : legacy) {
            if (k.name != name) continue;
            auto db = std::make_shared<Database>();
            BV_TRY(decodeDatabase(k.encoded, *db));
            out = std::move(db);
            return success();
        }
        return failure(Status::NOSUCHVERSION, "no version named " + name + " in " + paths_.archive(v->serial));
    }
    const bool current = v->serial == header_.serial;
    const std::string path = current ? paths_.file : paths_.archive(v->serial);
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
    if (!isTableFormat(header.format) || header.nonce != header_.nonce || header.serial != v->serial)
        return failure(Status::DBNOTINIT, path + " does not hold the version " + name);
    const uint64_t end = v->offset ? v->offset : header.tableLength;
    Opened opened;
    BV_TRY(openTable(fd, st, path, header, end, opened));
    if (opened.log.offset != end) return failure(Status::DBNOTINIT, path + " does not hold the version " + name);
    out = std::move(opened.state);
    return success();
}

}  // namespace bv
