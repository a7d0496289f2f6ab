/*
 * Turns raw caller memory into typed values and remembers, per connection, where list access last
 * stood. Decoding picks a reader by the type's storage form and hands the result to the Value
 * makers, which do the range checks. List offsets are resolved against the list's present length,
 * using positions kept in the process state under the connection handle and then the object and
 * attribute. A caller resolves an offset first and stores the new position afterwards, since
 * resolving does not move it.
 */
#include "values_ops.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "process_state.h"

namespace bv {
namespace {

// Copying the bytes lets the place have any alignment, where a cast pointer would need T's own. T
// must be trivially copyable.
template <typename T>
T readAs(const void *place) {
    T value;
    std::memcpy(&value, place, sizeof value);
    return value;
}

// Only the width is settled here: a BV_BOOLEAN byte of 2 is read as 2 and then refused by
// Value::integer, whose range is 0 to 1. The default reads eight bytes, as for BV_LONG and
// BV_INTERVAL.
int64_t readInteger(int32_t type, const void *value) {
    switch (type) {
    case BV_OID: return readAs<uint32_t>(value);
    case BV_BOOLEAN: case BV_BYTE: return readAs<uint8_t>(value);
    case BV_SHORT: return readAs<int16_t>(value);
    case BV_INTEGER: case BV_ENUM: return readAs<int32_t>(value);
    default: return readAs<int64_t>(value);
    }
}

// Current list positions by connection handle.
std::map<int32_t, ListPositions> &positions() { return processState().listPositions; }

void dropPositions(int32_t handle) { positions().erase(handle); }

// Indexing creates an empty entry on first use, so even a lookup leaves one behind until
// dropPositions erases it.
ListPositions &positionsOf(const Connection &c) {
    addConnectionReleaseHook(dropPositions);
    return positions()[c.handle];
}

}  // namespace

size_t fixedPlaceWidth(int32_t type) {
    switch (type) {
    case BV_OID: return sizeof(uint32_t);
    case BV_DOUBLE: return sizeof(double);
    case BV_FLOAT: return sizeof(float);
    case BV_TIMESTAMP: return sizeof(BvTimestamp);
    case BV_SHORT: return sizeof(int16_t);
    case BV_INTEGER: return sizeof(int32_t);
    case BV_LONG: return sizeof(int64_t);
    default: return 0;
    }
}

Outcome decodeSingle(int32_t type, const void *value, Value &out) {
    switch (storageOf(type)) {
    case Storage::Integer: return Value::integer(type, readInteger(type, value), out);
    case Storage::Real:
        return Value::real(type, type == BV_FLOAT ? readAs<float>(value) : readAs<double>(value),
                           out);
    case Storage::Text: return Value::text(type, static_cast<const char *>(value), out);
    case Storage::Time: {
        BvTimestamp t = readAs<BvTimestamp>(value);
        if (!isValidTimestamp(t)) {
            char text[96];
            std::snprintf(text, sizeof text,
                          "the timestamp %u-%u-%u %u:%u:%u.%u names no real date and time",
                          t.year, t.month, t.day, t.hour, t.minute, t.second, t.microseconds);
            return failure(Status::INVALTIMESTAMP, text);
        }
        return Value::time(type, t, out);
    }
    case Storage::None:
        return failure(Status::INVALTYPE, std::string(typeName(type)) + " (" +
                                              std::to_string(type) + ") holds no value");
    default:
        return failure(Status::INVALTYPE,
                       std::string(typeName(type)) + " is a list type: it takes rank 1");
    }
}

Outcome decodeDoubles(int32_t type, const double *list, size_t count, Value &out) {
    if (!isListType(type))
        return failure(Status::INVALTYPE, std::string(typeName(type)) + " (" +
                                              std::to_string(type) + ") is no list type");
    // The caller's elements are copied once: into the list itself when it holds reals, else into
    // doubles that are then converted element by element.
    std::vector<double> reals(list, list + count);
    // Other lists go through a temporary BV_DOUBLE_LIST, so 2.7 becomes 2 in a BV_INTEGER_LIST.
    if (storageOf(type) == Storage::Reals) return Value::reals(type, std::move(reals), out);
    Value doubles;
    BV_TRY(Value::reals(BV_DOUBLE_LIST, std::move(reals), doubles));
    return convertValue(doubles, type, out);
}

Outcome listPosition(const Connection &c, ObjectId object, ObjectId attr, int32_t offset,
                     size_t length, size_t &out) {
    size_t position = 0;
    if (offset == BV_END_OFFSET) {
        position = length;
    } else if (offset == BV_CURRENT_OFFSET) {
        const ListPositions &known = positionsOf(c);
        auto found = known.find({object, attr});
        position = found == known.end() ? 0 : found->second;
    } else if (offset >= 0) {
        position = static_cast<size_t>(offset);
    } else {
        return failure(Status::INVALLISTOFFSET,
                       "the list offset " + std::to_string(offset) + " is no position");
    }
    // A remembered position can outlive the list's length: 8 stored, then a list of 5, fails here.
    // Position 5 passes, as it is where appending starts.
    if (position > length)
        return failure(Status::INVALLISTOFFSET, "the list position " + std::to_string(position) +
                                                    " lies past the end of a list of " +
                                                    std::to_string(length));
    out = position;
    return success();
}

// Nothing is checked against a length here; listPosition does that when the position is next used.
void setListPosition(const Connection &c, ObjectId object, ObjectId attr, size_t position) {
    positionsOf(c)[{object, attr}] = position;
}

}  // namespace bv
