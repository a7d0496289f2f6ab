// Commit records: made from a transaction's changes, read back into a state.
#include "commit_log.h"

#include <algorithm>
#include <cstring>
#include <string.h>  // memmem

#include "codec.h"

namespace bv {
namespace {

constexpr uint32_t kRecordMagic = 0x474c5642;  // "BVLG"
constexpr size_t kRecordHead = 12;
constexpr uint8_t kWithSchema = 1, kWithVersion = 2;
constexpr uint8_t kRemoved = 0, kWhole = 1;

struct Change {
    ObjectId id = 0;
    Shared<Object> object;  // null: removed
};

}  // namespace

std::string encodeCommit(const Database &working, const LogPosition &at, const std::string *versionName,
                         uint64_t &chain) {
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
    const uint64_t length = w.out.size() - kRecordHead;
    std::memcpy(&w.out[4], &length, 8);
    chain = checksum(w.out.data(), w.out.size(), at.chain);
    w.u64(chain);
    return std::move(w.out);
}

RecordCheck checkRecord(const uint8_t *bytes, size_t n, uint64_t seed, size_t &size) {
    size = kRecordOverhead;
    if (n < kRecordHead) return RecordCheck::Short;
    Reader head(bytes, kRecordHead);
    if (head.u32() != kRecordMagic) return RecordCheck::Bad;
    const uint64_t length = head.u64();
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
    if (from >= n) return n;
    const void *found = memmem(bytes + from, n - from, magic, 4);
    return found ? static_cast<size_t>(static_cast<const uint8_t *>(found) - bytes) : n;
}

Outcome applyRecord(const uint8_t *record, size_t size, uint64_t serial, LogPosition &at, Database &db,
                    std::vector<NamedVersion> &versions) {
    auto bad = [&] {
        return failure(Status::DBNOTINIT, "the database file is damaged: a bad commit record at " +
                                              std::to_string(at.offset));
    };
    // Decode all of it, then apply.
    Reader r(record + kRecordHead, size - kRecordOverhead);
    const uint64_t commitCount = r.u64();
    const ObjectId nextId = r.u32();
    const uint8_t flags = r.u8();
    if (r.bad() || commitCount != at.commitCount + 1 || nextId < db.nextId || nextId - 1 > kMaxObjectId ||
        (flags & ~(kWithSchema | kWithVersion)))
        return bad();
    Schema schema;
    if ((flags & kWithSchema) && !readSchema(r, nextId, schema)) return bad();
    const Schema &s = (flags & kWithSchema) ? schema : db.schema;
    std::string versionName = (flags & kWithVersion) ? r.str() : std::string();
    std::vector<Change> changes(r.count(5));
    for (Change &c : changes) {
        c.id = r.u32();
        const uint8_t kind = r.u8();
        if (kind == kWhole) {
            c.object = Shared<Object>::make();
            if (!readObject(r, s, c.id, nextId, *c.object)) return bad();
        } else if (kind != kRemoved) {
            return bad();
        }
    }
    if (r.bad() || !r.atEnd()) return bad();

    if (flags & kWithSchema) {
        std::vector<ObjectId> known;
        for (const auto &e : db.schema.indexes) known.push_back(e.first);
        db.schema = std::move(schema);
        BV_TRY(db.fillNewIndexes(known));
    }
    db.nextId = nextId;
    for (Change &c : changes) BV_TRY(c.object ? db.replayObject(std::move(c.object)) : db.replayRemoval(c.id));
    at.offset += size;
    at.chain = recordChecksum(record, size);
    at.commitCount = commitCount;
    if (flags & kWithVersion) versions.push_back(NamedVersion{versionName, serial, at.offset, kVersionInFile});
    return success();
}

}  // namespace bv
