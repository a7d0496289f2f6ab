// The table of a database file: its state as of the file's last checkpoint, written once, never
// changed, mapped into memory and read on demand, so that opening costs the header, the footer and
// the schema, and a read costs what it reads.
//
// Layout (little-endian; offsets from the start of the file):
//   header, 64 bytes:
//      0 magic "BRVNKDB\x1a"      8 bytes
//      8 format version (3)        u32
//     12 flags (0)                 u32
//     16 nonce                     u64  random, fixed when the database is made
//     24 commit count              u64  commits that made the state the table holds
//     32 serial                    u64  1 for a new database, +1 at every checkpoint
//     40 table length              u64  the end of the footer; the commit log follows
//     48 footer offset             u64
//     56 checksum of bytes 0..55   u64
//   blocks: the objects in identifier order, at most 64 a block: count u32, identifiers
//     u32[count], record offsets u32[count] (from the block's start), the records (codec.h's
//     object form), checksum u64 (seeded with the block's offset);
//   pages, 4096 bytes each: entry count u32, the entries, checksum u64 in the last 8 bytes (of
//     bytes 0..4087, seeded with the page's offset). Block pages hold block references (first
//     identifier u32, object count u32, offset u64, length u32); identifier pages hold u32
//     identifiers: a class's instances ascending, or an index's entries in key order;
//   the version section (version_store.h), after the pages of index entries;
//   the schema block: the next identifier u32, the schema, the named versions (count u32; each a
//     name and where it lives, a place u8 and then for kVersionInWholeFile the serial u64 of its
//     archive, for kVersionInFile that serial and its log offset u64, for kVersionInSection its
//     number u32), the archives that a conversion left to remove (count u32, each a serial u64);
//   the footer: schema block offset, length and checksum (u64 each); object count u32; block
//     count u32, block pages offset u64, block page count u32, each block page's first identifier
//     u32; class extent count u32, each (class u32, count u32, pages offset u64); index count u32,
//     each (index u32, entry count u32, pages offset u64); the version section's offset and length
//     u64 and its head (a u32 length and the bytes); checksum u64 of the footer (seeded with the
//     nonce).
// Format 2, which earlier versions of the library wrote, is read too: it has no version section
// and no archive list, and lists each version as a name, the serial u64 of the file that holds
// it, its log offset u64 and its place u8 (kVersionInWholeFile or kVersionInFile).
// Open checks the header, the footer and the schema block. A page or block is checked the first
// time it is read; damage found there fails that read with BRENVIK_DBNOTINIT. Every offset and
// count read from the file is checked against the mapped table before use, in a form that cannot
// wrap (offset <= end - length, never offset + length <= end).
//
// Decoded objects are kept by identifier, in chunks of consecutive identifiers, and shared with the
// states that read them. What the chunks take in memory is counted (decodedBytes(), an estimate of
// the objects' heap blocks) and kept within a budget at trim points (trim()): when it passes the
// budget, the table drops whole chunks, one after another in identifier order from where the last
// trim stopped, until it is at most three quarters of the budget. An object that a state still
// holds lives on with that state; any other is freed, and decoded again when it is next read. A
// trim point is a place where no pointer or reference into an object read from the table before
// it is used after it: the engine trims at the start of every operation on a connection
// (Connection::readView, writeView) and between the objects of a loop that reads one object after
// another. A table is read by one thread at a time. The connections of a process share one
// TableFile per file (and so its decoded objects and its budget) while any of them holds it.
//
// A read of only some of an object's values or of its class (objectForValues) takes the object
// decoded when it is, and decodes and keeps it while the decoded objects with one more chunk take
// less than seven eighths of the budget; past that it takes the object's record instead
// (StoredObject): located as object() locates it, its block checked as then, and the record checked
// as a decode checks it the first time the table reads it either way (by identifier in
// recordChecked_, a bit per record of each block), so that damage fails such a read as it fails a
// decode. storedValue reads one value of the record into storage the caller gives, stepping over
// those before it. So a scan past the budget decodes nothing and keeps nothing, no trim is needed
// for it and the decoded objects stay under the budget; what it read stays valid while the table
// lives, and each read costs about what a read of a decoded object costs. The record read last is
// remembered, so that reading several values of one object locates it once. storedObject takes the
// record whether or not the object is decoded, never decoding it.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "objects.h"
#include "schema.h"
#include "shared.h"
#include "status.h"
#include "version_store.h"

namespace bv {

// The format this library writes, and the oldest table format it reads.
constexpr uint32_t kTableFormat = 3;
constexpr uint32_t kSectionlessFormat = 2;
constexpr size_t kFileHeaderSize = 64;
inline bool isTableFormat(uint32_t format) { return format == kSectionlessFormat || format == kTableFormat; }

// Where a named version lives.
enum : uint8_t {
    kVersionInWholeFile = 1,  // the archive with its serial, a file of format 1
    kVersionInFile = 2,       // the table and the log up to `offset` of the file with its serial
    kVersionInSection = 3,    // this table's version section, as version `number`
};

// A named version: the state after the commit that named it.
struct NamedVersion {
    std::string name;
    uint64_t serial = 0;
    uint64_t offset = 0;
    uint8_t place = kVersionInFile;
    uint32_t number = 0;
};

struct FileHeader {
    uint32_t format = 0;
    uint64_t nonce = 0;
    uint64_t commitCount = 0;
    uint64_t serial = 0;
    uint64_t tableLength = 0;
    uint64_t footerOffset = 0;
    uint64_t checksum = 0;
};

// An object's record in a table, located and checked as a decode checks it, whose values are read
// one at a time (TableFile::storedValue) without decoding the object. It stays valid as long as the
// table. cls null: the table holds no such object.
struct StoredObject {
    ObjectId id = 0;
    const ClassDef *cls = nullptr;    // in the table's schema
    const uint8_t *values = nullptr;  // the record from its first value on
    size_t length = 0;
};

// What a table holds besides its objects.
struct TableContents {
    ObjectId nextId = 1;
    Schema schema;
    std::vector<NamedVersion> versions;
    std::vector<uint64_t> leftArchives;  // serials of archives a conversion left to remove
    std::string sectionHead;             // the version section's (written only)
};

// The memory that the decoded objects of a table may take at a trim point: kDecodedBudget unless
// set otherwise (tests and benchmarks), for the tables opened after the change.
constexpr size_t kDecodedBudget = size_t{128} << 20;
void setDecodedBudget(size_t bytes);

// Reads the format of a database file from its first bytes (n of them): BRENVIK_DBNOTINIT for a
// file that is no database, BRENVIK_INCOMPVERSION for a newer format. For a table format the
// whole header is read and checked.
Outcome parseFileHeader(const uint8_t *bytes, size_t n, FileHeader &out);

class TableFile {
public:
    ~TableFile();
    TableFile(const TableFile &) = delete;
    TableFile &operator=(const TableFile &) = delete;

    // Maps the table of an open database file of a table format (fd stays the caller's) and reads
    // its footer and schema block; the table this process has open already for that file, if any.
    static Outcome open(int fd, uint64_t fileSize, const std::string &path, const FileHeader &header,
                        std::shared_ptr<const TableFile> &out, TableContents &contents);

    // Takes an object that is known to be this table's (the state the table was written from) as
    // decoded, so that it is not read again.
    void adopt(const Shared<Object> &o) const;
    // Calls f(object) for every object decoded so far.
    template <class F>
    void forEachDecoded(F &&f) const;

    const FileHeader &header() const { return header_; }
    ObjectId nextId() const { return nextId_; }
    const Schema &schema() const { return schema_; }
    // The version section (empty for a table of format 2).
    Outcome versionSection(VersionSection &out) const;
    // The record of object `id` (codec.h's object form); absent when the table has none.
    Outcome record(ObjectId id, Form &out) const;

    // The object `id` as the table holds it; null when the table has none. Valid until the next
    // trim point.
    Outcome object(ObjectId id, const Object *&out) const;
    const Object *find(ObjectId id) const;  // null also when damaged
    // For reading some of the values of `id`: the object when it is decoded (see the top for
    // when a read decodes it), else its stored record. Neither when the table has no such object.
    Outcome objectForValues(ObjectId id, const Object *&found, StoredObject &stored) const;
    // The stored record of `id`, whether or not the object is decoded (see objectForValues).
    Outcome storedObject(ObjectId id, StoredObject &stored) const;
    // The value in a slot of a stored object (its class's slot): null when the object sets none.
    Outcome storedValue(const StoredObject &o, uint32_t slot, Value &out) const;
    // The object `id` when it is decoded already (null otherwise: nothing is read).
    const Object *decoded(ObjectId id) const;

    uint32_t classCount(ObjectId cls) const;
    // Appends the class's instances (of exactly that class), ascending.
    Outcome appendExtent(ObjectId cls, std::vector<ObjectId> &out) const;

    bool hasIndex(ObjectId index) const { return indexes_.count(index) != 0; }
    uint32_t indexSize(ObjectId index) const;
    // The identifier at a position of an index's key order.
    Outcome indexEntry(ObjectId index, uint32_t position, ObjectId &id) const;

    // How many objects were decoded from the table so far (an object again after a trim dropped it).
    size_t decodedCount() const { return decoded_; }
    // How many records were read for their values without decoding their objects (a record again
    // once another was read).
    size_t storedCount() const { return stored_; }
    // What the decoded objects that the table holds take, as estimated.
    size_t decodedBytes() const { return heldBytes_; }
    // A trim point (see above): no pointer into an object read from this table before the call is
    // used after it.
    void trim() const {
        if (heldBytes_ > budget_) shrink();
    }

    // Calls f(id, record bytes, length) for every object in identifier order (the records in the
    // object form of codec.h), stopping at the first failure f gives.
    template <class F>
    Outcome forEachRecord(F &&f) const;

private:
    static constexpr size_t kChunkObjects = 1024;

    TableFile() = default;
    const Object *findSlowly(ObjectId id) const;

    struct IdArray {
        uint32_t count = 0;
        uint64_t offset = 0;
        mutable std::vector<uint8_t> checked;  // by page
    };
    struct BlockRef {
        ObjectId first = 0;
        uint32_t count = 0;
        uint64_t offset = 0;
        uint32_t length = 0;
    };
    struct CacheChunk;

    // The chunk of an identifier's object, made when missing.
    CacheChunk &chunkOf(ObjectId id) const;
    void shrink() const;

    Outcome readFooter(TableContents &contents);
    Outcome checkPage(uint64_t offset, std::vector<uint8_t> &checked, size_t page) const;
    Outcome blockRef(size_t index, BlockRef &out) const;
    Outcome checkBlock(size_t index, const BlockRef &ref) const;
    // A record found lies in the block found last (lastBlock_), at `position` there.
    Outcome locate(ObjectId id, const uint8_t *&record, size_t &length, uint32_t &position) const;
    Outcome idAt(const IdArray &array, uint32_t position, ObjectId &id) const;
    Outcome decode(ObjectId id, const uint8_t *record, size_t length, Object &out) const;
    // When id lies in the range of the block found last: its record there (null when the block
    // has none of that identifier), and true.
    bool inLastBlock(ObjectId id, const uint8_t *&record, size_t &length, uint32_t &position) const;
    // objectForValues for an object that is not decoded.
    Outcome findForValues(ObjectId id, const Object *&found, StoredObject &stored) const;
    // Checks a record of the block found last as a decode does, once.
    Outcome checkRecord(ObjectId id, const uint8_t *record, size_t length, uint32_t position) const;
    bool recordChecked(uint32_t position) const { return recordChecked_[lastBlock_] >> position & 1; }
    void markChecked(uint32_t position) const { recordChecked_[lastBlock_] |= uint64_t{1} << position; }

    std::string path_;
    const uint8_t *map_ = nullptr;
    size_t mapLength_ = 0;
    FileHeader header_;
    ObjectId nextId_ = 1;
    Schema schema_;
    std::vector<NamedVersion> versions_;
    std::vector<uint64_t> leftArchives_;
    uint64_t sectionOffset_ = 0, sectionLength_ = 0;
    std::string sectionHead_;
    uint32_t objectCount_ = 0;
    uint32_t blockCount_ = 0;
    uint64_t blockPages_ = 0;
    std::vector<ObjectId> blockFence_;            // the first identifier of each block page
    mutable std::vector<uint8_t> blockPageChecked_;
    mutable std::vector<uint8_t> blockChecked_;
    mutable std::vector<uint64_t> recordChecked_;  // by block, a bit by position: found sound
    std::map<ObjectId, IdArray> extents_;
    std::map<ObjectId, IdArray> indexes_;
    mutable std::vector<std::unique_ptr<CacheChunk>> cache_;
    mutable size_t decoded_ = 0;
    mutable size_t stored_ = 0;
    mutable size_t heldBytes_ = 0;  // the sum of the chunks' bytes
    size_t budget_ = kDecodedBudget;
    mutable size_t hand_ = 0;  // the chunk the next shrink looks at first
    // The block found last and its last identifier: reads in identifier order stay in it.
    mutable size_t lastBlock_ = SIZE_MAX;
    mutable BlockRef lastRef_;
    mutable ObjectId lastHigh_ = 0;
    mutable StoredObject lastStored_;  // the record read last: its next value needs no search
};

// Writes a table to a new file, front to back (the header last, at offset 0). The caller adds the
// objects in identifier order, then each index's entries in key order, then the version
// section's bytes, then finishes.
class TableWriter {
public:
    TableWriter(int fd, const std::string &path, const FileHeader &header);
    ~TableWriter();
    // A record in codec.h's object form.
    Outcome addObject(ObjectId id, ObjectId cls, const uint8_t *record, size_t length);
    Outcome addIndex(ObjectId index, const std::vector<ObjectId> &entries);
    // Appends bytes to the version section (SectionBuilder::write's output).
    Outcome addSectionBytes(const void *bytes, size_t n);
    // Writes the extents, the schema block, the footer (with contents.sectionHead) and the
    // header.
    Outcome finish(const TableContents &contents);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// ---- template definitions

struct TableFile::CacheChunk {
    static constexpr size_t kObjects = kChunkObjects;
    Shared<Object> objects[kObjects];
    uint64_t absent[kObjects / 64] = {};
    size_t bytes = sizeof(CacheChunk);  // the chunk and the objects it holds
};

inline Outcome TableFile::objectForValues(ObjectId id, const Object *&found, StoredObject &stored) const {
    if ((found = decoded(id))) {
        stored.cls = nullptr;
        return success();
    }
    if (id != 0 && id == lastStored_.id) {
        stored = lastStored_;
        return success();
    }
    return findForValues(id, found, stored);
}

inline bool TableFile::inLastBlock(ObjectId id, const uint8_t *&record, size_t &length, uint32_t &position) const {
    if (lastBlock_ == SIZE_MAX || id < lastRef_.first || id > lastHigh_) return false;
    auto u32 = [](const uint8_t *p) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    };
    const uint8_t *b = map_ + lastRef_.offset;
    const uint32_t count = lastRef_.count;
    // Where the block's identifiers are consecutive (the usual), id is at id - first.
    uint32_t left = id - lastRef_.first, right = count;
    if (left < right && u32(b + 4 + 4 * left) == id) right = left;
    else left = 0;
    while (left < right) {
        const uint32_t mid = left + (right - left) / 2;
        if (u32(b + 4 + 4 * mid) < id) left = mid + 1;
        else right = mid;
    }
    record = nullptr;
    if (left == count || u32(b + 4 + 4 * left) != id) return true;
    position = left;
    const uint32_t start = u32(b + 4 + 4 * (count + left));
    const uint32_t end = left + 1 < count ? u32(b + 4 + 4 * (count + left + 1)) : lastRef_.length - 8;
    record = b + start;
    length = end - start;
    return true;
}

inline const Object *TableFile::decoded(ObjectId id) const {
    if (id >= nextId_ || id == 0) return nullptr;
    const CacheChunk *chunk = cache_[id / kChunkObjects].get();
    return chunk ? chunk->objects[id % kChunkObjects].get() : nullptr;
}

inline const Object *TableFile::find(ObjectId id) const {
    if (const Object *o = decoded(id)) return o;
    return findSlowly(id);
}

template <class F>
void TableFile::forEachDecoded(F &&f) const {
    for (const auto &chunk : cache_)
        if (chunk)
            for (const Shared<Object> &o : chunk->objects)
                if (o) f(o);
}

template <class F>
Outcome TableFile::forEachRecord(F &&f) const {
    for (size_t b = 0; b < blockCount_; ++b) {
        BlockRef ref;
        BV_TRY(blockRef(b, ref));
        BV_TRY(checkBlock(b, ref));
        const uint8_t *block = map_ + ref.offset;
        for (uint32_t i = 0; i < ref.count; ++i) {
            uint32_t id, start, end;
            std::memcpy(&id, block + 4 + 4 * i, 4);
            std::memcpy(&start, block + 4 + 4 * (ref.count + i), 4);
            if (i + 1 < ref.count) std::memcpy(&end, block + 4 + 4 * (ref.count + i + 1), 4);
            else end = ref.length - 8;
            BV_TRY(f(id, block + start, static_cast<size_t>(end - start)));
        }
    }
    return success();
}

}  // namespace bv
