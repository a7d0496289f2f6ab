// The table of a database file: reading it on demand, and writing it.
#include "table_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <variant>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "codec.h"
#include "files.h"
#include "process_state.h"

namespace bv {
namespace {

// Reads the table of a database file through a read-only map, and writes new tables front to back.
// The footer tells where the object blocks, identifier pages, block references, schema and version
// section lie. Opening a table checks its footer and schema; pages, blocks and records are checked
// on first use and marked, so later reads skip that work. A lookup goes from the footer's fence to
// a page of references, to a block, to a record, which is decoded into a cache or read in place.
// The writer must produce the very layout that the reader expects, so the two change together.
const char kMagic[8] = {'B', 'R', 'V', 'N', 'K', 'D', 'B', '\x1a'};
constexpr uint64_t kHeaderSeed = 0x4252564e4b484452ull;
constexpr size_t kPageSize = 4096;
constexpr size_t kPageBody = kPageSize - 8;            // before the checksum
constexpr uint32_t kIdsPerPage = (kPageBody - 4) / 4;  // 1021
// One reference is the block's first identifier (4 bytes), object count (4), offset (8) and length
// (4). blockRef and the writer's finish both spell out this order.
constexpr size_t kBlockRefSize = 20;
constexpr uint32_t kRefsPerPage = (kPageBody - 4) / kBlockRefSize;  // 204
constexpr uint32_t kBlockObjects = 64;
static_assert(kBlockObjects <= 64, "the records of a block are marked checked in 64 bits");
constexpr size_t kBlockBytes = 16384;  // a block closes once its records pass this

Outcome damaged(const std::string &path, const std::string &what) {
    return failure(Status::DBNOTINIT, "the database file " + path + " is damaged: " + what);
}

// Copies the bytes because a number in the map may lie at any address, and reading it through a
// cast pointer would need alignment.
uint32_t u32At(const uint8_t *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint64_t u64At(const uint8_t *p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Rounds up: with 1021 identifiers to a page, 1021 take one page, 1022 take two and 0 take none.
uint32_t pagesFor(uint32_t count, uint32_t perPage) { return (count + perPage - 1) / perPage; }

// Copied into a table when it is opened, so a change affects only tables mapped afterwards.
size_t gDecodedBudget = kDecodedBudget;

// What a heap block of n bytes takes: malloc's header, in 16-byte steps.
size_t heapBlock(size_t n) { return n ? (n + 8 + 15) / 16 * 16 : 0; }

// A short string keeps its characters inside the string object, which the caller has already
// counted; that shows when data() points into the object itself. Otherwise the block holds the
// capacity and the closing null.
size_t textBytes(const std::string &s) {
    const char *inside = reinterpret_cast<const char *>(&s);
    return s.data() >= inside && s.data() < inside + sizeof s ? 0 : heapBlock(s.capacity() + 1);
}

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

// What a value holds outside itself.
size_t valueBytes(const Value &v) {
    // The vector of strings is handled before the general vector case, which would also match it
    // but would miss the text each string owns. Values that own no heap block count 0.
    return std::visit(
        [](const auto &data) -> size_t {
            using T = std::decay_t<decltype(data)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return textBytes(data);
            } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                size_t n = heapBlock(data.capacity() * sizeof(std::string));
                for (const std::string &text : data) n += textBytes(text);
                return n;
            } else if constexpr (IsVector<T>::value) {
                return heapBlock(data.capacity() * sizeof(typename T::value_type));
            }
            return 0;
        },
        v.data());
}

// What a decoded object takes in memory, with every heap block it owns.
size_t footprint(const Object &o) {
    // Counts capacities and not sizes, since the spare room is taken as well. adopt computes this
    // again to subtract what was once added, so the result must stay the same for an object that
    // has not changed.
    size_t n = heapBlock(sizeof(Object)) + heapBlock(o.values.capacity() * sizeof(Value)) +
               heapBlock(o.successors.capacity() * sizeof(o.successors[0])) +
               heapBlock(o.predecessors.capacity() * sizeof(o.predecessors[0]));
    for (const Value &v : o.values) n += valueBytes(v);
    for (const std::vector<ObjectId> &list : o.successors) n += heapBlock(list.capacity() * sizeof(ObjectId));
    return n;
}

}  // namespace

void setDecodedBudget(size_t bytes) { gDecodedBudget = bytes; }

// ---- header

Outcome parseFileHeader(const uint8_t *bytes, size_t n, FileHeader &out) {
    // The first 16 bytes are enough to tell a foreign file, a damaged format number and a newer
    // format apart. The full header length is asked for only once the format is known to be a
    // table format, so a newer file is reported as such even if its header differs.
    if (n < 16 || std::memcmp(bytes, kMagic, 8) != 0) return failure(Status::DBNOTINIT, "the file is not a database");
    FileHeader h;
    h.format = u32At(bytes + 8);
    if (h.format == 0) return failure(Status::DBNOTINIT, "the database file is damaged: bad format version");
    if (h.format > kTableFormat)
        return failure(Status::INCOMPVERSION, "the database file has format " + std::to_string(h.format) +
                                                  "; this library reads up to " + std::to_string(kTableFormat));
    if (isTableFormat(h.format)) {
        if (n < kFileHeaderSize) return failure(Status::DBNOTINIT, "the database file is damaged: the file ends early");
        h.nonce = u64At(bytes + 16);
        h.commitCount = u64At(bytes + 24);
        h.serial = u64At(bytes + 32);
        h.tableLength = u64At(bytes + 40);
        h.footerOffset = u64At(bytes + 48);
        h.checksum = u64At(bytes + 56);
        // The checksum covers the 56 bytes before it. The table length is tested before 8 is
        // subtracted from it, so the subtraction cannot wrap, and readFooter may rely on the
        // footer starting no later than its own checksum.
        if (checksum(bytes, 56, kHeaderSeed) != h.checksum || h.tableLength < kFileHeaderSize + 8 ||
            h.footerOffset < kFileHeaderSize || h.footerOffset > h.tableLength - 8)
            return failure(Status::DBNOTINIT, "the database file is damaged: bad header");
    }
    out = h;
    return success();
}

// ---- reading

// The tables open in this process, by file.
std::map<FileKey, std::weak_ptr<const TableFile>> &openTables() { return processState().openTables; }

TableFile::~TableFile() {
    if (map_) munmap(const_cast<uint8_t *>(map_), mapLength_);
}

Outcome TableFile::open(int fd, uint64_t fileSize, const std::string &path, const FileHeader &header,
                        std::shared_ptr<const TableFile> &out, TableContents &contents) {
    // Touching mapped pages that lie wholly beyond the end of a file raises a signal instead of
    // returning an error, so the length is checked before mapping.
    if (header.tableLength > fileSize) return damaged(path, "the file ends before its table");
    struct stat st;
    if (fstat(fd, &st) != 0) return failure(Status::SYSTEMERROR, "cannot read " + path + ": " + std::strerror(errno));
    // A table that is open stays the file's: an inode is not reused while it is mapped. Those no
    // longer open leave the list.
    auto &tables = openTables();
    for (auto it = tables.begin(); it != tables.end();) it = it->second.expired() ? tables.erase(it) : std::next(it);
    // Indexing adds an empty entry for a file not seen before. If opening then fails, that entry
    // stays expired and the sweep of the next open removes it.
    std::weak_ptr<const TableFile> &known = tables[{st.st_dev, st.st_ino}];
    if (std::shared_ptr<const TableFile> same = known.lock()) {
        const FileHeader &h = same->header_;
        // The same file may carry a newly written table, so sharing also needs the nonce, serial
        // and checksum to match. Otherwise a new map is made, and its entry replaces the old one
        // while current users keep theirs.
        if (h.nonce == header.nonce && h.serial == header.serial && h.checksum == header.checksum) {
            contents.nextId = same->nextId_;
            contents.schema = same->schema_;
            contents.versions = same->versions_;
            contents.leftArchives = same->leftArchives_;
            out = std::move(same);
            return success();
        }
    }
    std::shared_ptr<TableFile> t(new TableFile);
    t->path_ = path;
    t->header_ = header;
    t->budget_ = gDecodedBudget;
    t->mapLength_ = static_cast<size_t>(header.tableLength);
    void *m = mmap(nullptr, t->mapLength_, PROT_READ, MAP_SHARED, fd, 0);
    if (m == MAP_FAILED)
        return failure(Status::SYSTEMERROR, "cannot map " + path + ": " + std::strerror(errno));
    // Set only after mmap succeeded, so the destructor never tries to unmap a failed mapping.
    t->map_ = static_cast<const uint8_t *>(m);
    BV_TRY(t->readFooter(contents));
    // Entered in the list only after the footer and schema passed, so a damaged table is never
    // shared.
    known = t;
    out = std::move(t);
    return success();
}

// Chunks are made on first use, and their own size counts towards the budget at once. The
// identifier must be below nextId_, because the cache is sized for that range and the index is not
// checked here.
TableFile::CacheChunk &TableFile::chunkOf(ObjectId id) const {
    std::unique_ptr<CacheChunk> &chunk = cache_[id / CacheChunk::kObjects];
    if (!chunk) {
        chunk = std::make_unique<CacheChunk>();
        heldBytes_ += chunk->bytes;
    }
    return *chunk;
}

// Puts an object that is already decoded into the cache, replacing what its slot held. If the old
// one took 300 bytes and the new one takes 500, the chunk and the total both grow by 200. Null and
// identifiers outside the table are ignored.
void TableFile::adopt(const Shared<Object> &o) const {
    if (!o || o->id == 0 || o->id >= nextId_) return;
    CacheChunk &chunk = chunkOf(o->id);
    Shared<Object> &slot = chunk.objects[o->id % CacheChunk::kObjects];
    const size_t before = slot ? footprint(*slot) : 0;  // what was added for it: it has not changed since
    const size_t after = footprint(*o);
    chunk.bytes = chunk.bytes - before + after;
    heldBytes_ = heldBytes_ - before + after;
    slot = o;
}

// Drops whole chunks from the hand on, so that reads in identifier order lose their oldest first.
void TableFile::shrink() const {
    // Frees down to three quarters of the budget, so that the next few reads do not call for
    // another round; a budget of 400 goes down to 300. The count of chunks limits the walk to one
    // turn of the hand.
    const size_t goal = budget_ - budget_ / 4;
    for (size_t left = cache_.size(); left-- && heldBytes_ > goal; hand_ = (hand_ + 1) % cache_.size()) {
        std::unique_ptr<CacheChunk> &chunk = cache_[hand_];
        if (!chunk) continue;
        // Dropping a chunk releases its objects and forgets which identifiers were absent. A plain
        // pointer got from object may dangle after this, while the marks of checked blocks and
        // records survive.
        heldBytes_ -= chunk->bytes;
        chunk.reset();
    }
}

Outcome TableFile::readFooter(TableContents &contents) {
    const uint64_t start = header_.footerOffset, end = header_.tableLength - 8;
    // The last 8 bytes of the table hold the footer's checksum. It is seeded with the header's
    // nonce, so a footer left from a table with another nonce does not pass.
    if (checksum(map_ + start, static_cast<size_t>(end - start), header_.nonce) != u64At(map_ + end))
        return damaged(path_, "bad footer");
    Reader r(map_ + start, static_cast<size_t>(end - start));
    uint64_t schemaOffset = r.u64(), schemaLength = r.u64(), schemaSum = r.u64();
    objectCount_ = r.u32();
    blockCount_ = r.u32();
    blockPages_ = r.u64();
    uint32_t blockPageCount = r.u32();
    // Accepts a part only if it lies wholly between header and footer. The length is compared with
    // the room left instead of adding it to the offset, so a huge value cannot wrap round and
    // pass.
    auto inTable = [&](uint64_t offset, uint64_t length) {
        return offset >= kFileHeaderSize && offset <= start && length <= start - offset;
    };
    if (r.bad() || blockPageCount != pagesFor(blockCount_, kRefsPerPage) ||
        !inTable(blockPages_, uint64_t{blockPageCount} * kPageSize) || !inTable(schemaOffset, schemaLength))
        return damaged(path_, "bad footer");
    // The writer stores the number of reference pages twice: the first is checked against the
    // block count, and this one is the length of the fence, the list of each page's first
    // identifier. Unequal numbers fail the reader.
    blockFence_.resize(r.count(4) == blockPageCount ? blockPageCount : (r.fail(), 0));
    for (ObjectId &first : blockFence_) first = r.u32();
    auto readArrays = [&](std::map<ObjectId, IdArray> &into) {
        // An entry takes 16 bytes: key, count and offset. A key that occurs twice is damage, and
        // each array gets one unchecked mark for each of its pages.
        for (uint32_t n = r.count(16); n-- && !r.bad();) {
            ObjectId key = r.u32();
            IdArray a;
            a.count = r.u32();
            a.offset = r.u64();
            uint32_t pages = pagesFor(a.count, kIdsPerPage);
            if (!inTable(a.offset, uint64_t{pages} * kPageSize) || !into.emplace(key, std::move(a)).second) r.fail();
            else into[key].checked.assign(pages, 0);
        }
    };
    readArrays(extents_);
    readArrays(indexes_);
    // Older table formats have no section and no list of left archives, and they store the fields
    // of a version in another order.
    const bool sectioned = header_.format == kTableFormat;
    if (sectioned) {
        sectionOffset_ = r.u64();
        sectionLength_ = r.u64();
        sectionHead_ = r.str();
        if (!inTable(sectionOffset_, sectionLength_)) r.fail();
    }
    // locate searches the fence by halves, which needs it sorted. Bytes left over count as damage
    // too, since they mean that reader and writer disagree on the layout.
    if (r.bad() || !r.atEnd() || !std::is_sorted(blockFence_.begin(), blockFence_.end()))
        return damaged(path_, "bad footer");
    if (checksum(map_ + schemaOffset, static_cast<size_t>(schemaLength), header_.nonce) != schemaSum)
        return damaged(path_, "bad schema block");
    Reader s(map_ + schemaOffset, static_cast<size_t>(schemaLength));
    // Collected in a local and handed over at the end, so a failure leaves the caller's contents
    // untouched.
    TableContents c;
    c.nextId = s.u32();
    if (c.nextId < 1 || !readSchema(s, c.nextId, c.schema)) return damaged(path_, "inconsistent schema");
    for (uint32_t n = s.count(5); n-- && !s.bad();) {
        NamedVersion v;
        v.name = s.str();
        if (sectioned) {
            // The place comes first here because it decides which fields follow: serial and offset
            // for a version in this file, the serial alone for one in a whole file, a number for
            // one in the section. finish writes them by the same rule.
            v.place = s.u8();
            if (v.place == kVersionInWholeFile || v.place == kVersionInFile) v.serial = s.u64();
            if (v.place == kVersionInFile) v.offset = s.u64();
            if (v.place == kVersionInSection) v.number = s.u32();
        } else {
            v.serial = s.u64();
            v.offset = s.u64();
            v.place = s.u8();
        }
        if (v.place < kVersionInWholeFile || v.place > (sectioned ? kVersionInSection : kVersionInFile)) s.fail();
        c.versions.push_back(std::move(v));
    }
    if (sectioned)
        for (uint32_t n = s.count(8); n-- && !s.bad();) c.leftArchives.push_back(s.u64());
    if (s.bad() || !s.atEnd()) return damaged(path_, "bad schema block");
    nextId_ = c.nextId;
    schema_ = c.schema;
    versions_ = c.versions;
    leftArchives_ = c.leftArchives;
    blockPageChecked_.assign(blockPageCount, 0);
    blockChecked_.assign(blockCount_, 0);
    recordChecked_.assign(blockCount_, 0);
    // The highest identifier is nextId_ - 1, so the one extra chunk makes room for a remainder and
    // chunkOf stays within the vector.
    cache_.resize(nextId_ / CacheChunk::kObjects + 1);
    contents = std::move(c);
    return success();
}

// The seed is the page's own offset, so an intact page found at the wrong place fails as well. Any
// mark but 0 counts as checked, which leaves the 2 set by appendExtent alone.
Outcome TableFile::checkPage(uint64_t offset, std::vector<uint8_t> &checked, size_t page) const {
    if (checked[page]) return success();
    if (checksum(map_ + offset, kPageBody, offset) != u64At(map_ + offset + kPageBody))
        return damaged(path_, "bad page at " + std::to_string(offset));
    checked[page] = 1;
    return success();
}

// For example, index 450 is entry 42 of page 2, as 450 - 2 * 204 = 42, and its 20 bytes start 844
// bytes into the page.
Outcome TableFile::blockRef(size_t index, BlockRef &out) const {
    const size_t page = index / kRefsPerPage;
    const uint64_t offset = blockPages_ + page * kPageSize;
    BV_TRY(checkPage(offset, blockPageChecked_, page));
    const uint8_t *p = map_ + offset;
    const size_t at = index % kRefsPerPage;
    if (at >= u32At(p) || u32At(p) > kRefsPerPage) return damaged(path_, "bad block page");
    p += 4 + at * kBlockRefSize;
    out.first = u32At(p);
    out.count = u32At(p + 4);
    out.offset = u64At(p + 8);
    out.length = u32At(p + 16);
    // The smallest length covers the object count, an identifier and a start for each object, and
    // the checksum: 20 bytes for one object. checkBlock relies on these bounds when it reads the
    // block.
    if (out.count < 1 || out.count > kBlockObjects || out.offset < kFileHeaderSize ||
        out.offset > header_.footerOffset || out.length > header_.footerOffset - out.offset ||
        out.length < 4 + 8 * uint64_t{out.count} + 8)
        return damaged(path_, "bad block reference");
    return success();
}

Outcome TableFile::checkBlock(size_t index, const BlockRef &ref) const {
    if (blockChecked_[index]) return success();
    const uint8_t *b = map_ + ref.offset;
    const size_t body = ref.length - 8;
    if (checksum(b, body, ref.offset) != u64At(b + body)) return damaged(path_, "bad block at " + std::to_string(ref.offset));
    // The block repeats its count and first identifier, which must agree with the reference that
    // led here.
    if (u32At(b) != ref.count || u32At(b + 4) != ref.first) return damaged(path_, "bad block");
    // The records begin right after the count, identifiers and starts, at byte 516 in a block of
    // 64. Identifiers must rise strictly and starts must never fall or pass the checksum, so that
    // lookups in the block can rely on both.
    uint32_t previousId = 0, previousStart = static_cast<uint32_t>(4 + 8 * ref.count);
    for (uint32_t i = 0; i < ref.count; ++i) {
        uint32_t id = u32At(b + 4 + 4 * i), start = u32At(b + 4 + 4 * (ref.count + i));
        if ((i && id <= previousId) || id >= nextId_ || start < previousStart || start > body)
            return damaged(path_, "bad block");
        previousId = id;
        previousStart = start;
    }
    blockChecked_[index] = 1;
    return success();
}

// Finds the record of `id`; record null when the table has no such object.
Outcome TableFile::locate(ObjectId id, const uint8_t *&record, size_t &length, uint32_t &position) const {
    record = nullptr;
    // Reads often stay in one block, so the last one is kept with its lowest and highest
    // identifier, and the search runs only for an identifier outside them. SIZE_MAX means that no
    // block is kept yet.
    if (lastBlock_ == SIZE_MAX || id < lastRef_.first || id > lastHigh_) {
        // Finds the first page that starts beyond id; the page before it is the only one that can
        // hold id. If there is none before, id precedes every block and is absent, which is not a
        // failure.
        auto fence = std::upper_bound(blockFence_.begin(), blockFence_.end(), id);
        if (fence == blockFence_.begin()) return success();
        // The last block of that page whose first identifier is at most id, found by the first
        // identifiers of the page's references (the page checked, its count as it must be); only
        // that block's reference is read whole.
        const size_t page = static_cast<size_t>(fence - blockFence_.begin() - 1);
        const uint64_t offset = blockPages_ + page * kPageSize;
        BV_TRY(checkPage(offset, blockPageChecked_, page));
        const uint8_t *refs = map_ + offset + 4;
        size_t lo = 0, hi = std::min<size_t>(kRefsPerPage, blockCount_ - page * kRefsPerPage);
        if (u32At(map_ + offset) != hi) return damaged(path_, "bad block page");
        // Where the page's blocks are full of consecutive identifiers (the usual), id's block is
        // the one that its distance from the page's first identifier gives.
        auto first = [&](size_t k) { return u32At(refs + k * kBlockRefSize); };
        // If the page starts at identifier 1, id 200 gives (200 - 1) / 64 = 3, and block 3 of a
        // full page starts at 193. The guess is used only if the neighbouring first identifiers
        // confirm it, so gaps cost speed but never a wrong block.
        const size_t guess = (id - blockFence_[page]) / kBlockObjects;
        if (guess < hi && first(guess) <= id && (guess + 1 == hi || first(guess + 1) > id)) {
            lo = guess;
            hi = guess + 1;
        }
        // Keeps first(lo) at or below id and first(hi), where there is one, above it. A full page
        // of 204 references takes at most 8 rounds, and a confirmed guess takes none.
        while (hi - lo > 1) {
            const size_t mid = lo + (hi - lo) / 2;
            if (first(mid) <= id) lo = mid;
            else hi = mid;
        }
        lo += page * kRefsPerPage;
        BlockRef ref;
        BV_TRY(blockRef(lo, ref));
        BV_TRY(checkBlock(lo, ref));
        // Stored only after reference and block have passed their checks, because later lookups
        // read the kept block without checking again.
        lastBlock_ = lo;
        lastRef_ = ref;
        lastHigh_ = u32At(map_ + ref.offset + 4 + 4 * (ref.count - 1));
    }
    inLastBlock(id, record, length, position);
    return success();
}

Outcome TableFile::decode(ObjectId id, const uint8_t *record, size_t length, Object &out) const {
    Reader r(record, length);
    // A record must be used up exactly; bytes left after the object count as damage.
    if (!readObject(r, schema_, id, nextId_, out) || !r.atEnd())
        return damaged(path_, "bad object " + std::to_string(id));
    return success();
}

// Gives the decoded object, or null with success when the table has none. The cache keeps the
// object alive, so the pointer holds until shrink drops its chunk or adopt replaces it. The budget
// is not enforced here.
Outcome TableFile::object(ObjectId id, const Object *&out) const {
    out = nullptr;
    if (id == 0 || id >= nextId_) return success();
    CacheChunk &chunk = chunkOf(id);
    const size_t slot = id % CacheChunk::kObjects;
    if (const Object *known = chunk.objects[slot].get()) {
        out = known;
        return success();
    }
    // Absent identifiers are remembered one bit each, so asking again needs no search; slot 70 is
    // bit 6 of word 1.
    if (chunk.absent[slot / 64] >> (slot % 64) & 1) return success();
    const uint8_t *record = nullptr;
    size_t length = 0;
    uint32_t position = 0;
    BV_TRY(locate(id, record, length, position));
    if (!record) {
        chunk.absent[slot / 64] |= uint64_t{1} << (slot % 64);
        return success();
    }
    auto o = Shared<Object>::make();
    BV_TRY(decode(id, record, length, *o));
    // Decoding has proved the record sound, so storedObject need not check it again.
    markChecked(position);
    ++decoded_;
    const size_t bytes = footprint(*o);
    chunk.bytes += bytes;
    heldBytes_ += bytes;
    chunk.objects[slot] = o;
    out = o.get();
    return success();
}

// Answers in one of three ways: found is set, stored.cls is set, or both are null because there is
// no such object. The cache is looked at without chunkOf, which would create a chunk and use
// memory.
Outcome TableFile::findForValues(ObjectId id, const Object *&found, StoredObject &stored) const {
    found = nullptr;
    stored.cls = nullptr;
    if (id == 0 || id >= nextId_) return success();
    if (const CacheChunk *chunk = cache_[id / CacheChunk::kObjects].get()) {
        const size_t slot = id % CacheChunk::kObjects;
        if (chunk->absent[slot / 64] >> (slot % 64) & 1) return success();
    }
    // Decodes while usage is below seven eighths of the budget, counting a chunk that object may
    // have to make; beyond that the record is read in place. shrink goes down to three quarters,
    // so decoding resumes after it.
    if (heldBytes_ + sizeof(CacheChunk) < budget_ - budget_ / 8) return object(id, found);
    return storedObject(id, stored);
}

// Describes an object by pointers into the map, with nothing decoded. They are good only while
// this table stays open.
Outcome TableFile::storedObject(ObjectId id, StoredObject &stored) const {
    stored.cls = nullptr;
    if (id == 0 || id >= nextId_) return success();
    const uint8_t *record = nullptr;
    size_t length = 0;
    uint32_t position = 0;
    if (!inLastBlock(id, record, length, position)) BV_TRY(locate(id, record, length, position));
    if (!record) return success();
    // Must come before the description is handed out, because storedValue skips over values by
    // their types and trusts the record to match the class.
    if (!recordChecked(position)) BV_TRY(checkRecord(id, record, length, position));
    Reader r(record, length);
    const ObjectId cls = static_cast<ObjectId>(r.varint());
    r.varint();  // the value count, which the check found to be the class's
    // Runs of objects often share a class, so the last one is tried before searching the schema.
    const ClassDef *c = lastStored_.cls && lastStored_.cls->id == cls ? lastStored_.cls : schema_.findClass(cls);
    // Field by field: a copy of the whole just after these stores would wait for them.
    stored.id = lastStored_.id = id;
    stored.cls = lastStored_.cls = c;
    stored.values = lastStored_.values = r.here();
    stored.length = lastStored_.length = r.remaining();
    ++stored_;
    return success();
}

// Walks the whole record without building an object, then marks it so that the walk happens once.
Outcome TableFile::checkRecord(ObjectId id, const uint8_t *record, size_t length, uint32_t position) const {
    Reader check(record, length);
    if (!checkObject(check, schema_, id, nextId_) || !check.atEnd())
        return damaged(path_, "bad object " + std::to_string(id));
    markChecked(position);
    return success();
}

Outcome TableFile::storedValue(const StoredObject &o, uint32_t slot, Value &out) const {
    const std::vector<int32_t> &types = o.cls->attributeTypes;
    if (slot >= types.size()) return failure(Status::INVALARG, "no such value");
    Reader r(o.values, o.length);
    // Values are stored one after another with no table of positions, so reaching slot 2 means
    // skipping slots 0 and 1, and late slots cost more. The object must have a class, as
    // storedObject gives for one it found.
    for (uint32_t i = 0; i < slot; ++i) r.skipValue(types[i]);
    if (!r.value(types[slot], out)) return damaged(path_, "bad object " + std::to_string(o.id));
    return success();
}

// Gives the record in its stored form. The block was checked by locate, but the record itself is
// neither decoded nor marked here.
Outcome TableFile::record(ObjectId id, Form &out) const {
    out = Form::absent();
    if (id == 0 || id >= nextId_) return success();
    const uint8_t *record = nullptr;
    size_t length = 0;
    uint32_t position = 0;
    BV_TRY(locate(id, record, length, position));
    if (record) out = Form::of(record, length);
    return success();
}

Outcome TableFile::versionSection(VersionSection &out) const {
    return VersionSection::open(map_ + sectionOffset_, sectionLength_, sectionHead_, path_, out);
}

// Drops the outcome, so a read that failed looks the same as an absent object. A caller that must
// tell them apart uses object.
const Object *TableFile::findSlowly(ObjectId id) const {
    const Object *o = nullptr;
    object(id, o);
    return o;
}

uint32_t TableFile::classCount(ObjectId cls) const {
    auto it = extents_.find(cls);
    return it == extents_.end() ? 0 : it->second.count;
}

// The position must be below the array's count, as indexEntry ensures. In an array of 3000,
// position 2500 is entry 458 of page 2, and that last page must say it holds 958.
Outcome TableFile::idAt(const IdArray &array, uint32_t position, ObjectId &id) const {
    const size_t page = position / kIdsPerPage;
    const uint64_t offset = array.offset + page * kPageSize;
    BV_TRY(checkPage(offset, array.checked, page));
    const uint32_t expected = std::min(kIdsPerPage, array.count - static_cast<uint32_t>(page) * kIdsPerPage);
    if (u32At(map_ + offset) != expected) return damaged(path_, "bad identifier page");
    id = u32At(map_ + offset + 4 + 4 * (position % kIdsPerPage));
    if (id == 0 || id >= nextId_) return damaged(path_, "bad identifier page");
    return success();
}

Outcome TableFile::appendExtent(ObjectId cls, std::vector<ObjectId> &out) const {
    auto it = extents_.find(cls);
    if (it == extents_.end()) return success();
    const IdArray &a = it->second;
    out.reserve(out.size() + a.count);
    // Carried from page to page, so the first identifier of a page is also compared with the last
    // of the page before.
    ObjectId previous = 0;
    for (uint32_t page = 0, done = 0; done < a.count; ++page) {
        const uint64_t offset = a.offset + uint64_t{page} * kPageSize;
        const uint32_t n = std::min(kIdsPerPage, a.count - done);
        const uint8_t *ids = map_ + offset + 4;
        // A page whose identifiers were found ascending, after those of the pages before it, is
        // marked 2 and taken as it is from then on.
        if (a.checked[page] != 2) {
            BV_TRY(checkPage(offset, a.checked, page));
            if (u32At(map_ + offset) != n) return damaged(path_, "bad class extent");
            for (uint32_t i = 0; i < n; ++i) {
                const ObjectId id = u32At(ids + 4 * i);
                if (id <= previous || id >= nextId_) return damaged(path_, "bad class extent");
                previous = id;
            }
            a.checked[page] = 2;
        }
        // Appends after whatever the caller already had in out. The page is copied in one go, and
        // previous is then set even for a page marked 2, as the next page may still need checking.
        // On a failure, pages already appended stay in out.
        const size_t at = out.size();
        out.resize(at + n);
        std::memcpy(&out[at], ids, 4 * size_t{n});
        previous = u32At(ids + 4 * (n - 1));
        done += n;
    }
    return success();
}

uint32_t TableFile::indexSize(ObjectId index) const {
    auto it = indexes_.find(index);
    return it == indexes_.end() ? 0 : it->second.count;
}

Outcome TableFile::indexEntry(ObjectId index, uint32_t position, ObjectId &id) const {
    auto it = indexes_.find(index);
    if (it == indexes_.end() || position >= it->second.count) return failure(Status::INVALARG, "no such index entry");
    return idAt(it->second, position, id);
}

// ---- writing

struct WrittenBlock {
    ObjectId first;
    uint32_t count;
    uint64_t offset;
    uint32_t length;
};
struct WrittenArray {
    uint32_t count = 0;
    uint64_t offset = 0;
};

struct TableWriter::Impl {
    int fd;
    std::string path;
    FileHeader header;
    // The buffer holds the bytes just before this offset, so its first byte belongs at offset -
    // buffer.size(). put and flush keep to this, and the constructor starts it off with a buffer
    // as long as the header.
    uint64_t offset = kFileHeaderSize;  // where the next byte goes
    std::string buffer;
    // The first failure stays: flush writes nothing more after it, and the later calls keep
    // returning it.
    Outcome failed = success();

    // The open block.
    std::vector<ObjectId> blockIds;
    std::vector<uint32_t> blockStarts;
    std::string blockRecords;
    std::vector<WrittenBlock> blocks;
    uint32_t objectCount = 0;
    std::map<ObjectId, std::vector<ObjectId>> extents;
    std::map<ObjectId, WrittenArray> indexes;
    uint64_t sectionOffset = 0;  // 0: no section bytes yet

    void put(const void *p, size_t n) {
        buffer.append(static_cast<const char *>(p), n);
        offset += n;
        if (buffer.size() >= (1u << 20)) flush();
    }
    void flush() {
        const uint64_t at = offset - buffer.size();
        size_t done = 0;
        while (failed.ok() && done < buffer.size()) {
            ssize_t n = sys::pwrite(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(at + done));
            // An interrupted write is tried again and a short one goes on from where it stopped;
            // no progress at all counts as a failure.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) failed = failure(Status::SYSTEMERROR, "cannot write " + path + ": " + std::strerror(errno));
            else done += static_cast<size_t>(n);
        }
        buffer.clear();
    }

    void closeBlock() {
        // With no open block there is nothing to write, so callers may close without asking first.
        if (blockIds.empty()) return;
        const uint32_t count = static_cast<uint32_t>(blockIds.size());
        Writer b;
        b.u32(count);
        for (ObjectId id : blockIds) b.u32(id);
        // Starts were noted from the first record but are stored from the block's beginning. With
        // 3 objects the base is 28, so 0, 100 and 250 become 28, 128 and 278.
        const uint32_t base = 4 + 8 * count;
        for (uint32_t start : blockStarts) b.u32(base + start);
        b.out += blockRecords;
        // Seeded with the offset where the block will lie, so nothing may be put between here and
        // the put below.
        b.u64(checksum(b.out.data(), b.out.size(), offset));
        blocks.push_back(WrittenBlock{blockIds.front(), count, offset, static_cast<uint32_t>(b.out.size())});
        put(b.out.data(), b.out.size());
        blockIds.clear();
        blockStarts.clear();
        blockRecords.clear();
    }

    // Pages of entries of `size` bytes, made by fill(page entries writer, first, count).
    template <class Fill>
    uint64_t pages(uint32_t count, uint32_t perPage, Fill fill) {
        // The pages follow one another without gaps, so the first offset is enough to find them
        // all. No entries means no pages, and the offset returned is then just the current one.
        const uint64_t first = offset;
        for (uint32_t done = 0; done < count; done += perPage) {
            uint32_t n = std::min(perPage, count - done);
            Writer p;
            p.u32(n);
            fill(p, done, n);
            // Zeros fill the page up to its checksum, so that every page takes 4096 bytes whatever
            // its count.
            p.out.resize(kPageBody, '\0');
            p.u64(checksum(p.out.data(), kPageBody, offset));
            put(p.out.data(), p.out.size());
        }
        return first;
    }
    uint64_t idPages(const std::vector<ObjectId> &ids) {
        return pages(static_cast<uint32_t>(ids.size()), kIdsPerPage, [&](Writer &p, uint32_t from, uint32_t n) {
            for (uint32_t i = 0; i < n; ++i) p.u32(ids[from + i]);
        });
    }
};

TableWriter::TableWriter(int fd, const std::string &path, const FileHeader &header) : impl_(new Impl) {
    impl_->fd = fd;
    impl_->path = path;
    impl_->header = header;
    // Until finish fills in the header the place holds zeros, which parseFileHeader refuses, so a
    // table that was not finished is not taken for a database.
    impl_->buffer.assign(kFileHeaderSize, '\0');  // the header's place, written last
}

TableWriter::~TableWriter() = default;

// Objects must come in rising order of identifier: the reader refuses a block or a class extent
// that is out of order.
Outcome TableWriter::addObject(ObjectId id, ObjectId cls, const uint8_t *record, size_t length) {
    Impl &w = *impl_;
    // Starts and lengths are stored in 32 bits; the margin leaves room for the block's
    // identifiers, starts and checksum.
    if (w.blockRecords.size() + length > UINT32_MAX - 65536)
        return failure(Status::EXCEEDSLIMIT, "an object is too large to store");
    w.blockIds.push_back(id);
    w.blockStarts.push_back(static_cast<uint32_t>(w.blockRecords.size()));
    w.blockRecords.append(reinterpret_cast<const char *>(record), length);
    w.extents[cls].push_back(id);
    ++w.objectCount;
    // Records of 100 bytes close a block at 64 objects, records of 1000 bytes at the 17th, when
    // 17000 passes the limit. A large record is never split.
    if (w.blockIds.size() == kBlockObjects || w.blockRecords.size() >= kBlockBytes) w.closeBlock();
    return w.failed;
}

Outcome TableWriter::addIndex(ObjectId index, const std::vector<ObjectId> &entries) {
    Impl &w = *impl_;
    w.closeBlock();
    WrittenArray a;
    a.count = static_cast<uint32_t>(entries.size());
    a.offset = w.idPages(entries);
    w.indexes[index] = a;
    return w.failed;
}

Outcome TableWriter::addSectionBytes(const void *bytes, size_t n) {
    Impl &w = *impl_;
    // The section is one unbroken run from here to the offset at which finish begins, so no object
    // or index may be added after its first bytes. An offset of 0 can mean none, as the header
    // takes that place.
    if (!w.sectionOffset) {
        w.closeBlock();
        w.sectionOffset = w.offset;
    }
    w.put(bytes, n);
    return w.failed;
}

Outcome TableWriter::finish(const TableContents &contents) {
    Impl &w = *impl_;
    w.closeBlock();
    const uint64_t sectionOffset = w.sectionOffset ? w.sectionOffset : w.offset;
    // Taken before the extent pages are put, which would otherwise count as part of the section.
    // Without section bytes the length is 0 at the current offset, which the reader accepts.
    const uint64_t sectionLength = w.offset - sectionOffset;
    std::map<ObjectId, WrittenArray> extents;
    for (const auto &e : w.extents) {
        WrittenArray a;
        a.count = static_cast<uint32_t>(e.second.size());
        a.offset = w.idPages(e.second);
        extents[e.first] = a;
    }
    const uint32_t blockCount = static_cast<uint32_t>(w.blocks.size());
    const uint64_t blockPages = w.pages(blockCount, kRefsPerPage, [&](Writer &p, uint32_t from, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            const WrittenBlock &b = w.blocks[from + i];
            p.u32(b.first);
            p.u32(b.count);
            p.u64(b.offset);
            p.u32(b.length);
        }
    });
    Writer s;
    // readFooter reads these fields back in the same order and refuses any surplus, so a field
    // added here needs its counterpart there.
    s.u32(contents.nextId);
    writeSchema(s, contents.schema);
    s.u32(static_cast<uint32_t>(contents.versions.size()));
    for (const NamedVersion &v : contents.versions) {
        s.str(v.name);
        s.u8(v.place);
        if (v.place == kVersionInWholeFile || v.place == kVersionInFile) s.u64(v.serial);
        if (v.place == kVersionInFile) s.u64(v.offset);
        if (v.place == kVersionInSection) s.u32(v.number);
    }
    s.u32(static_cast<uint32_t>(contents.leftArchives.size()));
    for (uint64_t serial : contents.leftArchives) s.u64(serial);
    const uint64_t schemaOffset = w.offset;
    w.put(s.out.data(), s.out.size());

    Writer f;
    f.u64(schemaOffset);
    f.u64(s.out.size());
    f.u64(checksum(s.out.data(), s.out.size(), w.header.nonce));
    f.u32(w.objectCount);
    f.u32(blockCount);
    f.u64(blockPages);
    f.u32(pagesFor(blockCount, kRefsPerPage));
    f.u32(pagesFor(blockCount, kRefsPerPage));
    // One fence entry for each reference page: 500 blocks fill 3 pages, and blocks 0, 204 and 408
    // give the entries.
    for (uint32_t b = 0; b < blockCount; b += kRefsPerPage) f.u32(w.blocks[b].first);
    // Extents go before indexes, in the order readFooter takes them; nothing in the bytes tells
    // the two apart.
    for (const auto *arrays : {&extents, &w.indexes}) {
        f.u32(static_cast<uint32_t>(arrays->size()));
        for (const auto &e : *arrays) {
            f.u32(e.first);
            f.u32(e.second.count);
            f.u64(e.second.offset);
        }
    }
    f.u64(sectionOffset);
    f.u64(sectionLength);
    f.str(contents.sectionHead);
    const uint64_t footerOffset = w.offset;
    f.u64(checksum(f.out.data(), f.out.size(), w.header.nonce));
    w.put(f.out.data(), f.out.size());

    FileHeader &h = w.header;
    h.format = kTableFormat;
    // Taken after the footer and its checksum were put, so the length includes both.
    h.tableLength = w.offset;
    h.footerOffset = footerOffset;
    Writer head;
    head.bytes(kMagic, 8);
    head.u32(kTableFormat);
    head.u32(0);
    head.u64(h.nonce);
    head.u64(h.commitCount);
    head.u64(h.serial);
    head.u64(h.tableLength);
    head.u64(h.footerOffset);
    head.u64(checksum(head.out.data(), 56, kHeaderSeed));
    // The buffer still starts at the header's place unless it was flushed since.
    w.flush();
    // After a failed write the header is left out, so the file does not pass for a finished table.
    if (!w.failed.ok()) return w.failed;
    // Has to follow the flush, which may itself write the zeros kept for the header. Anything
    // short of the full header is a failure.
    if (sys::pwrite(w.fd, head.out.data(), kFileHeaderSize, 0) != static_cast<ssize_t>(kFileHeaderSize))
        return failure(Status::SYSTEMERROR, "cannot write " + w.path + ": " + std::strerror(errno));
    return success();
}

}  // namespace bv
