// Typed values: storage by type, range checks, conversion, comparison, text and C form.
#include "values.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "timestamps.h"

namespace bv {
namespace {

// Holds the rules for typed values: which storage a type code uses, which numbers and dates fit
// it, and how values convert, compare, print and encode to bytes. kTypes is the table behind this;
// kRows and kStorages are indexes of it built at compile time. The Value factories check their
// input against the type before they set the result, and the encoders narrow stored numbers
// without checking again. Slices and list conversions go back through those factories. For the C
// form, a caller first asks for the encoded size, then encodes into a buffer at least that large.
struct TypeRow {
    int32_t code;
    const char *name;
    Storage storage;
    int32_t element;  // element type of a list
};

// Rows may stand in any order, as lookups go by code. A row with Storage::None gives its code a
// name but no values: isStorableType is false for it and typeFromWord passes over it. Byte types
// such as BV_IMAGE count as lists of BV_BYTE.
constexpr TypeRow kTypes[] = {
    {BV_OID, "BV_OID", Storage::Integer, 0},
    {BV_NULL, "BV_NULL", Storage::None, 0},
    {BV_AUDIO, "BV_AUDIO", Storage::Bytes, BV_BYTE},
    {BV_IMAGE, "BV_IMAGE", Storage::Bytes, BV_BYTE},
    {BV_VIDEO, "BV_VIDEO", Storage::Bytes, BV_BYTE},
    {BV_TEXT, "BV_TEXT", Storage::Text, 0},
    {BV_CHAR, "BV_CHAR", Storage::Text, 0},
    {BV_BOOLEAN, "BV_BOOLEAN", Storage::Integer, 0},
    {BV_BOOLEAN_LIST, "BV_BOOLEAN_LIST", Storage::Integers, BV_BOOLEAN},
    {BV_STRING, "BV_STRING", Storage::Text, 0},
    {BV_STRING_LIST, "BV_STRING_LIST", Storage::Texts, BV_STRING},
    {BV_STRING_ARRAY, "BV_STRING_ARRAY", Storage::None, 0},
    {BV_DOUBLE, "BV_DOUBLE", Storage::Real, 0},
    {BV_DOUBLE_LIST, "BV_DOUBLE_LIST", Storage::Reals, BV_DOUBLE},
    {BV_DOUBLE_ARRAY, "BV_DOUBLE_ARRAY", Storage::None, 0},
    {BV_FLOAT, "BV_FLOAT", Storage::Real, 0},
    {BV_FLOAT_LIST, "BV_FLOAT_LIST", Storage::Reals, BV_FLOAT},
    {BV_FLOAT_ARRAY, "BV_FLOAT_ARRAY", Storage::None, 0},
    {BV_DATE, "BV_DATE", Storage::Time, 0},
    {BV_DATE_LIST, "BV_DATE_LIST", Storage::Times, BV_DATE},
    {BV_TIMESTAMP, "BV_TIMESTAMP", Storage::Time, 0},
    {BV_TIMESTAMP_LIST, "BV_TIMESTAMP_LIST", Storage::Times, BV_TIMESTAMP},
    {BV_INTERVAL, "BV_INTERVAL", Storage::Integer, 0},
    {BV_INTERVAL_LIST, "BV_INTERVAL_LIST", Storage::Integers, BV_INTERVAL},
    {BV_BYTE, "BV_BYTE", Storage::Integer, 0},
    {BV_BYTES, "BV_BYTES", Storage::Bytes, BV_BYTE},
    {BV_BYTE_ARRAY, "BV_BYTE_ARRAY", Storage::None, 0},
    {BV_SHORT, "BV_SHORT", Storage::Integer, 0},
    {BV_SHORT_LIST, "BV_SHORT_LIST", Storage::Integers, BV_SHORT},
    {BV_SHORT_ARRAY, "BV_SHORT_ARRAY", Storage::None, 0},
    {BV_INTEGER, "BV_INTEGER", Storage::Integer, 0},
    {BV_INTEGER_LIST, "BV_INTEGER_LIST", Storage::Integers, BV_INTEGER},
    {BV_INTEGER_ARRAY, "BV_INTEGER_ARRAY", Storage::None, 0},
    {BV_LONG, "BV_LONG", Storage::Integer, 0},
    {BV_LONG_LIST, "BV_LONG_LIST", Storage::Integers, BV_LONG},
    {BV_NUMERIC, "BV_NUMERIC", Storage::Real, 0},
    {BV_NUMERIC_LIST, "BV_NUMERIC_LIST", Storage::Reals, BV_NUMERIC},
    {BV_ENUM, "BV_ENUM", Storage::Integer, 0},
    {BV_ENUM_LIST, "BV_ENUM_LIST", Storage::Integers, BV_ENUM},
};

// The row of each code (BV_MIN_TYPE .. BV_MAX_TYPE), null for the codes without one; made when
// the library is compiled, so that a lookup tests no guard of a first use.
struct TypeRows {
    // The + 1 makes BV_MAX_TYPE itself a valid index. Codes must be unique in kTypes: a later row
    // with the same code would replace the earlier one here.
    const TypeRow *byCode[BV_MAX_TYPE + 1] = {};
    constexpr TypeRows() {
        for (const TypeRow &r : kTypes)
            if (r.code >= 0 && r.code <= BV_MAX_TYPE) byCode[r.code] = &r;
    }
};

constexpr TypeRows kRows;

// Takes any int32_t, negative or too large included, because the range test comes before the
// index. Callers must expect null.
const TypeRow *rowOf(int32_t type) { return type >= 0 && type <= BV_MAX_TYPE ? kRows.byCode[type] : nullptr; }

// Flattens the rows to one storage per code, with Storage::None for codes that have no row, so a
// reader of the column needs an index in range but no null test.
constexpr StorageColumn storageColumn() {
    StorageColumn column{};
    for (int32_t code = 0; code <= BV_MAX_TYPE; ++code)
        column.byCode[code] = kRows.byCode[code] ? kRows.byCode[code]->storage : Storage::None;
    return column;
}

// Both limits are inclusive. For a list the callers pass the element type, which is then also the
// type the message names.
Outcome checkInteger(int32_t type, int64_t v) {
    int64_t lo, hi;
    integerRange(type, lo, hi);
    if (v < lo || v > hi)
        return failure(Status::EXCEEDSLIMIT, std::to_string(v) + " does not fit " + typeName(type));
    return success();
}

Outcome checkReal(int32_t type, double v) {
    if (!realFits(type, v)) return failure(Status::EXCEEDSLIMIT, "value does not fit BV_FLOAT");
    return success();
}

// A valid date and time as a value of a scalar time type keeps it: a BV_DATE drops its time of day.
Outcome fitTime(int32_t type, BvTimestamp &t) {
    if (!isValidTimestamp(t)) return failure(Status::INVALTIMESTAMP, "not a valid date and time");
    // The time of day is cleared after the check, so a BV_DATE given hour 25 is refused rather
    // than mended. Two BV_DATE values of the same day then compare equal.
    if (type == BV_DATE) t.hour = t.minute = t.second = 0, t.microseconds = 0;
    return success();
}

Outcome wrongStorage(int32_t type, const char *what) {
    return failure(Status::INCOMPTYPE, std::string(typeName(type)) + " does not hold " + what);
}

// A real number as an integer of a type: rounded toward zero, within the type's range. The upper
// test is against hi + 1, which is exact for every type (2^63 for BV_LONG, whose hi is no double).
Outcome realToInteger(int32_t type, double v, int64_t &out) {
    if (std::isnan(v)) return failure(Status::EXCEEDSLIMIT, std::string("NaN does not fit ") + typeName(type));
    // Truncating before the range test lets in a fraction just beyond a limit: with hi 255, 255.9
    // becomes 255 and is accepted, while 256.0 meets hi + 1 and is refused. Infinities fail the
    // range test too. The cast below depends on it, since converting an out-of-range double to
    // int64_t is undefined.
    double t = std::trunc(v);
    int64_t lo, hi;
    integerRange(type, lo, hi);
    if (t < static_cast<double>(lo) || t >= static_cast<double>(hi) + 1.0)
        return failure(Status::EXCEEDSLIMIT, "number does not fit " + std::string(typeName(type)));
    out = static_cast<int64_t>(t);
    return success();
}


template <class T>
int compareScalars(const T &a, const T &b) {
    // Needs nothing but operator<. For bools, false sorts before true, which compareReals and
    // Value::compare use to put NaN and null first.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Fields run from the most significant down, so the first difference decides: 31 December 1999
// sorts before 1 January 2000 on the year alone. Microseconds are compared apart, as values up to
// 999999 do not fit the 16-bit arrays.
int compareTimes(const BvTimestamp &a, const BvTimestamp &b) {
    const uint16_t fa[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
    const uint16_t fb[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
    for (int i = 0; i < 6; ++i)
        if (fa[i] != fb[i]) return fa[i] < fb[i] ? -1 : 1;
    return compareScalars(a.microseconds, b.microseconds);
}

// Reals in a total order: NaN below every number, and equal to NaN.
int compareReals(const double &a, const double &b) {
    const bool an = std::isnan(a), bn = std::isnan(b);
    // The flags are negated so that NaN gives false, the lower value: NaN against 1.0 compares
    // false with true and gives -1, and two NaNs give 0. With plain < a NaN would seem equal to
    // every number, which breaks sorting.
    if (an || bn) return compareScalars(!an, !bn);
    return compareScalars(a, b);
}

// An integer against a real as the two numbers are: neither is converted to the other's type,
// since a double holds few integers beyond 2^53 and an int64_t no fraction.
int compareIntegerReal(int64_t i, double d) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (std::isnan(d)) return 1;
    // These two tests bound d before the cast to int64_t, which is undefined outside that range.
    // -2^63 itself passes, as int64_t can hold it.
    if (d >= kTwoTo63) return -1;
    if (d < -kTwoTo63) return 1;
    const double whole = std::trunc(d);
    const int64_t w = static_cast<int64_t>(whole);  // exact: -2^63 <= whole < 2^63
    if (i != w) return i < w ? -1 : 1;
    // Here i equals the whole part of d. For 3 against 3.5, 3.0 is less and gives -1; for -3
    // against -3.5, -3.0 is greater and gives 1.
    return compareScalars(whole, d);  // the fraction decides
}

template <class T, class Cmp>
int compareLists(const std::vector<T> &a, const std::vector<T> &b, Cmp cmp) {
    // The first differing element decides, then the length: {1, 3} sorts after {1, 2, 9}, and {1,
    // 2} before {1, 2, 0}.
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        int c = cmp(a[i], b[i]);
        if (c) return c;
    }
    return compareScalars(a.size(), b.size());
}

// The C form's pieces: each writes at out and returns the position after what it wrote.
template <typename T>
uint8_t *put(uint8_t *out, T value) {
    // Copying bytes means out needs no alignment for T. The value keeps the machine's own byte
    // order.
    std::memcpy(out, &value, sizeof value);
    return out + sizeof value;
}

// The width of an integer or real (element) type in the C form.
size_t integerWidth(int32_t type) {
    // The widths must agree with the casts in putIntegers: encodedSize reports these numbers, and
    // a wider cast there would write past a buffer of that size.
    switch (type) {
    case BV_BOOLEAN: case BV_BYTE: return sizeof(uint8_t);
    case BV_SHORT: return sizeof(int16_t);
    case BV_OID: case BV_INTEGER: case BV_ENUM: return sizeof(int32_t);
    default: return sizeof(int64_t);  // BV_LONG, BV_INTERVAL
    }
}

size_t realWidth(int32_t type) { return type == BV_FLOAT ? sizeof(float) : sizeof(double); }

// count stored elements in the C form of their element type C.
template <typename C, typename S>
uint8_t *putAll(uint8_t *out, const S *elements, size_t count) {
    for (size_t i = 0; i < count; ++i) out = put(out, static_cast<C>(elements[i]));
    return out;
}

uint8_t *putIntegers(uint8_t *out, int32_t type, const int64_t *elements, size_t count) {
    switch (type) {
    case BV_OID: return putAll<uint32_t>(out, elements, count);
    case BV_BOOLEAN: case BV_BYTE: return putAll<uint8_t>(out, elements, count);
    case BV_SHORT: return putAll<int16_t>(out, elements, count);
    case BV_INTEGER: case BV_ENUM: return putAll<int32_t>(out, elements, count);
    default: return putAll<int64_t>(out, elements, count);
    }
}

uint8_t *putReals(uint8_t *out, int32_t type, const double *elements, size_t count) {
    if (type == BV_FLOAT) return putAll<float>(out, elements, count);
    // An empty vector may have a null data(), which memcpy must not be given even for zero bytes,
    // hence the test of count.
    if (count) std::memcpy(out, elements, count * sizeof(double));  // the form as stored
    return out + count * sizeof(double);
}

uint8_t *putText(uint8_t *out, const std::string &text) {
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    // The NUL goes after text.size() bytes, so "abc" takes 4. Zero bytes inside the text are
    // copied as well, and the returned position still lies after the whole text.
    out[text.size()] = 0;
    return out + text.size() + 1;
}

std::string realText(double v) {
    char buf[64];
    // 17 significant digits are enough to read a finite double back as the same number, at the
    // cost of forms such as 0.10000000000000001 for 0.1.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

std::string quoted(const std::string &s) { return "\"" + s + "\""; }

template <class T, class F>
std::string listText(const std::vector<T> &v, F f) {
    std::string out = "{";
    for (size_t i = 0; i < v.size(); ++i) {
        if (i) out += ", ";
        out += f(v[i]);
    }
    return out + "}";
}

template <class V>
Outcome sliceOf(const V &list, int32_t type, size_t first, size_t count, Value &out,
                Outcome (*make)(int32_t, V, Value &)) {
    // first is tested before it is subtracted, so the unsigned difference cannot wrap, and the
    // test avoids first + count, which could. In a list of 5, first 3 allows a count up to 2, and
    // first 5 with count 0 gives an empty list.
    if (first > list.size() || count > list.size() - first)
        return failure(Status::INVALLISTOFFSET, "elements " + std::to_string(first) + " to " +
                                                    std::to_string(first + count) +
                                                    " lie outside a list of " +
                                                    std::to_string(list.size()));
    // The range is copied into a new list before make runs, and make, the factory for this
    // storage, sets both type and data of out.
    return make(type, V(list.begin() + first, list.begin() + first + count), out);
}

template <class V>
Outcome spliceInto(V &list, size_t first, const V &elements, bool insert) {
    if (first > list.size())
        return failure(Status::INVALLISTOFFSET, "position " + std::to_string(first) +
                                                    " lies past the end of a list of " +
                                                    std::to_string(list.size()));
    // Inserting moves the tail up and keeps all old elements; with first equal to the size it
    // appends.
    if (insert) {
        list.insert(list.begin() + first, elements.begin(), elements.end());
        return success();
    }
    // Overwriting past the end grows the list just enough. With 4 elements, first 3 and 2 new
    // ones, 2 > 1, so the size becomes 5 and positions 3 and 4 are written. As first is at most
    // the old size, no default elements from resize remain.
    if (elements.size() > list.size() - first) list.resize(first + elements.size());
    std::copy(elements.begin(), elements.end(), list.begin() + first);
    return success();
}

}  // namespace

constexpr StorageColumn kStorages = storageColumn();

bool isStorableType(int32_t type) { return storageOf(type) != Storage::None; }

// Storage::Bytes counts as a list, so BV_AUDIO or BV_BYTES can be sliced and spliced byte by byte.
bool isListType(int32_t type) {
    switch (storageOf(type)) {
    case Storage::Integers: case Storage::Reals: case Storage::Texts: case Storage::Times:
    case Storage::Bytes: return true;
    default: return false;
    }
}

// Goes by storage, so BV_OID, BV_BOOLEAN, BV_ENUM and BV_INTERVAL are numeric too.
bool isNumericType(int32_t type) {
    Storage s = storageOf(type);
    return s == Storage::Integer || s == Storage::Real;
}

bool isTextType(int32_t type) { return storageOf(type) == Storage::Text; }

// Gives 0 both for a type that is no list and for a code without a row.
int32_t elementTypeOf(int32_t listType) {
    const TypeRow *r = rowOf(listType);
    return r ? r->element : 0;
}

const char *typeName(int32_t type) {
    // The two bounds are answered before the table, so a row sharing one of these codes would not
    // show its own name.
    if (type == BV_MIN_TYPE) return "BV_MIN_TYPE";
    if (type == BV_MAX_TYPE) return "BV_MAX_TYPE";
    const TypeRow *r = rowOf(type);
    return r ? r->name : "UNKNOWN_TYPE";
}

// Expects the word without its prefix, in any case: "integer" becomes "BV_INTEGER" and gives that
// code. "null" and "string_array" match rows that store nothing, so they give -1 like an unknown
// word.
int32_t typeFromWord(const std::string &word) {
    std::string upper = "BV_";
    for (char ch : word) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const TypeRow &r : kTypes)
        if (upper == r.name && r.storage != Storage::None) return r.code;
    return -1;
}

// A type without storage returns early as a default Value, with type_ not set to it. The rest
// bypass the factories, which matters for times: the zero time has year 0, and Value::time would
// refuse it.
Value Value::zeroOf(int32_t type) {
    Value v;
    switch (storageOf(type)) {
    case Storage::None: return v;
    case Storage::Integer: v.data_ = int64_t{0}; break;
    case Storage::Real: v.data_ = 0.0; break;
    case Storage::Text: v.data_ = std::string(); break;
    case Storage::Time: v.data_ = BvTimestamp{}; break;
    case Storage::Integers: v.data_ = std::vector<int64_t>(); break;
    case Storage::Reals: v.data_ = std::vector<double>(); break;
    case Storage::Texts: v.data_ = std::vector<std::string>(); break;
    case Storage::Times: v.data_ = std::vector<BvTimestamp>(); break;
    case Storage::Bytes: v.data_ = std::vector<uint8_t>(); break;
    }
    v.type_ = type;
    return v;
}

// Gives success when the type stores integers and v is in range, otherwise the reason it is
// refused. Storage is tested first, so a range is looked up just for a type that holds integers.
Outcome Value::refusedInteger(int32_t type, int64_t v) {
    if (storageOf(type) != Storage::Integer) return wrongStorage(type, "an integer");
    return checkInteger(type, v);
}

Outcome Value::refusedReal(int32_t type, double v) {
    if (storageOf(type) != Storage::Real) return wrongStorage(type, "a real number");
    return checkReal(type, v);
}

Outcome Value::text(int32_t type, std::string v, Value &out) {
    if (storageOf(type) != Storage::Text) return wrongStorage(type, "a text");
    out.type_ = type;
    out.data_ = std::move(v);
    return success();
}

Outcome Value::time(int32_t type, const BvTimestamp &v, Value &out) {
    if (storageOf(type) != Storage::Time) return wrongStorage(type, "a timestamp");
    // fitTime may clear the time of day, so it works on a copy. out is set after the check, and a
    // refused date leaves it as it was.
    BvTimestamp t = v;
    BV_TRY(fitTime(type, t));
    out.type_ = type;
    out.data_ = t;
    return success();
}

Outcome Value::integers(int32_t type, std::vector<int64_t> v, Value &out) {
    if (storageOf(type) != Storage::Integers) return wrongStorage(type, "integers");
    // One number out of range refuses the whole list, and out has not been touched by then.
    for (int64_t e : v) BV_TRY(checkInteger(elementTypeOf(type), e));
    out.type_ = type;
    out.data_ = std::move(v);
    return success();
}

Outcome Value::reals(int32_t type, std::vector<double> v, Value &out) {
    if (storageOf(type) != Storage::Reals) return wrongStorage(type, "real numbers");
    int32_t el = elementTypeOf(type);
    if (el == BV_FLOAT) {  // doubles hold every double as it is: no pass over a long list
        for (double &e : v) {
            // checkReal must see the number before fitReal replaces it. v belongs to this call, so
            // a failure halfway through leaves out unchanged.
            BV_TRY(checkReal(el, e));
            e = fitReal(el, e);
        }
    }
    out.type_ = type;
    out.data_ = std::move(v);
    return success();
}

Outcome Value::texts(int32_t type, std::vector<std::string> v, Value &out) {
    if (storageOf(type) != Storage::Texts) return wrongStorage(type, "texts");
    out.type_ = type;
    out.data_ = std::move(v);
    return success();
}

Outcome Value::times(int32_t type, std::vector<BvTimestamp> v, Value &out) {
    if (storageOf(type) != Storage::Times) return wrongStorage(type, "timestamps");
    // The elements are taken by reference because for a BV_DATE_LIST fitTime clears the time of
    // day in the list that is then stored.
    for (BvTimestamp &t : v) BV_TRY(fitTime(elementTypeOf(type), t));
    out.type_ = type;
    out.data_ = std::move(v);
    return success();
}

Outcome Value::bytes(int32_t type, std::vector<uint8_t> v, Value &out) {
    if (storageOf(type) != Storage::Bytes) return wrongStorage(type, "bytes");
    out.type_ = type;
    out.data_ = std::move(v);
    return success();
}


// A scalar gives 0 just as an empty list does, so the size alone does not tell them apart.
size_t Value::listSize() const {
    switch (storage()) {
    case Storage::Integers: return asIntegers().size();
    case Storage::Reals: return asReals().size();
    case Storage::Texts: return asTexts().size();
    case Storage::Times: return asTimes().size();
    case Storage::Bytes: return asBytes().size();
    default: return 0;
    }
}

// Each case hands over the factory of its own storage, so the result keeps this value's type and
// passes that factory's checks again.
Outcome Value::slice(size_t first, size_t count, Value &out) const {
    switch (storage()) {
    case Storage::Integers: return sliceOf(asIntegers(), type_, first, count, out, &Value::integers);
    case Storage::Reals: return sliceOf(asReals(), type_, first, count, out, &Value::reals);
    case Storage::Texts: return sliceOf(asTexts(), type_, first, count, out, &Value::texts);
    case Storage::Times: return sliceOf(asTimes(), type_, first, count, out, &Value::times);
    case Storage::Bytes: return sliceOf(asBytes(), type_, first, count, out, &Value::bytes);
    default: return failure(Status::INVALTYPE, std::string(typeName(type_)) + " is no list type");
    }
}

Outcome Value::splice(size_t first, const Value &elements, bool insert) {
    if (!isListType(type_)) return failure(Status::INVALTYPE, std::string(typeName(type_)) + " is no list type");
    // Storage must match even where convertValue could convert: a BV_INTEGER_LIST is refused for a
    // BV_BYTES value, but goes into a BV_SHORT_LIST if its numbers fit.
    if (elements.storage() != storage())
        return failure(Status::INCOMPTYPE, std::string("elements of ") + typeName(elements.type()) +
                                               " do not fit " + typeName(type_));
    // Elements of this very type go in as they are, others through a converted copy.
    const Value *from = &elements;
    Value converted;
    if (elements.type() != type_) {
        // A failed conversion returns before data_ is changed, so the list keeps its old elements.
        BV_TRY(convertValue(elements, type_, converted));
        from = &converted;
    }
    switch (storage()) {
    case Storage::Integers:
        return spliceInto(std::get<std::vector<int64_t>>(data_), first, from->asIntegers(), insert);
    case Storage::Reals:
        return spliceInto(std::get<std::vector<double>>(data_), first, from->asReals(), insert);
    case Storage::Texts:
        return spliceInto(std::get<std::vector<std::string>>(data_), first, from->asTexts(), insert);
    case Storage::Times:
        return spliceInto(std::get<std::vector<BvTimestamp>>(data_), first, from->asTimes(), insert);
    case Storage::Bytes:
        return spliceInto(std::get<std::vector<uint8_t>>(data_), first, from->asBytes(), insert);
    default: return failure(Status::INVALTYPE, "no list");
    }
}

int Value::compare(const Value &a, const Value &b, bool *comparable) {
    if (comparable) *comparable = true;
    // Null sorts below every other value and equal to null, and such pairs count as comparable.
    if (a.isNull() || b.isNull()) return compareScalars(!a.isNull(), !b.isNull());
    Storage sa = a.storage(), sb = b.storage();
    bool na = sa == Storage::Integer || sa == Storage::Real;
    bool nb = sb == Storage::Integer || sb == Storage::Real;
    if (na && nb) {
        if (sa == Storage::Integer && sb == Storage::Integer)
            return compareScalars(a.asInteger(), b.asInteger());
        if (sa == Storage::Integer) return compareIntegerReal(a.asInteger(), b.asReal());
        // The helper takes the integer first, so its answer is turned round: 3.5 against 3 asks
        // for 3 against 3.5, gets -1 and returns 1.
        if (sb == Storage::Integer) return -compareIntegerReal(b.asInteger(), a.asReal());
        return compareReals(a.asReal(), b.asReal());
    }
    if (sa == sb) {
        switch (sa) {
        case Storage::Text: return compareScalars(a.asText(), b.asText());
        case Storage::Time: return compareTimes(a.asTime(), b.asTime());
        case Storage::Integers: return compareLists(a.asIntegers(), b.asIntegers(), compareScalars<int64_t>);
        case Storage::Reals: return compareLists(a.asReals(), b.asReals(), compareReals);
        case Storage::Texts: return compareLists(a.asTexts(), b.asTexts(), compareScalars<std::string>);
        case Storage::Times: return compareLists(a.asTimes(), b.asTimes(), compareTimes);
        case Storage::Bytes: return compareLists(a.asBytes(), b.asBytes(), compareScalars<uint8_t>);
        default: break;
        }
    }
    // Kinds that do not compare, such as a text and a number, still get a fixed order from their
    // storage's place in the enum. A caller that must tell this from a real comparison has to pass
    // comparable.
    if (comparable) *comparable = false;
    return compareScalars(static_cast<int>(sa), static_cast<int>(sb));
}

bool Value::operator==(const Value &other) const {
    bool comparable = false;
    // Stricter than compare: a BV_INTEGER 1 and a BV_LONG 1 compare as 0 but are not equal here.
    // Two NaNs of the same type are equal, unlike plain doubles.
    return type_ == other.type_ && compare(*this, other, &comparable) == 0 && comparable;
}

std::string Value::toText() const {
    if (isNull()) return "NULL";
    switch (storage()) {
    case Storage::Integer: return std::to_string(asInteger());
    case Storage::Real: return realText(asReal());
    case Storage::Text: return quoted(asText());
    case Storage::Time: return formatTimestamp(asTime());
    case Storage::Integers: return listText(asIntegers(), [](int64_t v) { return std::to_string(v); });
    case Storage::Reals: return listText(asReals(), realText);
    case Storage::Texts: return listText(asTexts(), quoted);
    case Storage::Times: return listText(asTimes(), [](const BvTimestamp &t) { return formatTimestamp(t); });
    case Storage::Bytes: return listText(asBytes(), [](uint8_t v) { return std::to_string(v); });
    default: return "NULL";
    }
}

Outcome convertValue(const Value &in, int32_t wanted, Value &out) {
    // This comes before wanted is looked at, so a null converts to any type, even one that holds
    // no value.
    if (in.isNull()) {
        out = Value();
        return success();
    }
    // A value of the wanted type is copied without a new check, so a stored zero time passes as it
    // is.
    if (in.type() == wanted) {
        out = in;
        return success();
    }
    Storage from = in.storage(), to = storageOf(wanted);
    auto incompatible = [&]() {
        return failure(Status::INCOMPTYPE, std::string("a ") + typeName(in.type()) +
                                               " value cannot be read as " + typeName(wanted));
    };
    switch (to) {
    case Storage::Integer:
        if (from == Storage::Integer) return Value::integer(wanted, in.asInteger(), out);
        if (from == Storage::Real) {
            int64_t v = 0;
            BV_TRY(realToInteger(wanted, in.asReal(), v));
            return Value::integer(wanted, v, out);
        }
        return incompatible();
    case Storage::Real:
        // A double cannot hold every integer beyond 2^53, so a large one may be rounded here: 2^53
        // + 1 becomes 2^53.
        if (from == Storage::Integer) return Value::real(wanted, static_cast<double>(in.asInteger()), out);
        if (from == Storage::Real) return Value::real(wanted, in.asReal(), out);
        return incompatible();
    case Storage::Text:
        if (from == Storage::Text) return Value::text(wanted, in.asText(), out);
        return incompatible();
    case Storage::Time:
        if (from != Storage::Time) return incompatible();
        // The zero time names no date, so it cannot be made one: it stays the zero time.
        if (compareTimes(in.asTime(), BvTimestamp{}) == 0) {
            out = Value::zeroOf(wanted);
            return success();
        }
        return Value::time(wanted, in.asTime(), out);
    case Storage::Integers: {
        std::vector<int64_t> v;
        int32_t el = elementTypeOf(wanted);
        if (from == Storage::Integers) {
            v = in.asIntegers();
        } else if (from == Storage::Reals) {
            // Results gather in a local list, so a number that does not fit ends the conversion
            // with out unchanged.
            for (double d : in.asReals()) {
                int64_t e = 0;
                BV_TRY(realToInteger(el, d, e));
                v.push_back(e);
            }
        } else if (from == Storage::Bytes) {
            v.assign(in.asBytes().begin(), in.asBytes().end());
        } else {
            return incompatible();
        }
        return Value::integers(wanted, std::move(v), out);
    }
    case Storage::Reals: {
        std::vector<double> v;
        if (from == Storage::Reals) {
            v = in.asReals();
        } else if (from == Storage::Integers) {
            for (int64_t e : in.asIntegers()) v.push_back(static_cast<double>(e));
        } else if (from == Storage::Bytes) {
            for (uint8_t e : in.asBytes()) v.push_back(e);
        } else {
            return incompatible();
        }
        return Value::reals(wanted, std::move(v), out);
    }
    case Storage::Texts:
        if (from == Storage::Texts) return Value::texts(wanted, in.asTexts(), out);
        return incompatible();
    case Storage::Times:
        if (from == Storage::Times) return Value::times(wanted, in.asTimes(), out);
        return incompatible();
    case Storage::Bytes:
        if (from == Storage::Bytes) return Value::bytes(wanted, in.asBytes(), out);
        if (from == Storage::Integers || from == Storage::Reals) {
            std::vector<uint8_t> v;
            if (from == Storage::Integers) {
                for (int64_t e : in.asIntegers()) {
                    // The check must come before the cast, which would turn 256 into 0 without a
                    // sign.
                    BV_TRY(checkInteger(BV_BYTE, e));
                    v.push_back(static_cast<uint8_t>(e));
                }
            } else {
                for (double d : in.asReals()) {
                    int64_t e = 0;
                    BV_TRY(realToInteger(BV_BYTE, d, e));
                    v.push_back(static_cast<uint8_t>(e));
                }
            }
            return Value::bytes(wanted, std::move(v), out);
        }
        return incompatible();
    case Storage::None:
        return failure(Status::INVALTYPE, std::string(typeName(wanted)) + " holds no value");
    }
    return incompatible();
}

// Gives the exact number of bytes encodeInto writes, so the two switches must change together.
size_t encodedSize(const Value &value) {
    switch (value.storage()) {
    case Storage::Integer: return integerWidth(value.type());
    case Storage::Real: return realWidth(value.type());
    case Storage::Text: return value.asText().size() + 1;
    case Storage::Time: return sizeof(BvTimestamp);
    case Storage::None: return 0;
    default: return encodedElementsSize(value, 0, value.listSize());
    }
}

void encodeInto(const Value &value, void *out) {
    uint8_t *at = static_cast<uint8_t *>(out);
    int32_t type = value.type();
    switch (value.storage()) {
    case Storage::Integer: {
        // A scalar is encoded as an array of one, so scalars and list elements share the same
        // widths.
        int64_t v = value.asInteger();
        putIntegers(at, type, &v, 1);
        break;
    }
    case Storage::Real: {
        double v = value.asReal();
        putReals(at, type, &v, 1);
        break;
    }
    case Storage::Text: putText(at, value.asText()); break;
    case Storage::Time: put(at, value.asTime()); break;
    case Storage::None: break;
    default: encodeElementsInto(value, 0, value.listSize(), out); break;
    }
}

// Texts need a walk, as their lengths differ: "a" and "bcd" take 2 + 4 = 6 bytes. The caller must
// keep first + count within the list, since the elements are indexed directly.
size_t encodedElementsSize(const Value &list, size_t first, size_t count) {
    int32_t element = elementTypeOf(list.type());
    switch (list.storage()) {
    case Storage::Integers: return count * integerWidth(element);
    case Storage::Reals: return count * realWidth(element);
    case Storage::Times: return count * sizeof(BvTimestamp);
    case Storage::Bytes: return count;
    case Storage::Texts: {
        size_t bytes = 0;
        const std::vector<std::string> &texts = list.asTexts();
        for (size_t i = first; i < first + count; ++i) bytes += texts[i].size() + 1;
        return bytes;
    }
    default: return 0;
    }
}

void encodeElementsInto(const Value &list, size_t first, size_t count, void *out) {
    uint8_t *at = static_cast<uint8_t *>(out);
    int32_t element = elementTypeOf(list.type());
    switch (list.storage()) {
    case Storage::Integers: putIntegers(at, element, list.asIntegers().data() + first, count); break;
    case Storage::Reals: putReals(at, element, list.asReals().data() + first, count); break;
    case Storage::Times:
        // Times are copied as whole structs, the same form put gives a single one.
        if (count) std::memcpy(at, list.asTimes().data() + first, count * sizeof(BvTimestamp));
        break;
    case Storage::Bytes:
        if (count) std::memcpy(at, list.asBytes().data() + first, count);
        break;
    case Storage::Texts: {
        const std::vector<std::string> &texts = list.asTexts();
        // putText returns the position after each NUL, so the texts stand back to back and a
        // reader finds the next one by passing the NUL.
        for (size_t i = first; i < first + count; ++i) at = putText(at, texts[i]);
        break;
    }
    default: break;
    }
}

void encodeElements(const Value &list, size_t first, size_t count, std::vector<uint8_t> &storage) {
    storage.resize(encodedElementsSize(list, first, count));
    // For an empty list resize may allocate nothing and leave data() null; reserving one byte
    // gives it an address.
    if (storage.capacity() == 0) storage.reserve(1);
    encodeElementsInto(list, first, count, storage.data());
}

bool isValidTimestamp(const BvTimestamp &t) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be tested before it indexes kDays. The zero time fails here by its year 0,
    // which is why zeroOf and convertValue handle it apart.
    if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12) return false;
    // 2000 is a leap year by the 400 rule and 1900 is not, so 29 February 2000 passes with 28 + 1
    // days and 29 February 1900 is refused.
    bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    int days = kDays[t.month - 1] + (t.month == 2 && leap ? 1 : 0);
    return t.day >= 1 && t.day <= days && t.hour < 24 && t.minute < 60 && t.second < 60 &&
           t.microseconds < 1000000;
}

}  // namespace bv
