// Transactions and version access of a connection.
//
// States of a connected connection's access: None, Transaction or Version.
// - None: neither reads nor writes (BRENVIK_NOTRANORVERSION for a read, BRENVIK_NOTRANS for a
//   write).
// - Transaction: starts from the last committed state on disk, so it sees every commit made
//   before it started, by any process. In the data access modes BV_DATA_MODIFICATION (0) and
//   BV_DATA_DEFINITION (2) it is read-write: it holds the database's write lock (locking.h) from
//   start to end, waiting for it at most the connection's lock wait time, and works on a private
//   copy (made in O(1), object_store.h) that commit writes to the file atomically
//   (database_file.h) and abort drops, restoring the state at its start exactly. In BV_DATA_READONLY (1) it takes no lock, reads the committed
//   state and refuses writes (BRENVIK_OPDENIED). Identifiers that an aborted transaction handed
//   out are not handed out again by later transactions of the same process while the library stays
//   loaded (process_state.h).
// - Version: reads the latest committed state (no name) or a named version and refuses writes
//   (BRENVIK_VERSIONMODE).
// A transaction belongs to the process that started it. A child made by fork holds a copy: there
// commit and abort are refused (BRENVIK_TRANSNOTALLOWED) and write nothing, and dropping the copy
// (disconnect, free, the child's end) neither writes nor releases the parent's lock (locking.h).
// A transaction cannot start inside a transaction (BRENVIK_NESTEDTRANS) or version access
// (BRENVIK_VERSIONMODE); version access cannot start inside version access
// (BRENVIK_NESTEDVERSION) or a transaction (BRENVIK_TRANSOPENED).
//
// Named versions: a commit with a prefix keeps the state it commits under the name
// "<prefix>_<generation>" (generation: the database's commit count after this commit), kept with
// the database file (database_file.h). The prefix is a plain name of 1 to 32 letters, digits or underscores; a bad
// prefix fails the commit with BRENVIK_INVALARG before anything is written and leaves the
// transaction open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "database.h"
#include "locking.h"
#include "status.h"

namespace bv {

class Connection;

enum class AccessKind { None, Transaction, Version };

// An undo record for a selection member that a removal took out during a transaction.
struct SelectionUndo {
    int32_t selection;
    size_t position;
    ObjectId object;
};

struct AccessState {
    AccessKind kind = AccessKind::None;
    bool writable = false;
    int32_t transactionNumber = 0;
    pid_t process = 0;                         // the process that started the transaction
    std::shared_ptr<const Database> snapshot;  // what reads see when not writable
    std::shared_ptr<Database> working;         // the private copy of a read-write transaction
    WriteLock lock;
    ObjectId firstNewId = 0;                   // identifiers from here on were made in it
    std::vector<SelectionUndo> selectionUndo;
};

Outcome startTransaction(Connection &c, int32_t number);
// Commits: a read-write transaction writes its state (and, with a prefix, a named version whose
// name is handed back in *versionName: library-owned text valid until the connection's next commit
// or its free; null when no version was made). A read-only transaction just ends.
// BRENVIK_NOTRANS without a transaction, BRENVIK_TRANSNOTALLOWED for one another process started.
// A failure before the commit point leaves the transaction open; once the commit point is passed
// (database_file.h) the transaction ends, also when the outcome is a failure that says what is not
// known of the commit, or something throws.
Outcome commitTransaction(Connection &c, const char *prefix, const char **versionName);
// Ends the transaction dropping its changes. BRENVIK_NOTRANS without a transaction,
// BRENVIK_TRANSNOTALLOWED for one another process started.
Outcome abortTransaction(Connection &c);
// BRENVIK_NOSUCHVERSION for an unknown name.
Outcome startVersionAccess(Connection &c, const char *versionName);
// BRENVIK_NOVERSIONACCESS without version access.
Outcome endVersionAccess(Connection &c);
// Ends whatever access is open without writing (disconnect and free).
void dropAccess(Connection &c);

// The names of the database's named versions, oldest first (for tests and the shell).
Outcome listVersions(Connection &c, std::vector<std::string> &out);

}  // namespace bv
