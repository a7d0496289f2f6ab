// Typed values of attributes, list elements and SQL columns.
//
// A Value is a type code of the type table and the data that the type holds. Every type that holds
// data maps to one storage form:
//
//   integer   int64_t              BV_OID BV_BOOLEAN BV_BYTE BV_SHORT BV_INTEGER BV_LONG BV_ENUM
//                                  BV_INTERVAL (a signed count of microseconds)
//   real      double               BV_DOUBLE BV_FLOAT BV_NUMERIC
//   text      std::string          BV_STRING BV_TEXT BV_CHAR
//   time      BvTimestamp          BV_TIMESTAMP BV_DATE (a date has its time fields 0)
//   integers  std::vector<int64_t> BV_BOOLEAN_LIST BV_SHORT_LIST BV_INTEGER_LIST BV_LONG_LIST
//                                  BV_ENUM_LIST BV_INTERVAL_LIST
//   reals     std::vector<double>  BV_DOUBLE_LIST BV_FLOAT_LIST BV_NUMERIC_LIST
//   texts     std::vector<std::string>  BV_STRING_LIST
//   times     std::vector<BvTimestamp>  BV_TIMESTAMP_LIST BV_DATE_LIST
//   bytes     std::vector<uint8_t> BV_BYTES BV_AUDIO BV_IMAGE BV_VIDEO
//
// Invariants: a Value's storage always matches its type (the constructors and setters see to it);
// integers are held within the range of their type (BV_BYTE 0..255, BV_SHORT 16 bits, BV_INTEGER
// 32 bits, BV_BOOLEAN 0 or 1, BV_OID 32 bits unsigned); a BV_FLOAT holds a value that a float can
// represent. The null value (type BV_NULL) is "no value". The *_ARRAY codes and the codes without a
// name hold no data: isStorableType() is false for them.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "brenvik.h"
#include "status.h"

namespace bv {

using ObjectId = uint32_t;

enum class Storage { None, Integer, Real, Text, Time, Integers, Reals, Texts, Times, Bytes };

// The storage form of a type code; Storage::None for BV_NULL and every code that holds no data.
struct StorageColumn {
    Storage byCode[BV_MAX_TYPE + 1];
};
extern const StorageColumn kStorages;  // the type table's storage of each code (values.cpp)
inline Storage storageOf(int32_t type) {
    return type >= 0 && type <= BV_MAX_TYPE ? kStorages.byCode[type] : Storage::None;
}
// True for the type codes that an attribute can have.
bool isStorableType(int32_t type);
bool isListType(int32_t type);     // a storable type whose storage is a list or bytes
bool isNumericType(int32_t type);  // integer or real storage
bool isTextType(int32_t type);     // BV_STRING, BV_TEXT, BV_CHAR
// The element type of a list type (BV_DOUBLE for BV_DOUBLE_LIST, BV_BYTE for BV_BYTES, ...);
// 0 for a type that is no list.
int32_t elementTypeOf(int32_t listType);
// "BV_DOUBLE", ...; "UNKNOWN_TYPE" for a code without a name.
const char *typeName(int32_t type);
// The type code of a name without the BV_ prefix, case-insensitive ("double_list" gives
// BV_DOUBLE_LIST); -1 when none. For the SQL type words.
int32_t typeFromWord(const std::string &word);

// The range of an integer type's values (that of BV_LONG for every code of no narrower type).
inline void integerRange(int32_t type, int64_t &lo, int64_t &hi) {
    switch (type) {
    case BV_OID: lo = 0; hi = 0xffffffffLL; break;
    case BV_BOOLEAN: lo = 0; hi = 1; break;
    case BV_BYTE: lo = 0; hi = 255; break;
    case BV_SHORT: lo = -32768; hi = 32767; break;
    case BV_INTEGER:
    case BV_ENUM: lo = INT32_MIN; hi = INT32_MAX; break;
    default: lo = INT64_MIN; hi = INT64_MAX; break;
    }
}

// Whether a number fits a real type: a BV_FLOAT holds what a float can represent (infinities and
// NaN too); fitReal gives the number a value of the type holds.
inline bool realFits(int32_t type, double v) {
    return type != BV_FLOAT || !std::isfinite(v) || std::fabs(v) <= std::numeric_limits<float>::max();
}
inline double fitReal(int32_t type, double v) {
    return type == BV_FLOAT ? static_cast<double>(static_cast<float>(v)) : v;
}

class Value {
public:
    using Data = std::variant<std::monostate, int64_t, double, std::string, BvTimestamp,
                              std::vector<int64_t>, std::vector<double>, std::vector<std::string>,
                              std::vector<BvTimestamp>, std::vector<uint8_t>>;

    Value() = default;  // the null value

    // The zero value of a storable type: 0, 0.0, "", a timestamp with every field 0, or the empty
    // list. The null value for any other code.
    static Value zeroOf(int32_t type);
    // Makers; each checks that the type has the storage it is given and that the data fits the
    // type's range, else fails with BRENVIK_INCOMPTYPE / BRENVIK_EXCEEDSLIMIT.
    // (The numbers' makers are here, so that a read of many numbers makes each in place.)
    static Outcome integer(int32_t type, int64_t v, Value &out) {
        int64_t lo, hi;
        integerRange(type, lo, hi);
        if (v < lo || v > hi || storageOf(type) != Storage::Integer) return refusedInteger(type, v);
        out.type_ = type;
        out.data_ = v;
        return success();
    }
    static Outcome real(int32_t type, double v, Value &out) {
        if (storageOf(type) != Storage::Real || !realFits(type, v)) return refusedReal(type, v);
        out.type_ = type;
        out.data_ = fitReal(type, v);
        return success();
    }
    static Outcome text(int32_t type, std::string v, Value &out);
    static Outcome time(int32_t type, const BvTimestamp &v, Value &out);
    static Outcome integers(int32_t type, std::vector<int64_t> v, Value &out);
    static Outcome reals(int32_t type, std::vector<double> v, Value &out);
    static Outcome texts(int32_t type, std::vector<std::string> v, Value &out);
    static Outcome times(int32_t type, std::vector<BvTimestamp> v, Value &out);
    static Outcome bytes(int32_t type, std::vector<uint8_t> v, Value &out);

    int32_t type() const { return type_; }
    bool isNull() const { return type_ == BV_NULL || std::holds_alternative<std::monostate>(data_); }
    // The data's alternative is the storage (the alternatives of Data are in Storage's order).
    Storage storage() const { return static_cast<Storage>(data_.index()); }
    const Data &data() const { return data_; }

    // Typed reads; each is valid only for the matching storage (checked by assertion-free
    // fallbacks: a wrong storage reads as 0, "" or an empty list).
    int64_t asInteger() const {
        const int64_t *p = std::get_if<int64_t>(&data_);
        return p ? *p : 0;
    }
    double asReal() const {
        const double *p = std::get_if<double>(&data_);
        return p ? *p : 0.0;
    }
    BvTimestamp asTime() const {
        const BvTimestamp *p = std::get_if<BvTimestamp>(&data_);
        return p ? *p : BvTimestamp{};
    }
    const std::string &asText() const { return held<std::string>(); }
    const std::vector<int64_t> &asIntegers() const { return held<std::vector<int64_t>>(); }
    const std::vector<double> &asReals() const { return held<std::vector<double>>(); }
    const std::vector<std::string> &asTexts() const { return held<std::vector<std::string>>(); }
    const std::vector<BvTimestamp> &asTimes() const { return held<std::vector<BvTimestamp>>(); }
    const std::vector<uint8_t> &asBytes() const { return held<std::vector<uint8_t>>(); }

    // Number of elements of a list value (bytes of a byte list); 0 for any other value.
    size_t listSize() const;
    // The elements [first, first + count) of a list value as a new value of the same type; fails
    // with BRENVIK_INVALLISTOFFSET when the range leaves the list.
    Outcome slice(size_t first, size_t count, Value &out) const;
    // Writes the elements of `elements` (a list of the same storage) over this list from position
    // `first` on, growing the list when they run past its end (first may equal listSize(), which
    // appends). With insert true the elements are inserted at `first` instead. Fails with
    // BRENVIK_INVALLISTOFFSET when first > listSize(), BRENVIK_INCOMPTYPE on another storage.
    Outcome splice(size_t first, const Value &elements, bool insert);

    // Compares two values of comparable storage, in a total order: numbers with numbers as the
    // numbers they are (an integer with a real exactly, a NaN below every number and equal to a
    // NaN), texts with texts byte by byte, times with times; lists and bytes element by element.
    // Null sorts before everything. Returns <0, 0, >0; `comparable` is false for values that
    // cannot be compared.
    static int compare(const Value &a, const Value &b, bool *comparable = nullptr);
    bool operator==(const Value &other) const;

    // The value printed for a printout or the SQL shell: numbers in decimal, texts in double
    // quotes, timestamps as "02-Feb-1999 08:33:21.123456", lists as {a, b, c}, null as NULL.
    std::string toText() const;

private:
    // The failures of integer() and real().
    static Outcome refusedInteger(int32_t type, int64_t v);
    static Outcome refusedReal(int32_t type, double v);

    template <class T>
    const T &held() const {
        static const T none{};
        const T *p = std::get_if<T>(&data_);
        return p ? *p : none;
    }

    int32_t type_ = BV_NULL;
    Data data_;
};

static_assert(std::is_same_v<std::variant_alternative_t<static_cast<size_t>(Storage::Integer), Value::Data>, int64_t> &&
                  std::is_same_v<std::variant_alternative_t<static_cast<size_t>(Storage::Time), Value::Data>, BvTimestamp> &&
                  std::is_same_v<std::variant_alternative_t<static_cast<size_t>(Storage::Bytes), Value::Data>,
                                 std::vector<uint8_t>>,
              "Value::Data lists its alternatives in Storage's order");

// Converts `in` to the type `wanted`:
// - the same type: a copy;
// - between numeric types (integer and real storage): the number, rounded toward zero when going
//   to an integer type; BRENVIK_EXCEEDSLIMIT when it does not fit the wanted type's range (a NaN
//   does not fit any integer type);
// - between text types: the text (BV_CHAR keeps every character);
// - between BV_TIMESTAMP and BV_DATE: the date part kept, time fields cleared going to a date;
//   the zero time (every field 0, what an unset attribute of either type reads) stays the zero
//   time;
// - between list types of numeric elements: each element as above;
// - between the byte-list types: the bytes;
// - the null value converts to the null value;
// - anything else: BRENVIK_INCOMPTYPE.
Outcome convertValue(const Value &in, int32_t wanted, Value &out);

// True when the timestamp names a real date and time (year 1 to 9999, month 1 to 12, day within
// the month with leap years, hour < 24, minute < 60, second < 60, microseconds < 1000000). A BV_DATE
// additionally has every time field 0, checked by the caller where it matters.
bool isValidTimestamp(const BvTimestamp &t);

// The C form of a value (brenvik.h, "Value layouts"): a number in the width of its type, a text
// with its terminating zero, a timestamp record, a list as its elements one after another. The
// null value has no bytes. encodedSize gives the bytes of that form without making it; encodeInto
// writes it at out, which holds that many bytes. Neither allocates.
size_t encodedSize(const Value &value);
void encodeInto(const Value &value, void *out);
// The same for the elements [first, first + count) of a list value (any other value has none),
// which the caller has checked lie within the list.
size_t encodedElementsSize(const Value &list, size_t first, size_t count);
void encodeElementsInto(const Value &list, size_t first, size_t count, void *out);
// Makes storage the C form of those elements. Its capacity is kept, so storage that is handed out
// again and again grows only to the largest range; its data is a valid address also for none.
void encodeElements(const Value &list, size_t first, size_t count, std::vector<uint8_t> &storage);

}  // namespace bv
