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
// which fails its checksum or its length and is ignored (and cut off by the next commit). Only the
// last record can be torn: one that fails while a whole record follows it is damage
// (database_file.h says how that is looked for).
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

// A record is at most this long, its head and checksum included: a commit whose record would be
// longer is made by a checkpoint (database_file.h). A longer length is damage.
constexpr uint64_t kMaxRecordBytes = 4 * 1024 * 1024;
// The bytes of a record besides its payload: magic, length and checksum.
constexpr size_t kRecordOverhead = 20;

// What a place in the log holds.
enum class RecordCheck {
    Whole,  // a record chained from the seed; size is its length
    Short,  // the bytes end before the record can be checked; size is the length it needs
    Bad,    // no record of this chain: no magic, a length above kMaxRecordBytes, or its checksum fails
};
// Looks at the record that bytes (n of them) start with, seeded with `seed` (the checksum of the
// record before it, or the file header's for the first).
RecordCheck checkRecord(const uint8_t *bytes, size_t n, uint64_t seed, size_t &size);
// The checksum that a record of `size` bytes ends with: the seed of the one after it.
uint64_t recordChecksum(const uint8_t *record, size_t size);
// The first place in bytes[from, n) where a record's magic lies, n when there is none.
size_t findRecordMagic(const uint8_t *bytes, size_t n, size_t from);

// A change in a record: the object's new form, decoded and in bytes (null and absent: removed).
struct LogChange {
    ObjectId id = 0;
    Shared<Object> object;
    Form form;
};
// A whole record read back; its forms' bytes are the record's.
struct LogRecord {
    uint64_t end = 0;  // the file offset after it
    uint64_t commitCount = 0;
    ObjectId nextId = 1;
    bool withSchema = false;
    Schema schema;     // when withSchema
    Form schemaBytes;  // the same, encoded
    bool named = false;
    std::string versionName;
    std::vector<LogChange> changes;
};
// Decodes a whole record (checkRecord) of `size` bytes that lies at at.offset, read under the
// schema in effect before it and after a state whose next identifier is nextIdBefore.
// BRENVIK_DBNOTINIT for a record whose content does not decode.
Outcome readRecord(const uint8_t *record, size_t size, const LogPosition &at, const Schema &current,
                   ObjectId nextIdBefore, LogRecord &out);

// Applies to db a whole record (checkRecord) of `size` bytes that lies at at.offset, advancing
// `at`. A version name in it is added to versions with its offset (the record's end) and the
// file's serial. BRENVIK_DBNOTINIT for a record whose content does not decode (db is then as
// before) or that changes an object whose former form is damaged (db is then partly changed, and
// the caller drops it).
Outcome applyRecord(const uint8_t *record, size_t size, uint64_t serial, LogPosition &at, Database &db,
                    std::vector<NamedVersion> &versions);

}  // namespace bv
