// Database files: where they live, how a new one is made, and the older formats.
//
// Design. A database file is a table, the state at its last checkpoint, written once and read on
// demand through a mapping (table_file.h), followed by a log of one record per commit since
// (commit_log.h). In memory a state is the table under a persistent overlay of the objects the log
// and the open transaction changed (object_store.h), so a transaction starts from an O(1) copy, a
// commit appends and flushes one record, and a checkpoint (when the log has grown past a share of
// the table) writes the whole state as a new file renamed into place (database_file.h).
// Named versions. A version named since the last checkpoint is the table and the log up to its
// record. Every older one is kept in the table's version section (version_store.h) as its
// difference from the table: for each object whose form at some version differs from the table's,
// its older forms, each stored once with the range of versions it serves (versions numbered oldest
// first; an absent form where the object did not exist), and each version's commit count, next
// identifier and schema (each distinct schema once). An object differs between version j and the
// table exactly when it changed after j; the objects are kept ordered by the last version named
// before their last change, descending, so that version j's difference is a prefix of them. A
// version is the shared mapped table under an overlay of its difference, and starting access to it
// costs that difference, not the history. A checkpoint writes the new section from the old one
// (forms copied as bytes) and from the log it replaces: for each object the log changed, its form
// in the old table, then each form a record gave it, each kept for the versions whose commit
// falls in its time; a form that serves no version is dropped. So the files hold the live state,
// the older forms some version needs (at most what the commits wrote) and the log; no copy of the
// database per version. Schema definitions only grow, and a class gets attributes or relationships
// only while it has no instances, so an object that did not change since a version has the same
// layout under the version's schema and the table's, and reads the same under either.
// Layout. Header (64 bytes, checksummed), blocks of object records, checksummed pages of
// identifiers (class extents, index entries in key order) and block references, the version
// section, the schema block (schema, next identifier, named versions), the footer; then the log
// records, each checksummed and chained to the one before it.
// Recovery. Open checks the header, footer and schema, then replays the log record by record,
// reading it in pieces of bounded size, and stops at the first one that is cut short or fails its
// checksum. Only the last record can be torn by a crash: when a well-formed record follows that one
// (database_file.cpp says how that is found), the file is damaged and refused (BRENVIK_DBNOTINIT,
// saying where) and nothing is cut; else that one and anything after it was never committed, and
// the next commit cuts it off before appending. Objects, pages and the section's parts are checked
// when first read. A crash during a checkpoint leaves the old file current (until the rename) or
// the new one, both complete. A write that fails (a full disk) leaves what stood: a record is
// taken back, a checkpoint's temporary file removed, and the space the files take follows the live
// state, the versions' forms and the log, so once space is freed commits succeed again.
//
// A database named N is the file "N.bvdb" in the data folder: $BRENVIK_DATA when set and not
// empty, else $HOME/.brenvik/data, else (HOME unset) /tmp/brenvik-<uid>. Beside it lie "N.lock"
// (the write lock, locking.h), "N.v<serial>.bvdb" (archived files of format 2 and 1 that hold
// named versions, database_file.h, until their conversion) and, during a checkpoint or a create, a
// temporary file: "N.bvdb.tmp.<random>" or "N.bvdb.new.<pid>.<random>", made with O_EXCL so that
// nobody can plant one beforehand. A checkpoint (under the write lock) first removes this user's
// stale ones of the first kind, a create those of the second kind whose process has ended. A
// database name is a plain name: 1 to 64 letters, digits or underscores; nothing else can reach a
// path. Folders are made mode 0700 and files mode 0600; the folder /tmp/brenvik-<uid> is used only
// when it is a real folder owned by the caller that nobody else can enter (BRENVIK_SYSTEMERROR
// otherwise). A database file that another user owns is read but never written
// (DatabaseFile::checkWritable): a commit into it would leave this user's data in a file its owner
// controls.
//
// The file format is table_file.h's (format 3) followed by the commit log (commit_log.h). Files of
// format 2 have no version section: each checkpoint of a file that held a named version kept that
// file as its archive N.v<serial>.bvdb, where the version reads from. Files of format 2 and 1 are
// read as they are and converted at their next checkpoint: each archived version's state is read
// and its difference from the table put in the section, and the archives are removed only once
// the converted file is durable (the tables after it list those not yet removed, until they are
// gone). A version whose archive is missing or damaged is left where it is, read (or refused) as
// before. Files of format 1, which the earliest versions of the library wrote, are read whole.
// Format 1 (little-endian):
//   0  magic "BRVNKDB\x1a"          8 bytes
//   8  format version (1)            u32
//  12  reserved (0)                  u32
//  16  nonce                         u64
//  24  generation: the commit count  u64
//  32  payload length                u64
//  40  checksum (FNV-1a 64 over bytes 0..39 and the payload)  u64
//  48  payload: the database (encodeDatabase), then the named versions (each a name and an
//      encoded database)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database.h"
#include "status.h"

namespace bv {

struct DatabasePaths {
    std::string folder;
    std::string file;  // N.bvdb
    std::string lock;  // N.lock
    std::string temp;  // N.bvdb.tmp.: a checkpoint's new file is this and a random name
    // N.v<serial>.bvdb
    std::string archive(uint64_t serial) const;
};

// 1 to 64 letters, digits or underscores: BRENVIK_EMPTYSTRING, BRENVIK_DBNAMETOOLONG,
// BRENVIK_INVALARG.
Outcome checkPlainName(const std::string &name, size_t maxLength = 64);
// The data folder as configured (not created).
Outcome dataFolder(std::string &out);
Outcome databasePaths(const std::string &name, DatabasePaths &out);
// Flushes the data folder, so that a rename or a new name in it is on disk.
Outcome syncFolder(const std::string &folder);
// A random 64-bit number for a new database's nonce.
uint64_t randomNonce();
// 16 hex digits nobody can guess beforehand: the end of a temporary file's name, which is made
// with O_EXCL (never a file that lies there already).
std::string randomName();
bool isRandomName(const std::string &name);
// Removes this user's regular files in the folder whose names are prefix followed by a rest that
// `stale` picks; anything else there (another user's file, a link, a FIFO) is left alone.
void removeStaleFiles(const std::string &folder, const std::string &prefix, bool (*stale)(const std::string &rest));

// Creates an empty database file (making the data folder when needed). BRENVIK_INVALCREATION
// when a database of that name exists; BRENVIK_SYSTEMERROR when the folder or file cannot be
// made, or the folder cannot be flushed after the new name was made (the name is then taken back:
// no database is created).
Outcome createDatabaseFile(const std::string &name);

// A named version inside a file of format 1.
struct LegacyVersion {
    std::string name;
    std::string encoded;  // encodeDatabase
};
// Reads a whole file of format 1 (bytes read from an open file): its state, commit count and
// versions. BRENVIK_DBNOTINIT when it is damaged.
Outcome readLegacyFile(const std::string &bytes, const std::string &path, Database &db, uint64_t &commitCount,
                       std::vector<LegacyVersion> &versions);

// The whole database in format 1's encoding (also a way to compare two states).
std::string encodeDatabase(const Database &db);
// BRENVIK_DBNOTINIT when the bytes do not decode to a consistent database.
Outcome decodeDatabase(const std::string &bytes, Database &out);

// Test hook: called after each numbered step of a commit or checkpoint (database_file.h) with its
// number. A crash test installs a hook that ends a child process at step k. Null (the default)
// for none.
using CommitStepHook = void (*)(int step);
void setCommitStepHook(CommitStepHook hook);
void commitStepDone(int step);

}  // namespace bv
