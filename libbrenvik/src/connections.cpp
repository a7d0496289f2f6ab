// The connection table and the current connection.
#include "connections.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <unistd.h>

#include "process_state.h"
#include "selections.h"
#include "streams.h"

namespace bv {
namespace {

// Keeps the process's connections in one table, reached by integer handle, along with the handle
// of the current one. A connection is allocated, connected to a database on this machine,
// disconnected and freed, and its handle outlasts a disconnect. Reads and writes on the current
// connection go through currentReadView and currentWriteView, which find it and let its access
// state decide which database state it gets, if any. Disconnecting and freeing share
// releaseResources, which also runs the registered hooks.
ConnectionTable &table() { return processState().connections; }

bool sameHostName(const std::string &a, const std::string &b) {
    // The sizes must match first, because std::equal with three iterators reads as many characters
    // of b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char above 127 may have.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Ends everything a connection holds in its database (and, when freeing, the rest).
void releaseResources(Connection &c, bool freeing) {
    dropAccess(c);
    closeStreamsOf(c);
    freeSelectionsOf(c);
    // Hooks run while the connection is still in the table, so they can look it up by handle. A
    // hook must not register another one: growing the vector would invalidate this loop.
    for (ConnectionReleaseHook hook : table().hooks) hook(c.handle);
    if (freeing) {
        // List storage survives a disconnect and is given back only when the connection is freed.
        c.listStorage.clear();
        c.listStorage.shrink_to_fit();
    }
}

}  // namespace

Outcome Connection::readView(const Database *&db) const {
    if (!connected) return failure(Status::INVALCONNECTIONSTATE, "the connection is not connected to a database");
    if (access.kind == AccessKind::None)
        return failure(Status::NOTRANORVERSION, "reading needs a transaction or version access");
    // A writable transaction reads its own working state, uncommitted changes included; any other
    // access reads its snapshot.
    db = access.writable ? access.working.get() : access.snapshot.get();
    db->store.trimDecoded();
    return success();
}

Outcome Connection::writeView(Database *&db) {
    if (!connected) return failure(Status::INVALCONNECTIONSTATE, "the connection is not connected to a database");
    // The order of these tests picks the status: version access is reported as VERSIONMODE before
    // the writable test could report it as OPDENIED.
    if (access.kind == AccessKind::None) return failure(Status::NOTRANS, "changing the database needs a transaction");
    if (access.kind == AccessKind::Version) return failure(Status::VERSIONMODE, "version access only reads");
    if (!access.writable) return failure(Status::OPDENIED, "the transaction is read-only (data access mode)");
    db = access.working.get();
    db->store.trimDecoded();
    return success();
}

bool isServedHost(const std::string &host) {
    if (host == "localhost" || host == "127.0.0.1") return true;
    char name[256] = {};
    // The buffer starts zeroed and its last byte is withheld from the call, so even a name cut
    // short stays terminated.
    if (gethostname(name, sizeof name - 1) != 0 || !*name) return false;
    if (sameHostName(host, name)) return true;
    std::string shortName(name);
    // A machine named db1.example.org also answers to db1. Without a dot, find gives npos and the
    // whole name is kept.
    shortName = shortName.substr(0, shortName.find('.'));
    return sameHostName(host, shortName);
}

Outcome allocateConnection(int32_t &handle) {
    ConnectionTable &t = table();
    // Handles only count up and are not reused, so a stale one fails the lookup instead of
    // reaching a newer connection. Stopping at INT32_MAX keeps the increment below from
    // overflowing.
    if (t.nextHandle == INT32_MAX) return failure(Status::EXCEEDSLIMIT, "no connection handles are left");
    auto c = std::make_unique<Connection>();
    c->handle = t.nextHandle++;
    handle = c->handle;
    t.live.emplace(handle, std::move(c));
    return success();
}

Outcome connection(int32_t handle, Connection *&out) {
    auto &live = table().live;
    auto it = live.find(handle);
    if (it == live.end()) return failure(Status::INVALCONNECTION, "no connection with handle " + std::to_string(handle));
    // The table keeps ownership; the pointer is good until the connection is freed, and adding
    // others does not move it.
    out = it->second.get();
    return success();
}

// The last two arguments are accepted but ignored.
Outcome connectDatabase(int32_t handle, const char *host, const char *database, const char *, const char *) {
    Connection *c = nullptr;
    BV_TRY(connection(handle, c));
    if (c->connected) return failure(Status::INVALCONNECTIONSTATE, "the connection is connected already");
    if (!host || !database) return failure(Status::NULLPOINTER, "a host and a database name are needed");
    if (!isServedHost(host)) return failure(Status::NOSUCHHOST, std::string("unknown host ") + host);
    DatabasePaths paths;
    BV_TRY(databasePaths(database, paths));
    std::unique_ptr<DatabaseFile> file;
    // The file is opened before any field is set, so a failure up to here leaves the connection
    // unconnected and free to try again.
    BV_TRY(DatabaseFile::open(paths, file));
    c->host = host;
    c->databaseName = database;
    c->paths = std::move(paths);
    c->file = std::move(file);
    c->connected = true;
    return success();
}

Outcome disconnectDatabase(int32_t handle) {
    Connection *c = nullptr;
    BV_TRY(connection(handle, c));
    if (!c->connected) return failure(Status::INVALCONNECTIONSTATE, "the connection is not connected");
    // Resources go first, while the file is still open and the connection still counts as
    // connected. The handle stays valid, and current if it was, so it can be connected again.
    releaseResources(*c, false);
    c->connected = false;
    c->file.reset();
    return success();
}

Outcome freeConnection(int32_t handle) {
    Connection *c = nullptr;
    BV_TRY(connection(handle, c));
    // There is no test for being connected, so after a disconnect the hooks run a second time for
    // the same handle and must cope with having nothing left to release.
    releaseResources(*c, true);
    ConnectionTable &t = table();
    if (t.current == handle) t.current = 0;
    // Destroys the connection; c and any other pointer to it dangle from here on.
    t.live.erase(handle);
    return success();
}

Outcome setCurrentConnection(int32_t handle) {
    Connection *c = nullptr;
    BV_TRY(connection(handle, c));
    // The connection need not be connected; readView and writeView report that later. An unknown
    // handle leaves the current one unchanged.
    table().current = handle;
    return success();
}

Outcome noCurrentConnection() {
    table().current = 0;
    return success();
}

int32_t currentConnectionHandle() { return table().current; }

Outcome currentConnection(Connection *&out) {
    int32_t handle = table().current;
    if (handle == 0) return failure(Status::NOCURRENTCONNECTION, "no connection is current");
    return connection(handle, out);
}

Outcome currentReadView(Connection *&c, const Database *&db) {
    // From here c is set even if the view is then refused, so callers must go by the outcome and
    // not by c.
    BV_TRY(currentConnection(c));
    return c->readView(db);
}

Outcome currentWriteView(Connection *&c, Database *&db) {
    BV_TRY(currentConnection(c));
    return c->writeView(db);
}

Outcome setConnectionOption(int32_t handle, int32_t option, int32_t value) {
    Connection *c = nullptr;
    BV_TRY(connection(handle, c));
    // Options can be set before connecting. Each value is checked before it is stored, so a
    // refused one leaves the earlier setting in place.
    ConnectionOptions &o = c->options;
    switch (option) {
    case kOptionPriority:
        if (value < 0 || value > 3) return failure(Status::INVALPRIO, "a priority is 0 to 3, not " + std::to_string(value));
        o.priority = value;
        return success();
    case kOptionLockWaitTime:
        if (value < -1)
            return failure(Status::INVALWAITTIME, "a lock wait time is -1 (forever), 0 or a number of milliseconds, not " +
                                                      std::to_string(value));
        o.lockWaitMilliseconds = value;
        return success();
    case kOptionDataAccessMode:
        if (value < 0 || value > 2)
            return failure(Status::INVALDATAACCESSMODE, "a data access mode is 0 to 2, not " + std::to_string(value));
        o.dataAccessMode = value;
        return success();
    case kOptionLockingPolicy:
        if (value < 0 || value > 1) return failure(Status::INVALLOCK, "a locking policy is 0 or 1, not " + std::to_string(value));
        o.lockingPolicy = value;
        return success();
    default:
        return failure(Status::INVALCONNECTOPTION, "no connection option " + std::to_string(option));
    }
}

void addConnectionReleaseHook(ConnectionReleaseHook hook) {
    std::vector<ConnectionReleaseHook> &hooks = table().hooks;
    // Null and repeated hooks are ignored, so registering twice still gives one call per release.
    if (hook && std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

void freeAllConnections() {
    std::vector<int32_t> handles;
    // The handles are copied first because freeConnection erases from the very map being walked.
    for (const auto &entry : table().live) handles.push_back(entry.first);
    for (int32_t h : handles) freeConnection(h);
    table().current = 0;
}

}  // namespace bv
