// Commit records: made from a transaction's changes, read back into a state.
#include "commit_log.h"

#include <algorithm>
#include <cstring>
#include <string.h>  // memmem

#include "codec.h"

namespace bv {
namespace {

// Turns a transaction's changes into one checksummed record and plays such records back into a
// database. Writing seeds each record with the chain value of the log position and hands back the
// seed for the next. Reading takes two steps: checkRecord tests that the bytes are whole and
// belong at this place, then readRecord decodes them into a separate result, which applyRecord
// uses to change the database and advance the position. Records have to be applied in log order,
// because each is checked against the state left by the one before.
constexpr uint32_t kRecordMagic = 0x474c5642;  // "BVLG"
constexpr size_t kRecordHead = 12;
constexpr uint8_t kWithSchema = 1, kWithVersion = 2;
constexpr uint8_t kRemoved = 0, kWhole = 1;

}  // namespace

std::string encodeCommit(const Database &working, const LogPosition &at, const std::string *versionName,
                         uint64_t &chain) {
    // An object changed several times is written once, in its final form, and identifiers come out
    // ascending.
    std::vector<ObjectId> changed = working.store.changed();
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    Writer w;
    w.u32(kRecordMagic);
    w.u64(0);  // the payload's length, set below
    w.u64(at.commitCount + 1);
    w.u32(working.nextId);
    w.u8(static_cast<uint8_t>((working.schemaChanged ? kWithSchema : 0) | (versionName ? kWithVersion : 0)));
    if (working.schemaChanged) writeSchema(w, working.schema);
    if (versionName) w.str(*versionName);
    w.u32(static_cast<uint32_t>(changed.size()));
    for (ObjectId id : changed) {
        w.u32(id);
        const Object *o = working.findObject(id);
        w.u8(o ? kWhole : kRemoved);
        if (o) writeObject(w, working.schema, *o);
    }
    // Only now is the payload's length known, so it replaces the zero at byte 4, before the
    // checksum that covers it. With no schema, name or changes the payload is 8 + 4 + 1 + 4 = 17
    // bytes and the finished record 37.
    const uint64_t length = w.out.size() - kRecordHead;
    std::memcpy(&w.out[4], &length, 8);
    chain = checksum(w.out.data(), w.out.size(), at.chain);
    w.u64(chain);
    return std::move(w.out);
}

RecordCheck checkRecord(const uint8_t *bytes, size_t n, uint64_t seed, size_t &size) {
    // Set before the first return, so a caller holding fewer than 12 bytes learns that 20 are
    // needed before asking again.
    size = kRecordOverhead;
    if (n < kRecordHead) return RecordCheck::Short;
    Reader head(bytes, kRecordHead);
    if (head.u32() != kRecordMagic) return RecordCheck::Bad;
    const uint64_t length = head.u64();
    // Tested before the addition below, so a damaged length can neither overflow size nor make a
    // caller wait for an enormous record.
    if (length > kMaxRecordBytes - kRecordOverhead) return RecordCheck::Bad;
    size = kRecordOverhead + static_cast<size_t>(length);
    if (n < size) return RecordCheck::Short;
    return checksum(bytes, size - 8, seed) == recordChecksum(bytes, size) ? RecordCheck::Whole : RecordCheck::Bad;
}

uint64_t recordChecksum(const uint8_t *record, size_t size) {
    uint64_t sum;
    std::memcpy(&sum, record + size - 8, 8);
    return sum;
}

size_t findRecordMagic(const uint8_t *bytes, size_t n, size_t from) {
    uint8_t magic[4];
    std::memcpy(magic, &kRecordMagic, 4);
    // Keeps n - from from wrapping round. A match may also lie inside a payload, so it is only a
    // candidate until checkRecord accepts it.
    if (from >= n) return n;
    const void *found = memmem(bytes + from, n - from, magic, 4);
    return found ? static_cast<size_t>(static_cast<const uint8_t *>(found) - bytes) : n;
}

Outcome readRecord(const uint8_t *record, size_t size, const LogPosition &at, const Schema &current,
                   ObjectId nextIdBefore, LogRecord &out) {
    auto bad = [&] {
        return failure(Status::DBNOTINIT, "the database file is damaged: a bad commit record at " +
                                              std::to_string(at.offset));
    };
    LogRecord rec;
    Reader r(record + kRecordHead, size - kRecordOverhead);
    rec.commitCount = r.u64();
    rec.nextId = r.u32();
    const uint8_t flags = r.u8();
    // After commit 7 only a record numbered 8 fits, and the next identifier may stay or grow but
    // not shrink. An unknown flag bit is refused, as it could announce content that this reader
    // cannot place.
    if (r.bad() || rec.commitCount != at.commitCount + 1 || rec.nextId < nextIdBefore || rec.nextId - 1 > kMaxObjectId ||
        (flags & ~(kWithSchema | kWithVersion)))
        return bad();
    rec.withSchema = flags & kWithSchema;
    if (rec.withSchema) {
        const uint8_t *from = r.here();
        if (!readSchema(r, rec.nextId, rec.schema)) return bad();
        rec.schemaBytes = Form::of(from, static_cast<size_t>(r.here() - from));
    }
    // Objects were encoded under the schema of their own commit, so a schema in the record takes
    // precedence over the current one.
    const Schema &s = rec.withSchema ? rec.schema : current;
    rec.named = flags & kWithVersion;
    if (rec.named) rec.versionName = r.str();
    // A change takes at least 5 bytes (identifier and kind), so with 12 bytes left a count of 3
    // fails instead of sizing the vector. A failed count gives 0, and the check after the loop
    // reports it.
    rec.changes.resize(r.count(5));
    for (LogChange &c : rec.changes) {
        c.id = r.u32();
        const uint8_t kind = r.u8();
        if (kind == kWhole) {
            const uint8_t *from = r.here();
            c.object = Shared<Object>::make();
            if (!readObject(r, s, c.id, rec.nextId, *c.object)) return bad();
            c.form = Form::of(from, static_cast<size_t>(r.here() - from));
        } else if (kind != kRemoved) {
            return bad();
        }
    }
    if (r.bad() || !r.atEnd()) return bad();
    rec.end = at.offset + size;
    out = std::move(rec);
    return success();
}

Outcome applyRecord(const uint8_t *record, size_t size, uint64_t serial, LogPosition &at, Database &db,
                    std::vector<NamedVersion> &versions) {
    // Decode all of it, then apply.
    LogRecord rec;
    BV_TRY(readRecord(record, size, at, db.schema, db.nextId, rec));
    if (rec.withSchema) {
        // The old index identifiers are collected first because the next assignment replaces the
        // schema holding them. The schema goes in ahead of the changes, whose objects were decoded
        // under it.
        std::vector<ObjectId> known;
        for (const auto &e : db.schema.indexes) known.push_back(e.first);
        db.schema = std::move(rec.schema);
        BV_TRY(db.fillNewIndexes(known));
    }
    db.nextId = rec.nextId;
    for (LogChange &c : rec.changes) BV_TRY(c.object ? db.replayObject(std::move(c.object)) : db.replayRemoval(c.id));
    // The position moves only after every change has succeeded, and before the version is added,
    // which takes its offset from it.
    at.offset = rec.end;
    at.chain = recordChecksum(record, size);
    at.commitCount = rec.commitCount;
    if (rec.named) versions.push_back(NamedVersion{rec.versionName, serial, at.offset, kVersionInFile});
    return success();
}

}  // namespace bv
