// Database files: where they live, their format, and the atomic commit.
//
// A database named N is the file "N.bvdb" in the data folder: $BRENVIK_DATA when set and not
// empty, else $HOME/.brenvik/data, else (HOME unset) /tmp/brenvik-<uid>. Beside it lie "N.lock"
// (the write lock, locking.h) and, during a commit, "N.bvdb.tmp". A database name is a plain name:
// 1 to 64 letters, digits or underscores; nothing else can reach a path. Folders are made mode
// 0700 and files mode 0600; the folder /tmp/brenvik-<uid> is used only when it is a real folder
// owned by the caller that nobody else can enter (BRENVIK_SYSTEMERROR otherwise).
//
// File format (little-endian):
//   0  magic "BRVNKDB\x1a"          8 bytes
//   8  format version (1)            u32
//  12  reserved (0)                  u32
//  16  nonce: random, fixed at creation  u64
//  24  generation: +1 at every commit    u64
//  32  payload length                u64
//  40  checksum (FNV-1a 64 over bytes 0..39 and the payload)  u64
//  48  payload: the database, then the named versions (each a name and an encoded database)
// A file with another magic, a newer format version, a bad checksum or a payload that does not
// decode is refused and never written over by a failed open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database.h"
#include "status.h"

namespace bv {

struct NamedVersion {
    std::string name;
    std::string encoded;  // an encoded Database (encodeDatabase)
};

// One committed state of a database file.
struct Image {
    uint64_t nonce = 0;
    uint64_t generation = 0;
    std::shared_ptr<const Database> database;
    std::vector<NamedVersion> versions;  // oldest first
};

struct DatabasePaths {
    std::string folder;
    std::string file;  // N.bvdb
    std::string lock;  // N.lock
    std::string temp;  // N.bvdb.tmp
};

// 1 to 64 letters, digits or underscores: BRENVIK_EMPTYSTRING, BRENVIK_DBNAMETOOLONG,
// BRENVIK_INVALARG.
Outcome checkPlainName(const std::string &name, size_t maxLength = 64);
// The data folder as configured (not created).
Outcome dataFolder(std::string &out);
Outcome databasePaths(const std::string &name, DatabasePaths &out);

// Creates an empty database file (making the data folder when needed). BRENVIK_INVALCREATION
// when a database of that name exists; BRENVIK_SYSTEMERROR when the folder or file cannot be
// made.
Outcome createDatabaseFile(const std::string &name);

// Reads and checks a whole database file. BRENVIK_NOSUCHDB when it is missing, BRENVIK_DBNOTINIT
// when it is not a database or is damaged, BRENVIK_INCOMPVERSION for a newer format.
Outcome readImage(const std::string &file, Image &out);
// Reads and checks only the header's nonce and generation (to see whether a cached image is still
// the committed one).
Outcome readStamp(const std::string &file, uint64_t &nonce, uint64_t &generation);
// Writes an image over the database file by the commit steps of storage.cpp. The caller holds the
// write lock. On failure the file holds its previous state.
Outcome writeImage(const DatabasePaths &paths, const Image &image);

std::string encodeDatabase(const Database &db);
// BRENVIK_DBNOTINIT when the bytes do not decode to a consistent database.
Outcome decodeDatabase(const std::string &bytes, Database &out);

// Test hook: called after each numbered commit step with its number (1 to 4). A crash test
// installs a hook that ends a child process at step k. Null (the default) for none.
using CommitStepHook = void (*)(int step);
void setCommitStepHook(CommitStepHook hook);

}  // namespace bv
