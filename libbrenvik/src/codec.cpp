// Byte encodings: checksums, values, the schema and objects.
#include "codec.h"

#include <algorithm>

namespace bv {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the file formats are written in the host's byte order");

namespace {

uint64_t mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

uint64_t rotl(uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

uint64_t word(const uint8_t *p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

bool isZeroTime(const BvTimestamp &t) {
    return !t.year && !t.month && !t.day && !t.hour && !t.minute && !t.second && !t.microseconds;
}

}  // namespace

// Four independent lanes over 32-byte stripes, so that the multiplications overlap.
uint64_t checksum(const void *bytes, size_t n, uint64_t seed) {
    const uint8_t *p = static_cast<const uint8_t *>(bytes);
    const uint64_t k1 = 0x9e3779b97f4a7c15ull, k2 = 0xc2b2ae3d27d4eb4full;
    uint64_t lane[4] = {seed + k1, seed ^ k2, rotl(seed, 17) + k2, mix(seed)};
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int l = 0; l < 4; ++l) lane[l] = rotl(lane[l] ^ (word(p + i + 8 * l) * k2), 31) * k1;
    uint64_t h = mix(n) ^ rotl(lane[0], 1) ^ rotl(lane[1], 7) ^ rotl(lane[2], 12) ^ rotl(lane[3], 18);
    for (; i + 8 <= n; i += 8) h = rotl(h ^ (word(p + i) * k2), 27) * k1;
    uint64_t tail = 0;
    for (size_t j = 0; i + j < n; ++j) tail |= static_cast<uint64_t>(p[i + j]) << (8 * j);
    return mix(h ^ (tail * k2) ^ seed);
}

// ---- values

void Writer::time(const BvTimestamp &t) {
    for (uint16_t f : {t.year, t.month, t.day, t.hour, t.minute, t.second}) u16(f);
    u32(t.microseconds);
}

BvTimestamp Reader::time() {
    BvTimestamp t{};
    for (uint16_t *f : {&t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second}) *f = u16();
    t.microseconds = u32();
    return t;
}

template <class T, class Get>
std::vector<T> Reader::list(uint32_t n, Get get) {
    std::vector<T> v;
    if (bad_) return v;
    v.reserve(n);
    for (uint32_t i = 0; i < n && !bad_; ++i) v.push_back(get());
    return v;
}

void Writer::typedValue(const Value &v) {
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
    case Storage::Integers:
        u32(static_cast<uint32_t>(v.asIntegers().size()));
        for (int64_t e : v.asIntegers()) i64(e);
        break;
    case Storage::Reals:
        u32(static_cast<uint32_t>(v.asReals().size()));
        for (double e : v.asReals()) f64(e);
        break;
    case Storage::Texts:
        u32(static_cast<uint32_t>(v.asTexts().size()));
        for (const std::string &e : v.asTexts()) str(e);
        break;
    case Storage::Times:
        u32(static_cast<uint32_t>(v.asTimes().size()));
        for (const BvTimestamp &e : v.asTimes()) time(e);
        break;
    case Storage::Bytes:
        u32(static_cast<uint32_t>(v.asBytes().size()));
        bytes(v.asBytes().data(), v.asBytes().size());
        break;
    case Storage::None: break;
    }
}

void Writer::value(const Value &v) {
    if (v.isNull()) {
        u8(0);
        return;
    }
    u8(1);
    switch (v.storage()) {
    case Storage::Integer: zigzag(v.asInteger()); break;
    case Storage::Real: f64(v.asReal()); break;
    case Storage::Text:
        varint(v.asText().size());
        out += v.asText();
        break;
    case Storage::Time: time(v.asTime()); break;
    case Storage::Integers:
        varint(v.asIntegers().size());
        for (int64_t e : v.asIntegers()) zigzag(e);
        break;
    case Storage::Reals:
        varint(v.asReals().size());
        bytes(v.asReals().data(), v.asReals().size() * sizeof(double));
        break;
    case Storage::Texts:
        varint(v.asTexts().size());
        for (const std::string &e : v.asTexts()) {
            varint(e.size());
            out += e;
        }
        break;
    case Storage::Times:
        varint(v.asTimes().size());
        for (const BvTimestamp &e : v.asTimes()) time(e);
        break;
    case Storage::Bytes:
        varint(v.asBytes().size());
        bytes(v.asBytes().data(), v.asBytes().size());
        break;
    case Storage::None: break;
    }
}

bool Reader::typedValue(Value &out) {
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
    case Storage::Time: made = timeValue(type, out); break;
    case Storage::Integers: made = Value::integers(type, list<int64_t>(count(8), [&] { return i64(); }), out); break;
    case Storage::Reals: made = Value::reals(type, list<double>(count(8), [&] { return f64(); }), out); break;
    case Storage::Texts: made = Value::texts(type, list<std::string>(count(4), [&] { return str(); }), out); break;
    case Storage::Times: made = Value::times(type, list<BvTimestamp>(count(16), [&] { return time(); }), out); break;
    case Storage::Bytes: made = Value::bytes(type, raw(count()), out); break;
    case Storage::None: return false;
    }
    return !bad_ && made.ok();
}

bool Reader::value(int32_t type, Value &out) {
    uint8_t present = u8();
    if (bad_ || present > 1) return false;
    if (!present) {
        out = Value();
        return true;
    }
    // The numbers here, every other kind in a function of its own: a scan that reads records
    // reads a number of each object, and should not pay for what a text or list needs.
    const Storage storage = storageOf(type);
    if (storage == Storage::Integer) {
        const int64_t v = zigzag();
        return !bad_ && Value::integer(type, v, out).ok();
    }
    if (storage == Storage::Real) {
        const double v = f64();
        return !bad_ && Value::real(type, v, out).ok();
    }
    return compoundValue(type, storage, out);
}

bool Reader::compoundValue(int32_t type, Storage storage, Value &out) {
    switch (storage) {
    case Storage::Text: {
        std::string v = varstr();
        return !bad_ && Value::text(type, std::move(v), out).ok();
    }
    case Storage::Time: return timeValue(type, out).ok() && !bad_;
    case Storage::Integers: {
        std::vector<int64_t> v = list<int64_t>(varcount(), [&] { return zigzag(); });
        return !bad_ && Value::integers(type, std::move(v), out).ok();
    }
    case Storage::Reals: {
        uint32_t n = varcount(sizeof(double));
        if (bad_) return false;
        std::vector<double> v(n);
        if (n) std::memcpy(v.data(), here(), n * sizeof(double));
        pos_ += n * sizeof(double);
        return Value::reals(type, std::move(v), out).ok();
    }
    case Storage::Texts: {
        std::vector<std::string> v = list<std::string>(varcount(), [&] { return varstr(); });
        return !bad_ && Value::texts(type, std::move(v), out).ok();
    }
    case Storage::Times: {
        std::vector<BvTimestamp> v = list<BvTimestamp>(varcount(16), [&] { return time(); });
        return !bad_ && Value::times(type, std::move(v), out).ok();
    }
    case Storage::Bytes: {
        std::vector<uint8_t> v = raw(varcount());
        return !bad_ && Value::bytes(type, std::move(v), out).ok();
    }
    default: return false;
    }
}

bool Reader::skipValue(int32_t type) {
    const uint8_t present = u8();
    if (bad_ || present > 1) return false;
    if (!present) return true;
    switch (storageOf(type)) {
    case Storage::Integer: varint(); break;
    case Storage::Real: skip(8); break;
    case Storage::Time: skip(16); break;
    case Storage::Text:
    case Storage::Bytes: skip(varcount()); break;
    case Storage::Integers:
        for (uint32_t n = varcount(); n-- && !bad_;) varint();
        break;
    case Storage::Reals: skip(size_t{varcount(8)} * 8); break;
    case Storage::Texts:
        for (uint32_t n = varcount(); n-- && !bad_;) skip(varcount());
        break;
    case Storage::Times: skip(size_t{varcount(16)} * 16); break;
    case Storage::None: return false;
    }
    return !bad_;
}

// A stored timestamp of the type; one with every field 0 is the type's zero value, which
// Value::time (that takes real dates only) would refuse.
Outcome Reader::timeValue(int32_t type, Value &out) {
    const BvTimestamp t = time();
    if (!isZeroTime(t)) return Value::time(type, t, out);
    out = Value::zeroOf(type);
    return success();
}

std::vector<uint8_t> Reader::raw(uint32_t n) {
    if (bad_) return {};
    std::vector<uint8_t> v(here(), here() + n);
    pos_ += n;
    return v;
}

// ---- schema

namespace {

// The references of a schema: each to a definition of the right kind that exists.
bool schemaConsistent(const Schema &s, ObjectId nextId) {
    auto validId = [&](ObjectId id) { return id >= 1 && id < nextId; };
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

void writeSchema(Writer &w, const Schema &s) {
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
        w.typedValue(a.defaultValue);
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
}

bool readSchema(Reader &r, ObjectId nextId, Schema &out) {
    Schema s;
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
        if (!r.typedValue(a.defaultValue)) r.fail();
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
    if (r.bad() || !schemaConsistent(s, nextId)) return false;
    s.rebuild();
    out = std::move(s);
    return true;
}

// ---- objects

void writeObject(Writer &w, const Schema &, const Object &o) {
    w.varint(o.cls);
    w.varint(o.values.size());
    for (const Value &v : o.values) w.value(v);
    w.varint(o.successors.size());
    for (const auto &list : o.successors) {
        w.varint(list.size());
        for (ObjectId id : list) w.varint(id);
    }
    w.varint(o.predecessors.size());
    for (const auto &p : o.predecessors) {
        w.varint(p.first);
        w.varint(p.second);
    }
}

namespace {

// Whether a successor list names an object twice. Short lists (the usual) are compared pairwise,
// longer ones sorted in `scratch`.
bool repeats(const std::vector<ObjectId> &list, std::vector<ObjectId> &scratch) {
    if (list.size() <= 16) {
        for (size_t i = 1; i < list.size(); ++i)
            if (std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i), list[i]) !=
                list.begin() + static_cast<std::ptrdiff_t>(i))
                return true;
        return false;
    }
    scratch.assign(list.begin(), list.end());
    std::sort(scratch.begin(), scratch.end());
    return std::adjacent_find(scratch.begin(), scratch.end()) != scratch.end();
}

// Reads the object `id` into *o (as it comes: the caller's object is left half-filled on a
// failure), or, with o null, only checks it: one reading for readObject and checkObject, so that
// both hold a record to the same rules.
bool walkObject(Reader &r, const Schema &s, ObjectId id, ObjectId nextId, Object *o) {
    auto validId = [&](uint64_t v) { return v >= 1 && v < nextId; };
    uint64_t cls = r.varint();
    const ClassDef *c = validId(cls) ? s.findClass(static_cast<ObjectId>(cls)) : nullptr;
    if (!c || !validId(id)) return false;
    const size_t valueCount = c->attributes.size(), listCount = c->relationships.size();
    if (r.varint() != valueCount) return false;
    Value value;
    std::vector<ObjectId> list, sorted;
    if (o) {
        o->id = id;
        o->cls = c->id;
        o->values.resize(valueCount);
    }
    for (size_t i = 0; i < valueCount; ++i)
        if (!r.value(c->attributeTypes[i], o ? o->values[i] : value)) return false;
    if (r.varint() != listCount) return false;
    if (o) o->successors.resize(listCount);
    for (size_t i = 0; i < listCount && !r.bad(); ++i) {
        std::vector<ObjectId> &successors = o ? o->successors[i] : list;
        successors.resize(r.varcount());
        for (ObjectId &succ : successors) {
            uint64_t v = r.varint();
            if (!validId(v)) return false;
            succ = static_cast<ObjectId>(v);
        }
        if (successors.size() > 1 &&
            (s.findRelationship(c->relationships[i])->cardinality == Cardinality::One || repeats(successors, sorted)))
            return false;
    }
    const uint32_t predecessorCount = r.varcount(2);
    if (o) o->predecessors.resize(predecessorCount);
    for (uint32_t i = 0; i < predecessorCount; ++i) {
        uint64_t rel = r.varint(), pred = r.varint();
        if (!validId(pred) || !validId(rel) || !s.findRelationship(static_cast<ObjectId>(rel))) return false;
        if (o) o->predecessors[i] = {static_cast<ObjectId>(rel), static_cast<ObjectId>(pred)};
    }
    return !r.bad();
}

}  // namespace

bool readObject(Reader &r, const Schema &s, ObjectId id, ObjectId nextId, Object &out) {
    Object o;
    if (!walkObject(r, s, id, nextId, &o)) return false;
    out = std::move(o);
    return true;
}

bool checkObject(Reader &r, const Schema &s, ObjectId id, ObjectId nextId) {
    return walkObject(r, s, id, nextId, nullptr);
}

}  // namespace bv
