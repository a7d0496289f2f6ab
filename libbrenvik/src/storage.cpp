// Database files: format, checks, and the atomic commit.
//
// Commit steps (writeImage), and what a crash right after each one leaves:
//   1. write the new image to N.bvdb.tmp (created 0600, truncated)
//        -> N.bvdb untouched: the last committed state; a partial N.bvdb.tmp that the next commit
//           overwrites and nothing ever reads
//   2. flush N.bvdb.tmp to disk (fsync) and close it
//        -> the same: N.bvdb still holds the last committed state
//   3. rename N.bvdb.tmp over N.bvdb (atomic)
//        -> N.bvdb is the new state, complete; after a power loss the rename may still be undone,
//           leaving the old state, never a mixture
//   4. flush the data folder (fsync) so the rename itself is on disk
//        -> the new state, durable
// The rename is the commit point: once it succeeded the commit stands, so a failure to flush the
// folder afterwards is not reported as a failed commit (the state is visible to every reader).
// A reader opens N.bvdb once and reads it whole, so it sees one state or the other.
#include "storage.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "files.h"

namespace bv {
namespace {

const char kMagic[8] = {'B', 'R', 'V', 'N', 'K', 'D', 'B', '\x1a'};
constexpr uint32_t kFormatVersion = 1;
constexpr size_t kHeaderSize = 48;
constexpr uint64_t kMaxFileSize = uint64_t{1} << 34;  // 16 GiB: anything larger is not ours

CommitStepHook gCommitStepHook = nullptr;

void stepDone(int step) {
    if (gCommitStepHook) gCommitStepHook(step);
}

std::string errnoText() { return std::strerror(errno); }

uint64_t fnv1a(const uint8_t *p, size_t n, uint64_t h = 0xcbf29ce484222325ull) {
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// ---- encoding

class Writer {
public:
    std::string out;
    void u8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
    void f64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u64(bits);
    }
    void str(const std::string &s) {
        u32(static_cast<uint32_t>(s.size()));
        out += s;
    }
    void time(const BvTimestamp &t) {
        for (uint16_t f : {t.year, t.month, t.day, t.hour, t.minute, t.second}) {
            u8(static_cast<uint8_t>(f));
            u8(static_cast<uint8_t>(f >> 8));
        }
        u32(t.microseconds);
    }
    // A count, then each element through put.
    template <class T, class Put>
    void list(const std::vector<T> &v, Put put) {
        u32(static_cast<uint32_t>(v.size()));
        for (const T &e : v) put(e);
    }
    void ids(const std::vector<ObjectId> &v) {
        list(v, [&](ObjectId id) { u32(id); });
    }
    void value(const Value &v) {
        if (v.isNull()) {
            i32(BV_NULL);
            return;
        }
        i32(v.type());
        switch (v.storage()) {
        case Storage::Integer: i64(v.asInteger()); break;
        case Storage::Real: f64(v.asReal()); break;
        case Storage::Text: str(v.asText()); break;
        case Storage::Time: time(v.asTime()); break;
        case Storage::Integers: list(v.asIntegers(), [&](int64_t e) { i64(e); }); break;
        case Storage::Reals: list(v.asReals(), [&](double e) { f64(e); }); break;
        case Storage::Texts: list(v.asTexts(), [&](const std::string &e) { str(e); }); break;
        case Storage::Times: list(v.asTimes(), [&](const BvTimestamp &e) { time(e); }); break;
        case Storage::Bytes:
            u32(static_cast<uint32_t>(v.asBytes().size()));
            out.append(reinterpret_cast<const char *>(v.asBytes().data()), v.asBytes().size());
            break;
        case Storage::None: break;
        }
    }
};

// Reads with bounds; after the first overrun every read gives zero and bad() stays true.
class Reader {
public:
    Reader(const uint8_t *p, size_t n) : p_(p), n_(n) {}
    bool bad() const { return bad_; }
    bool atEnd() const { return pos_ == n_; }
    size_t remaining() const { return n_ - pos_; }
    size_t pos() const { return pos_; }
    void fail() { bad_ = true; }
    void skip(size_t n) {
        if (bad_ || n > remaining()) return fail();
        pos_ += n;
    }

    uint8_t u8() {
        if (bad_ || pos_ >= n_) return fail(), 0;
        return p_[pos_++];
    }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(u8()) << (8 * i);
        return v;
    }
    uint64_t u64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(u8()) << (8 * i);
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    int64_t i64() { return static_cast<int64_t>(u64()); }
    double f64() {
        uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    // A count of items of at least `minBytes` each that must fit in what is left.
    uint32_t count(size_t minBytes = 1) {
        uint32_t n = u32();
        if (static_cast<uint64_t>(n) * minBytes > remaining()) return fail(), 0;
        return n;
    }
    std::string str() {
        uint32_t n = count();
        if (bad_) return {};
        std::string s(reinterpret_cast<const char *>(p_ + pos_), n);
        pos_ += n;
        return s;
    }
    BvTimestamp time() {
        BvTimestamp t{};
        uint16_t *fields[] = {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second};
        for (uint16_t *f : fields) {
            uint16_t lo = u8();
            *f = static_cast<uint16_t>(lo | (u8() << 8));
        }
        t.microseconds = u32();
        return t;
    }
    // A count of elements of at least `minBytes` each, then each element through get.
    template <class T, class Get>
    std::vector<T> list(size_t minBytes, Get get) {
        uint32_t n = count(minBytes);
        std::vector<T> v;
        v.reserve(n);
        for (uint32_t i = 0; i < n; ++i) v.push_back(get());
        return v;
    }
    std::vector<ObjectId> ids() {
        return list<ObjectId>(4, [&] { return u32(); });
    }
    // A stored value; the maker's checks apply, so a value out of its type's range is refused.
    bool value(Value &out) {
        int32_t type = i32();
        if (bad_) return false;
        if (type == BV_NULL) {
            out = Value();
            return true;
        }
        Outcome made;
        switch (storageOf(type)) {
        case Storage::Integer: made = Value::integer(type, i64(), out); break;
        case Storage::Real: made = Value::real(type, f64(), out); break;
        case Storage::Text: made = Value::text(type, str(), out); break;
        case Storage::Time: {
            BvTimestamp t = time();
            made = isZero(t) ? (out = Value::zeroOf(type), success()) : Value::time(type, t, out);
            break;
        }
        case Storage::Integers: made = Value::integers(type, list<int64_t>(8, [&] { return i64(); }), out); break;
        case Storage::Reals: made = Value::reals(type, list<double>(8, [&] { return f64(); }), out); break;
        case Storage::Texts: made = Value::texts(type, list<std::string>(4, [&] { return str(); }), out); break;
        case Storage::Times: made = Value::times(type, list<BvTimestamp>(16, [&] { return time(); }), out); break;
        case Storage::Bytes: {
            uint32_t n = count();
            if (bad_) return false;
            std::vector<uint8_t> v(p_ + pos_, p_ + pos_ + n);
            pos_ += n;
            made = Value::bytes(type, std::move(v), out);
            break;
        }
        case Storage::None: return false;
        }
        return !bad_ && made.ok();
    }

private:
    static bool isZero(const BvTimestamp &t) {
        return !t.year && !t.month && !t.day && !t.hour && !t.minute && !t.second && !t.microseconds;
    }
    const uint8_t *p_;
    size_t n_;
    size_t pos_ = 0;
    bool bad_ = false;
};

Outcome damaged(const std::string &what) {
    return failure(Status::DBNOTINIT, "the database file is damaged: " + what);
}

// Checks the references of a decoded database; derived data is rebuilt after.
bool consistent(const Database &db) {
    const Schema &s = db.schema;
    auto validId = [&](ObjectId id) { return id >= 1 && id < db.nextId && id <= kMaxObjectId; };
    if (db.nextId < 1 || db.nextId - 1 > kMaxObjectId) return false;
    for (const auto &e : s.classes) {
        const ClassDef &c = e.second;
        if (!validId(c.id) || c.id != e.first) return false;
        if (c.superclass && (c.superclass >= c.id || !s.classes.count(c.superclass))) return false;
        for (ObjectId a : c.ownAttributes) {
            auto it = s.attributes.find(a);
            if (it == s.attributes.end() || it->second.owner != c.id) return false;
        }
        for (ObjectId r : c.ownRelationships) {
            auto it = s.relationships.find(r);
            if (it == s.relationships.end() || it->second.owner != c.id) return false;
        }
    }
    for (const auto &e : s.attributes) {
        const AttributeDef &a = e.second;
        if (!validId(a.id) || a.id != e.first || !s.classes.count(a.owner) || !isStorableType(a.type)) return false;
        if (!a.defaultValue.isNull() && a.defaultValue.type() != a.type) return false;
        const auto &own = s.classes.at(a.owner).ownAttributes;
        if (std::find(own.begin(), own.end(), a.id) == own.end()) return false;
    }
    for (const auto &e : s.relationships) {
        const RelationshipDef &r = e.second;
        if (!validId(r.id) || r.id != e.first || !s.classes.count(r.owner) || !s.classes.count(r.destination)) return false;
        if (r.cardinality != Cardinality::One && r.cardinality != Cardinality::Many) return false;
        if (r.inverse) {
            auto inv = s.relationships.find(r.inverse);
            if (inv == s.relationships.end() || inv->second.inverse != r.id || inv->second.owner != r.destination ||
                inv->second.destination != r.owner)
                return false;
        }
        const auto &own = s.classes.at(r.owner).ownRelationships;
        if (std::find(own.begin(), own.end(), r.id) == own.end()) return false;
    }
    for (const auto &e : s.indexes) {
        const IndexDef &i = e.second;
        if (!validId(i.id) || i.id != e.first) return false;
        if (i.classes.empty() || i.classes.size() > BV_MAX_INDEX_CLASSES) return false;
        if (i.criteria.empty() || i.criteria.size() > BV_MAX_INDEX_CRITERIA) return false;
        for (ObjectId c : i.classes)
            if (!s.classes.count(c)) return false;
        for (const IndexCriterionDef &k : i.criteria)
            if (!s.attributes.count(k.attribute)) return false;
    }
    return true;
}

}  // namespace

std::string encodeDatabase(const Database &db) {
    Writer w;
    w.u32(db.nextId);
    const Schema &s = db.schema;
    w.u32(static_cast<uint32_t>(s.classes.size()));
    for (const auto &e : s.classes) {
        w.u32(e.second.id);
        w.str(e.second.name);
        w.u32(e.second.superclass);
        w.ids(e.second.ownAttributes);
        w.ids(e.second.ownRelationships);
    }
    w.u32(static_cast<uint32_t>(s.attributes.size()));
    for (const auto &e : s.attributes) {
        const AttributeDef &a = e.second;
        w.u32(a.id);
        w.str(a.name);
        w.u32(a.owner);
        w.i32(a.type);
        w.value(a.defaultValue);
        w.u8(a.entryPoint ? 1 : 0);
        w.u32(a.size);
    }
    w.u32(static_cast<uint32_t>(s.relationships.size()));
    for (const auto &e : s.relationships) {
        const RelationshipDef &r = e.second;
        w.u32(r.id);
        w.str(r.name);
        w.u32(r.owner);
        w.u32(r.destination);
        w.i32(static_cast<int32_t>(r.cardinality));
        w.u32(r.inverse);
    }
    w.u32(static_cast<uint32_t>(s.indexes.size()));
    for (const auto &e : s.indexes) {
        const IndexDef &i = e.second;
        w.u32(i.id);
        w.str(i.name);
        w.ids(i.classes);
        w.u32(static_cast<uint32_t>(i.criteria.size()));
        for (const IndexCriterionDef &k : i.criteria) {
            w.u32(k.attribute);
            w.i32(k.type);
            w.i32(k.size);
            w.i32(k.order);
        }
    }
    std::vector<ObjectId> ids;
    ids.reserve(db.objects.size());
    for (const auto &e : db.objects) ids.push_back(e.first);
    std::sort(ids.begin(), ids.end());
    w.u32(static_cast<uint32_t>(ids.size()));
    for (ObjectId id : ids) {
        const Object &o = db.objects.at(id);
        w.u32(o.id);
        w.u32(o.cls);
        w.u32(static_cast<uint32_t>(o.values.size()));
        for (const Value &v : o.values) w.value(v);
        w.u32(static_cast<uint32_t>(o.successors.size()));
        for (const auto &list : o.successors) w.ids(list);
    }
    return std::move(w.out);
}

Outcome decodeDatabase(const std::string &bytes, Database &out) {
    Reader r(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    Database db;
    db.nextId = r.u32();
    Schema &s = db.schema;
    for (uint32_t n = r.count(16); n-- && !r.bad();) {
        ClassDef c;
        c.id = r.u32();
        c.name = r.str();
        c.superclass = r.u32();
        c.ownAttributes = r.ids();
        c.ownRelationships = r.ids();
        if (!s.classes.emplace(c.id, std::move(c)).second) r.fail();
    }
    for (uint32_t n = r.count(16); n-- && !r.bad();) {
        AttributeDef a;
        a.id = r.u32();
        a.name = r.str();
        a.owner = r.u32();
        a.type = r.i32();
        if (!r.value(a.defaultValue)) r.fail();
        a.entryPoint = r.u8() != 0;
        a.size = r.u32();
        if (!s.attributes.emplace(a.id, std::move(a)).second) r.fail();
    }
    for (uint32_t n = r.count(24); n-- && !r.bad();) {
        RelationshipDef rel;
        rel.id = r.u32();
        rel.name = r.str();
        rel.owner = r.u32();
        rel.destination = r.u32();
        rel.cardinality = static_cast<Cardinality>(r.i32());
        rel.inverse = r.u32();
        if (!s.relationships.emplace(rel.id, std::move(rel)).second) r.fail();
    }
    for (uint32_t n = r.count(16); n-- && !r.bad();) {
        IndexDef i;
        i.id = r.u32();
        i.name = r.str();
        i.classes = r.ids();
        for (uint32_t k = r.count(16); k-- && !r.bad();) {
            IndexCriterionDef c;
            c.attribute = r.u32();
            c.type = r.i32();
            c.size = r.i32();
            c.order = r.i32();
            i.criteria.push_back(c);
        }
        if (!s.indexes.emplace(i.id, std::move(i)).second) r.fail();
    }
    if (r.bad() || !consistent(db)) return damaged("inconsistent schema");
    s.rebuild();
    for (uint32_t n = r.count(16); n-- && !r.bad();) {
        Object o;
        o.id = r.u32();
        o.cls = r.u32();
        const ClassDef *c = s.findClass(o.cls);
        if (!c || o.id < 1 || o.id >= db.nextId || s.kindOf(o.id) != SchemaKind::None) return damaged("bad object");
        uint32_t nv = r.count(4);
        if (nv != c->attributes.size()) return damaged("object values do not match the class");
        o.values.resize(nv);
        for (uint32_t i = 0; i < nv && !r.bad(); ++i) {
            if (!r.value(o.values[i])) return damaged("bad value");
            if (!o.values[i].isNull() && o.values[i].type() != s.findAttribute(c->attributes[i])->type)
                return damaged("value of the wrong type");
        }
        uint32_t ns = r.count(4);
        if (ns != c->relationships.size()) return damaged("object links do not match the class");
        o.successors.resize(ns);
        for (uint32_t i = 0; i < ns && !r.bad(); ++i) o.successors[i] = r.ids();
        if (!db.objects.emplace(o.id, std::move(o)).second) return damaged("object stored twice");
    }
    if (r.bad() || !r.atEnd()) return damaged("bad object list");
    // Successors must be live objects of the destination class, each once.
    for (const auto &e : db.objects) {
        const ClassDef *c = s.findClass(e.second.cls);
        for (size_t i = 0; i < e.second.successors.size(); ++i) {
            const RelationshipDef *rel = s.findRelationship(c->relationships[i]);
            std::vector<ObjectId> seen = e.second.successors[i];
            std::sort(seen.begin(), seen.end());
            if (std::adjacent_find(seen.begin(), seen.end()) != seen.end()) return damaged("repeated successor");
            if (rel->cardinality == Cardinality::One && seen.size() > 1) return damaged("too many successors");
            for (ObjectId sid : seen) {
                const Object *so = db.findObject(sid);
                if (!so || !s.isSubclassOf(so->cls, rel->destination)) return damaged("bad successor");
            }
        }
    }
    db.rebuildDerived();
    out = std::move(db);
    return success();
}

// ---- names and folders

Outcome checkPlainName(const std::string &name, size_t maxLength) {
    if (name.empty()) return failure(Status::EMPTYSTRING, "a name is needed");
    if (name.size() > maxLength)
        return failure(Status::DBNAMETOOLONG, "a name has at most " + std::to_string(maxLength) + " characters");
    for (char ch : name) {
        bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
        if (!plain) return failure(Status::INVALARG, "a name holds only letters, digits and underscores: " + name);
    }
    return success();
}

Outcome dataFolder(std::string &out) {
    const char *data = std::getenv("BRENVIK_DATA");
    if (data && *data) {
        out = data;
        return success();
    }
    const char *home = std::getenv("HOME");
    if (home && *home) {
        out = std::string(home) + "/.brenvik/data";
        return success();
    }
    out = "/tmp/brenvik-" + std::to_string(static_cast<unsigned long>(getuid()));
    return success();
}

namespace {
Outcome checkSharedFolder(const std::string &folder);
}  // namespace

Outcome databasePaths(const std::string &name, DatabasePaths &out) {
    BV_TRY(checkPlainName(name));
    DatabasePaths p;
    BV_TRY(dataFolder(p.folder));
    struct stat st;
    if (lstat(p.folder.c_str(), &st) == 0) BV_TRY(checkSharedFolder(p.folder));
    p.file = p.folder + "/" + name + ".bvdb";
    p.lock = p.folder + "/" + name + ".lock";
    p.temp = p.file + ".tmp";
    out = std::move(p);
    return success();
}

namespace {

// Makes a folder and its missing parents, each mode 0700.
Outcome makeFolders(const std::string &path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return failure(Status::SYSTEMERROR, "cannot make the folder " + part + ": " + errnoText());
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))  // the data folder may be a link
        return failure(Status::SYSTEMERROR, "the data folder " + path + " is not a folder");
    return success();
}

// /tmp/brenvik-<uid> is shared ground: use it only when it is our own real folder.
Outcome checkSharedFolder(const std::string &folder) {
    if (folder.compare(0, 13, "/tmp/brenvik-") != 0) return success();
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 0077) != 0)
        return failure(Status::SYSTEMERROR, "the data folder " + folder + " is not a private folder of this user");
    return success();
}

Outcome writeAll(int fd, const std::string &bytes, const std::string &path) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return failure(Status::SYSTEMERROR, "cannot write " + path + ": " + errnoText());
        done += static_cast<size_t>(n);
    }
    return success();
}

Outcome syncFolder(const std::string &folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return failure(Status::SYSTEMERROR, "cannot open the data folder: " + errnoText());
    int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0) return failure(Status::SYSTEMERROR, "cannot flush the data folder: " + errnoText());
    return success();
}

std::string fileBytes(const Image &image) {
    Writer payload;
    std::string db = encodeDatabase(*image.database);
    payload.u64(db.size());
    payload.out += db;
    payload.u32(static_cast<uint32_t>(image.versions.size()));
    for (const NamedVersion &v : image.versions) {
        payload.str(v.name);
        payload.u64(v.encoded.size());
        payload.out += v.encoded;
    }
    Writer header;
    header.out.append(kMagic, 8);
    header.u32(kFormatVersion);
    header.u32(0);
    header.u64(image.nonce);
    header.u64(image.generation);
    header.u64(payload.out.size());
    uint64_t sum = fnv1a(reinterpret_cast<const uint8_t *>(header.out.data()), header.out.size());
    sum = fnv1a(reinterpret_cast<const uint8_t *>(payload.out.data()), payload.out.size(), sum);
    header.u64(sum);
    return header.out + payload.out;
}

uint64_t randomNonce() {
    std::random_device rd;
    return (static_cast<uint64_t>(rd()) << 32) ^ rd();
}

// Reads the header; on success `payloadLength` and `sum` are what it says.
Outcome parseHeader(const uint8_t *h, uint64_t fileSize, uint64_t &nonce, uint64_t &generation,
                    uint64_t &payloadLength, uint64_t &sum) {
    if (fileSize < kHeaderSize || std::memcmp(h, kMagic, 8) != 0)
        return failure(Status::DBNOTINIT, "the file is not a database");
    Reader r(h + 8, kHeaderSize - 8);
    uint32_t version = r.u32();
    r.u32();
    nonce = r.u64();
    generation = r.u64();
    payloadLength = r.u64();
    sum = r.u64();
    if (version > kFormatVersion)
        return failure(Status::INCOMPVERSION, "the database file has format " + std::to_string(version) +
                                                  "; this library reads up to " + std::to_string(kFormatVersion));
    if (version == 0) return damaged("bad format version");
    if (payloadLength != fileSize - kHeaderSize) return damaged("wrong length");
    return success();
}

Outcome openForReading(const std::string &file, int &fd, uint64_t &size) {
    struct stat st;
    BV_TRY(openDataFile(file, O_RDONLY, Status::DBNOTINIT, fd, st));
    size = static_cast<uint64_t>(st.st_size);
    if (size > kMaxFileSize) {
        ::close(fd);
        return failure(Status::DBNOTINIT, file + " is too large to be a database");
    }
    return success();
}

Outcome readAll(int fd, uint8_t *buf, size_t n, const std::string &file) {
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::read(fd, buf + done, n - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failure(Status::SYSTEMERROR, "cannot read " + file + ": " + errnoText());
        if (got == 0) return damaged("the file ends early");
        done += static_cast<size_t>(got);
    }
    return success();
}

}  // namespace

Outcome createDatabaseFile(const std::string &name) {
    DatabasePaths paths;
    BV_TRY(databasePaths(name, paths));
    BV_TRY(makeFolders(paths.folder));
    BV_TRY(checkSharedFolder(paths.folder));
    struct stat st;
    if (lstat(paths.file.c_str(), &st) == 0)
        return failure(Status::INVALCREATION, "a database named " + name + " exists");
    Image image;
    image.nonce = randomNonce();
    image.generation = 0;
    image.database = std::make_shared<Database>();
    std::string bytes = fileBytes(image);
    std::string temp = paths.file + ".new." + std::to_string(static_cast<long>(getpid()));
    int fd = -1;
    BV_TRY(openDataFile(temp, O_WRONLY | O_CREAT | O_TRUNC, Status::SYSTEMERROR, fd, st));
    Outcome written = writeAll(fd, bytes, temp);
    if (written.ok() && ::fsync(fd) != 0)
        written = failure(Status::SYSTEMERROR, "cannot flush " + temp + ": " + errnoText());
    ::close(fd);
    if (written.ok() && ::link(temp.c_str(), paths.file.c_str()) != 0)
        written = errno == EEXIST ? failure(Status::INVALCREATION, "a database named " + name + " exists")
                                  : failure(Status::SYSTEMERROR, "cannot create " + paths.file + ": " + errnoText());
    ::unlink(temp.c_str());
    BV_TRY(written);
    syncFolder(paths.folder);  // the link made it; a failed flush does not undo that
    return success();
}

Outcome readStamp(const std::string &file, uint64_t &nonce, uint64_t &generation) {
    int fd = -1;
    uint64_t size = 0;
    BV_TRY(openForReading(file, fd, size));
    uint8_t h[kHeaderSize] = {};
    Outcome got = size >= kHeaderSize ? readAll(fd, h, kHeaderSize, file) : failure(Status::DBNOTINIT, "the file is not a database");
    ::close(fd);
    BV_TRY(got);
    uint64_t length = 0, sum = 0;
    return parseHeader(h, size, nonce, generation, length, sum);
}

Outcome readImage(const std::string &file, Image &out) {
    int fd = -1;
    uint64_t size = 0;
    BV_TRY(openForReading(file, fd, size));
    std::string bytes(static_cast<size_t>(size), '\0');
    Outcome got = readAll(fd, reinterpret_cast<uint8_t *>(&bytes[0]), bytes.size(), file);
    ::close(fd);
    BV_TRY(got);
    const uint8_t *p = reinterpret_cast<const uint8_t *>(bytes.data());
    Image image;
    uint64_t length = 0, sum = 0;
    BV_TRY(parseHeader(p, size, image.nonce, image.generation, length, sum));
    uint64_t check = fnv1a(p, kHeaderSize - 8);
    check = fnv1a(p + kHeaderSize, static_cast<size_t>(length), check);
    if (check != sum) return damaged("checksum mismatch");
    Reader r(p + kHeaderSize, static_cast<size_t>(length));
    uint64_t dbLength = r.u64();
    if (r.bad() || dbLength > r.remaining()) return damaged("bad payload");
    size_t dbStart = kHeaderSize + 8;
    auto db = std::make_shared<Database>();
    BV_TRY(decodeDatabase(bytes.substr(dbStart, static_cast<size_t>(dbLength)), *db));
    Reader rest(p + dbStart + dbLength, static_cast<size_t>(length - 8 - dbLength));
    for (uint32_t n = rest.count(12); n-- && !rest.bad();) {
        NamedVersion v;
        v.name = rest.str();
        uint64_t vlen = rest.u64();
        if (rest.bad() || vlen > rest.remaining()) return damaged("bad version");
        v.encoded = bytes.substr(dbStart + static_cast<size_t>(dbLength) + rest.pos(), static_cast<size_t>(vlen));
        rest.skip(static_cast<size_t>(vlen));
        image.versions.push_back(std::move(v));
    }
    if (rest.bad() || !rest.atEnd()) return damaged("bad version list");
    image.database = std::move(db);
    out = std::move(image);
    return success();
}

Outcome writeImage(const DatabasePaths &paths, const Image &image) {
    std::string bytes = fileBytes(image);
    // Step 1: the new image into the temporary file.
    int fd = -1;
    struct stat st;
    BV_TRY(openDataFile(paths.temp, O_WRONLY | O_CREAT | O_TRUNC, Status::SYSTEMERROR, fd, st));
    Outcome written = writeAll(fd, bytes, paths.temp);
    if (!written.ok()) {
        ::close(fd);
        ::unlink(paths.temp.c_str());
        return written;
    }
    stepDone(1);
    // Step 2: on disk.
    if (::fsync(fd) != 0) {
        written = failure(Status::SYSTEMERROR, "cannot flush " + paths.temp + ": " + errnoText());
        ::close(fd);
        ::unlink(paths.temp.c_str());
        return written;
    }
    ::close(fd);
    stepDone(2);
    // Step 3: the switch.
    if (::rename(paths.temp.c_str(), paths.file.c_str()) != 0) {
        written = failure(Status::SYSTEMERROR, "cannot replace " + paths.file + ": " + errnoText());
        ::unlink(paths.temp.c_str());
        return written;
    }
    stepDone(3);
    // Step 4: the rename on disk.
    syncFolder(paths.folder);
    stepDone(4);
    return success();
}

void setCommitStepHook(CommitStepHook hook) { gCommitStepHook = hook; }

}  // namespace bv
