// Byte encodings shared by the database file's table, its commit log and the older whole-file
// format: little-endian numbers, unsigned LEB128 varints (zigzag for signed), checksums, and the
// encodings of a schema and of one object.
//
// Reader never reads past its bytes: after the first overrun or malformed item every read gives
// zero and bad() stays true, so a decoder checks bad() once at the end of what it read.
// The object encoding leaves types out (the schema gives each slot's type); a decoder checks the
// object against the schema: its class, one value per attribute of the type of that attribute,
// one successor list per relationship within its cardinality and without repeats, predecessor
// pairs naming relationships, every identifier in 1 .. nextId - 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "objects.h"
#include "schema.h"
#include "values.h"

namespace bv {

// A 64-bit checksum of bytes (not cryptographic): any change of the bytes or of the seed gives
// another sum with near certainty.
uint64_t checksum(const void *bytes, size_t n, uint64_t seed);

class Writer {
public:
    std::string out;

    void u8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    void u16(uint16_t v) { put(&v, 2); }
    void u32(uint32_t v) { put(&v, 4); }
    void u64(uint64_t v) { put(&v, 8); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
    void f64(double v) { put(&v, 8); }
    void varint(uint64_t v) {
        while (v >= 0x80) {
            u8(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        u8(static_cast<uint8_t>(v));
    }
    void zigzag(int64_t v) { varint((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void bytes(const void *p, size_t n) {
        if (n) out.append(static_cast<const char *>(p), n);
    }
    void str(const std::string &s) {
        u32(static_cast<uint32_t>(s.size()));
        out += s;
    }
    void time(const BvTimestamp &t);
    void ids(const std::vector<ObjectId> &v) {
        u32(static_cast<uint32_t>(v.size()));
        for (ObjectId id : v) u32(id);
    }
    // A value with its type code (the whole-file format's form).
    void typedValue(const Value &v);
    // A value of a known type: a presence byte, then the data (the table's and log's form).
    void value(const Value &v);

private:
    // Numbers are stored little-endian, which is the host's order (checked in codec.cpp).
    void put(const void *p, size_t n) { out.append(static_cast<const char *>(p), n); }
};

class Reader {
public:
    Reader(const void *p, size_t n) : p_(static_cast<const uint8_t *>(p)), n_(n) {}
    bool bad() const { return bad_; }
    bool atEnd() const { return pos_ == n_; }
    size_t remaining() const { return n_ - pos_; }
    size_t pos() const { return pos_; }
    const uint8_t *here() const { return p_ + pos_; }
    void fail() { bad_ = true; }
    void skip(size_t n) {
        if (bad_ || n > remaining()) return fail();
        pos_ += n;
    }

    uint8_t u8() {
        if (bad_ || pos_ >= n_) return fail(), 0;
        return p_[pos_++];
    }
    uint16_t u16() { return get<uint16_t>(); }
    uint32_t u32() { return get<uint32_t>(); }
    uint64_t u64() { return get<uint64_t>(); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    int64_t i64() { return static_cast<int64_t>(u64()); }
    double f64() { return get<double>(); }
    // At most ten bytes. Read through locals: a byte read may alias the reader's own fields, so
    // stepping pos_ byte by byte would store and load it again for each.
    uint64_t varint() {
        if (bad_) return 0;
        const uint8_t *p = p_ + pos_;
        const size_t n = remaining() < 10 ? remaining() : 10;
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t b = p[i];
            v |= static_cast<uint64_t>(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) {
                pos_ += i + 1;
                return v;
            }
        }
        return fail(), 0;
    }
    int64_t zigzag() {
        uint64_t v = varint();
        return static_cast<int64_t>((v >> 1) ^ (~(v & 1) + 1));
    }
    // A count of items of at least minBytes each that must fit in what is left.
    uint32_t count(size_t minBytes = 1) { return fitting(u32(), minBytes); }
    uint32_t varcount(size_t minBytes = 1) {
        uint64_t n = varint();
        return n > UINT32_MAX ? (fail(), 0) : fitting(static_cast<uint32_t>(n), minBytes);
    }
    std::string str() { return text(count()); }
    std::string varstr() { return text(varcount()); }
    BvTimestamp time();
    std::vector<ObjectId> ids() {
        std::vector<ObjectId> v(count(4));
        for (ObjectId &id : v) id = u32();
        return v;
    }
    // The counterparts of Writer::typedValue and Writer::value; false for a malformed value or
    // one outside its type's range.
    bool typedValue(Value &out);
    bool value(int32_t type, Value &out);
    // Steps over a value of a known type (Writer::value's form) without reading it; false when it
    // is malformed or runs past the bytes.
    bool skipValue(int32_t type);

private:
    template <class T>
    T get() {
        T v{};
        if (bad_ || sizeof(T) > remaining()) return fail(), v;
        std::memcpy(&v, p_ + pos_, sizeof(T));
        pos_ += sizeof(T);
        return v;
    }
    uint32_t fitting(uint32_t n, size_t minBytes) {
        if (static_cast<uint64_t>(n) * minBytes > remaining()) return fail(), 0;
        return n;
    }
    std::string text(uint32_t n) {
        if (bad_) return {};
        std::string s(reinterpret_cast<const char *>(p_ + pos_), n);
        pos_ += n;
        return s;
    }
    template <class T, class Get>
    std::vector<T> list(uint32_t n, Get get);
    bool compoundValue(int32_t type, Storage storage, Value &out);  // value()'s texts, times and lists
    Outcome timeValue(int32_t type, Value &out);
    std::vector<uint8_t> raw(uint32_t n);  // n bytes that count() or varcount() vouched for

    const uint8_t *p_;
    size_t n_;
    size_t pos_ = 0;
    bool bad_ = false;
};

// The schema: classes, attributes, relationships and indexes (derived data is not written).
void writeSchema(Writer &w, const Schema &s);
// Reads and checks a schema whose identifiers lie below nextId, and rebuilds its derived data.
bool readSchema(Reader &r, ObjectId nextId, Schema &out);

// One object in the compact form: class, values by slot, successor lists, predecessors.
void writeObject(Writer &w, const Schema &s, const Object &o);
// Reads the object `id` written by writeObject and checks it against the schema (see the top).
bool readObject(Reader &r, const Schema &s, ObjectId id, ObjectId nextId, Object &out);
// Checks such a record as readObject does, keeping nothing of it.
bool checkObject(Reader &r, const Schema &s, ObjectId id, ObjectId nextId);

}  // namespace bv
