// Transactions and version access. A read-write transaction holds the write lock for its whole
// life, so the committed state it started from (the connection's file view, brought up to date
// after taking the lock) is still the file's state when it commits.
#include "transactions.h"

#include <algorithm>
#include <map>
#include <unistd.h>

#include "connections.h"
#include "process_state.h"
#include "selections.h"

namespace bv {
namespace {

Outcome checkConnected(const Connection &c) {
    if (!c.connected) return failure(Status::INVALCONNECTIONSTATE, "the connection is not connected to a database");
    return success();
}

// Commit and abort are the starting process's: a copy made by fork writes nothing for it.
Outcome checkStartedHere(const Connection &c) {
    if (c.access.process == getpid()) return success();
    return failure(Status::TRANSNOTALLOWED,
                   "the transaction was started by another process (" + std::to_string(c.access.process) +
                       ", of which this one is a copy made by fork): only it can commit or abort it");
}

// Marks the changes of each transaction apart (object_store.h).
uint64_t nextStamp() { return ++processState().lastStamp; }

// The highest identifier this process has handed out per database file: an aborted transaction
// writes nothing, yet the identifiers it handed out must not name other objects later.
std::map<std::string, ObjectId> &handedOutIds() { return processState().handedOutIds; }

// Raises the file's mark to the working copy's nextId. With a committed nextId of 50 and an
// aborted transaction that reached 58, the mark becomes 58 and the next transaction starts there.
// Without a working copy nothing was handed out.
void noteHandedOut(const Connection &c) {
    if (!c.access.working) return;
    ObjectId &mark = handedOutIds()[c.paths.file];
    mark = std::max(mark, c.access.working->nextId);
}

void resetAccess(Connection &c) {
    AccessState &a = c.access;
    a.kind = AccessKind::None;
    a.writable = false;
    a.transactionNumber = 0;
    a.process = 0;
    a.snapshot.reset();
    a.working.reset();
    a.lock.release();
    a.firstNewId = 0;
    a.selectionUndo.clear();
}

}  // namespace

Outcome startTransaction(Connection &c, int32_t number) {
    BV_TRY(checkConnected(c));
    if (c.access.kind == AccessKind::Transaction) return failure(Status::NESTEDTRANS, "a transaction is open already");
    if (c.access.kind == AccessKind::Version) return failure(Status::VERSIONMODE, "version access is open; end it first");
    bool writable = c.options.dataAccessMode != kDataReadOnly;
    if (writable) BV_TRY(c.access.lock.acquire(c.paths.lock, c.options.lockWaitMilliseconds));
    Outcome loaded = c.file->refresh();
    if (loaded.ok() && writable) loaded = c.file->checkWritable();
    if (!loaded.ok()) {
        c.access.lock.release();
        return loaded;
    }
    AccessState &a = c.access;
    if (writable) {
        a.working = std::make_shared<Database>(*c.file->state());
        a.working->beginChanges(nextStamp());
        a.working->nextId = std::max(a.working->nextId, handedOutIds()[c.paths.file]);
        a.firstNewId = a.working->nextId;
    } else {
        a.snapshot = c.file->state();
    }
    a.kind = AccessKind::Transaction;
    a.writable = writable;
    a.transactionNumber = number;
    a.process = getpid();
    return success();
}

Outcome commitTransaction(Connection &c, const char *prefix, const char **versionName) {
    if (c.access.kind != AccessKind::Transaction) return failure(Status::NOTRANS, "no transaction is open");
    BV_TRY(checkStartedHere(c));
    if (prefix) {
        Outcome plain = checkPlainName(prefix, 32);
        if (!plain.ok())
            return failure(Status::INVALARG, "a version prefix has 1 to 32 letters, digits or underscores");
    }
    if (!c.access.writable) {
        if (prefix) return failure(Status::OPDENIED, "a read-only transaction makes no version");
        resetAccess(c);
        if (versionName) *versionName = nullptr;
        return success();
    }
    std::string name;
    if (prefix) name = std::string(prefix) + "_" + std::to_string(c.file->commitCount() + 1);
    // Past its commit point a commit stands and the transaction ends, whatever fails after it.
    bool done = false;
    Outcome committed;
    try {
        committed = c.file->commit(c.access.working, prefix ? &name : nullptr, done);
    } catch (...) {
        if (!done) throw;
    }
    if (!done) return committed;
    resetAccess(c);
    if (prefix) c.versionName.swap(name);
    if (versionName) *versionName = prefix ? c.versionName.c_str() : nullptr;
    return committed;
}

Outcome abortTransaction(Connection &c) {
    if (c.access.kind != AccessKind::Transaction) return failure(Status::NOTRANS, "no transaction is open");
    BV_TRY(checkStartedHere(c));
    dropAccess(c);
    return success();
}

Outcome startVersionAccess(Connection &c, const char *versionName) {
    BV_TRY(checkConnected(c));
    if (c.access.kind == AccessKind::Version) return failure(Status::NESTEDVERSION, "version access is open already");
    if (c.access.kind == AccessKind::Transaction) return failure(Status::TRANSOPENED, "a transaction is open; end it first");
    BV_TRY(c.file->refresh());
    std::shared_ptr<const Database> view = c.file->state();
    if (versionName) {
        // Another process may have converted the file since the refresh, removing the archive the
        // version was read from: the file read anew holds it.
        Outcome opened = c.file->openVersion(versionName, view);
        if (!opened.ok() && c.file->refresh().ok() && c.file->openVersion(versionName, view).ok()) opened = success();
        BV_TRY(opened);
    }
    c.access.kind = AccessKind::Version;
    c.access.writable = false;
    c.access.snapshot = std::move(view);
    return success();
}

Outcome endVersionAccess(Connection &c) {
    if (c.access.kind != AccessKind::Version) return failure(Status::NOVERSIONACCESS, "no version access is open");
    resetAccess(c);
    return success();
}

// The order matters: noteHandedOut reads the working copy, and the selection undo needs its
// records, both of which resetAccess discards. For version access, or when nothing is open, only
// the reset has an effect.
void dropAccess(Connection &c) {
    noteHandedOut(c);
    if (c.access.kind == AccessKind::Transaction && c.access.writable) undoSelectionChanges(c);
    resetAccess(c);
}

Outcome listVersions(Connection &c, std::vector<std::string> &out) {
    BV_TRY(checkConnected(c));
    BV_TRY(c.file->refresh());
    out = c.file->versionNames();
    return success();
}

}  // namespace bv
