// Transactions and version access. A read-write transaction holds the write lock for its whole
// life, so the committed image it started from (the connection's cache, read after taking the
// lock) is still the file's state when it commits.
#include "transactions.h"

#include <algorithm>
#include <map>

#include "connections.h"
#include "selections.h"

namespace bv {
namespace {

Outcome checkConnected(const Connection &c) {
    if (!c.connected) return failure(Status::INVALCONNECTIONSTATE, "the connection is not connected to a database");
    return success();
}

// Brings the cached committed image up to the file's state.
Outcome refreshCache(Connection &c) {
    uint64_t nonce = 0, generation = 0;
    // Reading the stamp spares a full read when nothing was committed since. Both numbers must
    // match: a database created anew under the same name could reach the same generation, but has
    // its own random nonce.
    BV_TRY(readStamp(c.paths.file, nonce, generation));
    if (c.cache.database && c.cache.nonce == nonce && c.cache.generation == generation) return success();
    // Read into a local image, so a failed read leaves the old cache whole.
    Image image;
    BV_TRY(readImage(c.paths.file, image));
    c.cache = std::move(image);
    return success();
}

// The highest identifier this process has handed out per database file: an aborted transaction
// writes nothing, yet the identifiers it handed out must not name other objects later.
std::map<std::string, ObjectId> &handedOutIds() {
    static std::map<std::string, ObjectId> ids;
    return ids;
}

// Raises the file's mark to the working copy's nextId. With a committed nextId of 50 and an
// aborted transaction that reached 58, the mark becomes 58 and the next transaction starts there.
// Without a working copy nothing was handed out.
void noteHandedOut(const Connection &c) {
    if (!c.access.working) return;
    ObjectId &mark = handedOutIds()[c.paths.file];
    mark = std::max(mark, c.access.working->nextId);
}

// Returns the access to None and is the common end of commit, abort and version access. It clears
// the selection undo records, so whoever needs them must use them first. It also runs when no
// write lock was taken.
void resetAccess(Connection &c) {
    AccessState &a = c.access;
    a.kind = AccessKind::None;
    a.writable = false;
    a.transactionNumber = 0;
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
    // The lock is taken before the cache is refreshed. In the other order another process could
    // commit in between, and this transaction would then overwrite that commit with a state built
    // on the older one.
    if (writable) BV_TRY(c.access.lock.acquire(c.paths.lock, c.options.lockWaitMilliseconds));
    Outcome loaded = refreshCache(c);
    if (!loaded.ok()) {
        // The access kind is still None here, so no later commit or abort would release the lock.
        c.access.lock.release();
        return loaded;
    }
    AccessState &a = c.access;
    if (writable) {
        // A copy of its own: the cached image stays as committed, which is why an abort only has
        // to drop the copy.
        a.working = std::make_shared<Database>(*c.cache.database);
        // Skips the identifiers that aborted transactions used up. firstNewId is taken after this
        // step, so it marks the first identifier this transaction can hand out.
        a.working->nextId = std::max(a.working->nextId, handedOutIds()[c.paths.file]);
        a.firstNewId = a.working->nextId;
    } else {
        // Shares the cached database instead of copying it. The shared pointer keeps it alive even
        // if the cache is replaced later.
        a.snapshot = c.cache.database;
    }
    a.kind = AccessKind::Transaction;
    a.writable = writable;
    a.transactionNumber = number;
    return success();
}

// The state and prefix checks come before the write, and the access is reset only after it
// succeeded. A failed commit therefore leaves the transaction open, with its lock and working
// copy, to be tried again or aborted.
Outcome commitTransaction(Connection &c, const char *prefix, const char **versionName) {
    if (c.access.kind != AccessKind::Transaction) return failure(Status::NOTRANS, "no transaction is open");
    if (prefix) {
        // The cap of 32 keeps the full name within 64 characters: 32, an underscore and at most 20
        // digits of a 64-bit generation make 53.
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
    Image next;
    next.nonce = c.cache.nonce;
    next.generation = c.cache.generation + 1;
    next.database = c.access.working;
    next.versions = c.cache.versions;
    std::string name;
    if (prefix) {
        // Prefix "rel" on a database at generation 6 gives "rel_7". The generation grows with each
        // commit, so a repeated prefix still makes a new name.
        name = std::string(prefix) + "_" + std::to_string(next.generation);
        next.versions.push_back(NamedVersion{name, encodeDatabase(*c.access.working)});
    }
    BV_TRY(writeImage(c.paths, next));
    // The image just written becomes the cache, so the next start finds a matching stamp and need
    // not read the file again. resetAccess then drops the writable pointer to the same database.
    c.cache = std::move(next);
    resetAccess(c);
    if (prefix) c.versionName = name;
    // Points into the connection's own string, not the local name, which ends with this function.
    if (versionName) *versionName = prefix ? c.versionName.c_str() : nullptr;
    return success();
}

Outcome abortTransaction(Connection &c) {
    if (c.access.kind != AccessKind::Transaction) return failure(Status::NOTRANS, "no transaction is open");
    dropAccess(c);
    return success();
}

// Takes no lock. The view is complete before the access state changes, so an unknown name or a
// failed decode leaves the access at None.
Outcome startVersionAccess(Connection &c, const char *versionName) {
    BV_TRY(checkConnected(c));
    if (c.access.kind == AccessKind::Version) return failure(Status::NESTEDVERSION, "version access is open already");
    if (c.access.kind == AccessKind::Transaction) return failure(Status::TRANSOPENED, "a transaction is open; end it first");
    BV_TRY(refreshCache(c));
    std::shared_ptr<const Database> view;
    if (!versionName) {
        view = c.cache.database;
    } else {
        for (const NamedVersion &v : c.cache.versions) {
            if (v.name != versionName) continue;
            // A named version is decoded into a database of its own, separate from the cached one.
            auto db = std::make_shared<Database>();
            BV_TRY(decodeDatabase(v.encoded, *db));
            view = std::move(db);
        }
        if (!view) return failure(Status::NOSUCHVERSION, std::string("no version named ") + versionName);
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
    // This may run inside a transaction. A writer holds the lock, so the stamp still matches and
    // the cache that commit builds on stays put; a reader keeps its own snapshot.
    BV_TRY(refreshCache(c));
    out.clear();
    for (const NamedVersion &v : c.cache.versions) out.push_back(v.name);
    return success();
}

}  // namespace bv
