// Connections: the table of handles, the current connection, options, and the views that every
// operation reads or writes through.
//
// Handles are 1, 2, 3, ... in allocation order and never reused while the library is loaded; a
// freed handle names nothing (BRENVIK_INVALCONNECTION). A connection is allocated, then connected
// to one database (host "localhost", "127.0.0.1" or this machine's name: BRENVIK_NOSUCHHOST
// otherwise), then disconnected (and may connect again), then freed. Disconnect and free end an
// open transaction by abort (and version access), close the connection's streams and free its
// selections and (through the release hooks) its statements and list positions. At most one
// connection is current; BvCurrentConnection gives 0 when none is. User names and passwords are
// accepted and dropped: the engine has no accounts.
//
// Options (by number):
//   0 server execution priority  0..3, default 1 (BRENVIK_INVALPRIO otherwise); stored only
//   1 lock wait time             milliseconds, 0 no wait, -1 without limit, default 10000
//                                (BRENVIK_INVALWAITTIME below -1); bounds the write-lock wait
//   2 data access mode           0 modification, 1 read-only, 2 definition, default 0
//                                (BRENVIK_INVALDATAACCESSMODE otherwise); read at transaction start
//   3 locking policy             0 default, 1 access for update, default 0 (BRENVIK_INVALLOCK
//                                otherwise); stored only
// Any other option number: BRENVIK_INVALCONNECTOPTION. Options can be set in any state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database.h"
#include "status.h"
#include "database_file.h"
#include "storage.h"
#include "transactions.h"

namespace bv {

struct ConnectionOptions {
    int32_t priority = 1;
    int32_t lockWaitMilliseconds = 10000;
    int32_t dataAccessMode = 0;
    int32_t lockingPolicy = 0;
};

enum ConnectionOption : int32_t {
    kOptionPriority = 0,
    kOptionLockWaitTime = 1,
    kOptionDataAccessMode = 2,
    kOptionLockingPolicy = 3,
};
constexpr int32_t kDataModification = 0;
constexpr int32_t kDataReadOnly = 1;
constexpr int32_t kDataDefinition = 2;

class Connection {
public:
    int32_t handle = 0;
    bool connected = false;
    std::string host;
    std::string databaseName;
    DatabasePaths paths;
    ConnectionOptions options;
    AccessState access;

    std::vector<int32_t> streams;     // open streams, in opening order
    std::vector<int32_t> selections;  // live selections, in making order
    std::string versionName;          // the last version name handed out by a commit
    // Storage handed out by list reads (BvGetListElements and the like): reused by the next list
    // read on this connection, released when it is freed.
    std::vector<uint8_t> listStorage;
    // The database file: its committed state, kept up to date at each transaction start.
    std::unique_ptr<DatabaseFile> file;

    // What reads see: BRENVIK_NOTRANORVERSION without a transaction or version access,
    // BRENVIK_INVALCONNECTIONSTATE when not connected. Every operation starts with one of the two
    // views, and each is a trim point of the view's table (table_file.h): no pointer into an
    // object read before it is used after it.
    Outcome readView(const Database *&db) const;
    // What writes change: BRENVIK_NOTRANS without a transaction, BRENVIK_VERSIONMODE under
    // version access, BRENVIK_OPDENIED in a read-only transaction.
    Outcome writeView(Database *&db);
};

Outcome allocateConnection(int32_t &handle);
// BRENVIK_INVALCONNECTION, BRENVIK_INVALCONNECTIONSTATE (already connected), BRENVIK_NULLPOINTER
// (host or name null), BRENVIK_NOSUCHHOST, the name checks of storage.h, BRENVIK_NOSUCHDB, and
// the refusals of DatabaseFile::open for a damaged file.
Outcome connectDatabase(int32_t handle, const char *host, const char *database, const char *user,
                        const char *password);
// BRENVIK_INVALCONNECTIONSTATE when not connected.
Outcome disconnectDatabase(int32_t handle);
Outcome freeConnection(int32_t handle);
Outcome setCurrentConnection(int32_t handle);
Outcome noCurrentConnection();
int32_t currentConnectionHandle();  // 0 when none is current
Outcome setConnectionOption(int32_t handle, int32_t option, int32_t value);

// The live connection of a handle: BRENVIK_INVALCONNECTION.
Outcome connection(int32_t handle, Connection *&out);
// The current connection: BRENVIK_NOCURRENTCONNECTION.
Outcome currentConnection(Connection *&out);
// The current connection and what it reads / writes, in one step for the C entries.
Outcome currentReadView(Connection *&c, const Database *&db);
Outcome currentWriteView(Connection *&c, Database *&db);

// Whether a host name is served by the embedded engine.
bool isServedHost(const std::string &host);

// Called with a connection's handle when it disconnects or is freed, so that other parts (SQL
// statements, list positions) release what belongs to it. Hooks are kept with the connection table
// (process_state.h); adding one that is there already does nothing.
using ConnectionReleaseHook = void (*)(int32_t handle);
void addConnectionReleaseHook(ConnectionReleaseHook hook);

// Frees every connection (the teardown of process_state.h, and tests); handles keep counting.
void freeAllConnections();

}  // namespace bv
