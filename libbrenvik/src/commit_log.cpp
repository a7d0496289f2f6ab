// Commit records: made from a transaction's changes, read back into a state.
#include "commit_log.h"

#include <algorithm>
#include <cstring>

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

Outcome replayLog(const uint8_t *bytes, size_t n, uint64_t limit, uint64_t serial, LogPosition &at, Database &db,
                  std::vector<NamedVersion> &versions) {
    size_t pos = 0;
    while (n - pos >= kRecordHead + 8 && at.offset + kRecordHead + 8 <= limit) {
        Reader head(bytes + pos, kRecordHead);
        if (head.u32() != kRecordMagic) break;
        const uint64_t length = head.u64();
        if (length > n - pos - kRecordHead - 8 || at.offset + kRecordHead + length + 8 > limit) break;
        const size_t body = kRecordHead + static_cast<size_t>(length);
        uint64_t sum;
        std::memcpy(&sum, bytes + pos + body, 8);
        if (checksum(bytes + pos, body, at.chain) != sum) break;

        // A whole record: decode all of it, then apply.
        auto bad = [&] {
            return failure(Status::DBNOTINIT, "the database file is damaged: a bad commit record at " +
                                                  std::to_string(at.offset));
        };
        Reader r(bytes + pos + kRecordHead, static_cast<size_t>(length));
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
            db.fillNewIndexes(known);
        }
        db.nextId = nextId;
        for (Change &c : changes) {
            if (c.object) db.replayObject(std::move(c.object));
            else db.replayRemoval(c.id);
        }
        pos += body + 8;
        at.offset += body + 8;
        at.chain = sum;
        at.commitCount = commitCount;
        if (flags & kWithVersion) versions.push_back(NamedVersion{versionName, serial, at.offset, kVersionInFile});
    }
    return success();
}

}  // namespace bv
