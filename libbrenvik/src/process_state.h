// The library's process-wide state: every table that lasts while the library is loaded, held by
// one owner with one teardown.
//
// The state is made at its first use and ended once: when the process ends (a return from main,
// exit, a host that quits) or when the library is unloaded (dlclose; Octave unloads it with its
// last command module, on clear all, clear functions or clear -f). The teardown first frees every
// connection through the ordinary path, while every table that path goes through is whole: open
// transactions end without writing (their changes are gone), version access ends, write locks are
// released, database files are closed and unmapped, and streams, selections, SQL statements and
// list positions go with their connections. Then the tables themselves go. So nothing of this
// process holds a database's lock after an unload, and a new load starts from nothing (handles
// count from 1 again).
//
// The teardown runs from an object made when the library is loaded, before any state, so it runs
// after the exit handlers a program registers once running (they may still use the library). A
// call after the teardown, which only an exit handler registered before the library was loaded
// can make, finds a new empty state that the operating system reclaims.
//
// In a child made by fork the teardown ends the child's copies: a transaction or write lock its
// parent started is let go without unlocking or writing (locking.h, transactions.h).
//
// Only constants stay outside: the type rows of values.cpp, which have no destructor, and the empty
// stand-ins of Value and of the SQL executor, whose destructors free nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <unordered_set>
#include <utility>
#include <vector>

#include "connections.h"
#include "database.h"
#include "selections.h"
#include "sql_statements.h"
#include "streams.h"

namespace bv {

class TableFile;

// A file as the system knows it, whatever path reached it.
using FileKey = std::pair<dev_t, ino_t>;

struct ConnectionTable {
    std::map<int32_t, std::unique_ptr<Connection>> live;
    int32_t nextHandle = 1;
    int32_t current = 0;
    std::vector<ConnectionReleaseHook> hooks;
};

struct Stream {
    int32_t handle = 0;
    int32_t connection = 0;
    StreamKind kind = StreamKind::Objects;
    std::vector<ObjectId> items;
    std::vector<uint32_t> flags;
    size_t position = 0;
};

struct StreamTable {
    std::map<int32_t, Stream> open;
    int32_t nextHandle = 1;
};

struct SelectionTable {
    std::map<int32_t, Selection> live;
    int32_t nextHandle = 1;
};

struct StatementTable {
    std::map<int32_t, sql::SqlStatement> live;
    int32_t next = 1;
};

// Current list positions of a connection: (object, attribute) -> position.
using ListPositions = std::map<std::pair<ObjectId, ObjectId>, size_t>;

// Members that other members' destructors use come first, so that they go last; by the time the
// members go, the teardown has emptied the tables anyway.
struct ProcessState {
    std::string lastError;                                         // errors.cpp
    std::unordered_set<void *> handedOutNames;                     // memory.cpp
    std::map<FileKey, pid_t> heldLocks;                            // locking.cpp
    std::map<FileKey, std::weak_ptr<const TableFile>> openTables;  // table_file.cpp
    uint64_t lastStamp = 0;                                        // transactions.cpp
    std::map<std::string, ObjectId> handedOutIds;                  // transactions.cpp
    std::map<int32_t, Value> zeroValues;                           // objects.cpp, by type
    ConnectionTable connections;                                   // connections.cpp
    StreamTable streams;                                           // streams.cpp
    SelectionTable selections;                                     // selections.cpp
    StatementTable statements;                                     // sql_statements.cpp
    std::map<int32_t, ListPositions> listPositions;                // values_ops.cpp
};

// The state, made at the first call (and again at a call after the teardown).
ProcessState &processState();

}  // namespace bv
