// The commit log: one record per commit since the table was written, appended after the table in
// the database file (table_file.h).
//
// Record (little-endian): magic u32 "BVLG", payload length u64, payload, checksum u64 of the magic,
// the length and the payload, seeded with the previous record's checksum (the first record's with
// the file header's checksum), so that a record counts only in its place in its own file.
// Payload: the commit count after this commit u64, the next identifier u32, flags u8 (1: the
// schema follows, 2: a version name follows), the schema (codec.h) when flagged, the version
// name when flagged, the change count u32, then each change: identifier u32, kind u8 (0 removed,
// 1 object) and, for an object, its whole new form (codec.h's object form).
//
// A record is written whole and flushed once: a crash leaves it complete or leaves a torn tail,
// which fails its checksum or its length and is ignored (and cut off by the next commit).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database.h"
#include "status.h"
#include "table_file.h"

namespace bv {

// Where a log stands: the offset of its end in the file, the checksum that the next record is
// seeded with, and the commit count of the state it has reached.
struct LogPosition {
    uint64_t offset = 0;
    uint64_t chain = 0;
    uint64_t commitCount = 0;
};

// The record of a commit of `working` (its changes since beginChanges; the schema when it
// changed), to follow the log at `at`; `chain` is set to its checksum.
std::string encodeCommit(const Database &working, const LogPosition &at, const std::string *versionName,
                         uint64_t &chain);

// Applies to db the records in bytes (the file from at.offset on) while they are complete and
// valid, at most up to the file offset `limit`, advancing `at`. A version name in a record is
// added to versions with its offset (the record's end) and the file's serial. BRENVIK_DBNOTINIT
// for a record whose checksum holds but whose content does not decode; db then holds the records
// before it.
Outcome replayLog(const uint8_t *bytes, size_t n, uint64_t limit, uint64_t serial, LogPosition &at, Database &db,
                  std::vector<NamedVersion> &versions);

}  // namespace bv
