// C entries for attribute values and list elements. Each checks its pointers, then the current
// connection and its state, then its arguments, and writes its out-parameters (or the database)
// only once everything has succeeded. The one exception is BRENVIK_ARRAYTOOSMALL,
// which reports the needed size in *size.
#include <algorithm>
#include <cstdarg>
#include <string>
#include <utility>

#include "brenvik.h"
#include "values_ops.h"

using namespace bv;

namespace {

// The attribute of an entry: a name (Bv form) or an identifier (Bv_ form).
struct AttributeRef {
    // Says which of the other two members counts: name when true, id when false. The entries fill
    // the unused one with 0 or nullptr.
    bool byName;
    const char *name;
    ObjectId id;

    // Split from resolve() so that a null name is reported before the connection is looked at. The
    // identifier form passes without a test.
    Outcome check(const char *operation) const {
        if (!byName || name) return success();
        return failure(Status::NULLPOINTER,
                       std::string(operation) + ": the attribute name is a null pointer");
    }
    // After check(): a name is not null.
    Outcome resolve(const Database &db, ObjectId object, ObjectId &attr) const {
        // Only the name form consults the database here. An identifier is taken over as it stands
        // and is first used by the value call that follows.
        if (byName) return db.objectAttribute(object, name, attr);
        attr = id;
        return success();
    }
};

Outcome getValue(const char *operation, ObjectId object, AttributeRef attribute, int32_t *type,
                 void *value, uint32_t *rank, uint32_t *size, uint32_t *defaultValueP) {
    BV_TRY(attribute.check(operation));
    int32_t wanted = type ? *type : 0;
    size_t fixed = fixedPlaceWidth(wanted);
    if (value && !fixed && !size)
        return failure(Status::INSUFARGS, std::string(operation) +
                                              ": a value place without a fixed width needs a size");
    Connection *c = nullptr;
    const Database *db = nullptr;
    BV_TRY(currentReadView(c, db));
    ObjectId attr = 0;
    BV_TRY(attribute.resolve(*db, object, attr));
    Value read;
    const Value *stored = nullptr;
    bool isDefault = false;
    BV_TRY(db->getValue(object, attr, read, stored, &isDefault));

    // The value as read (the object's own, or read from its record into `read`) unless another
    // type is wanted: a long list is not copied again, and its C form is written straight into
    // the caller's place.
    const Value *delivered = stored;
    Value converted;
    if (wanted != 0) {
        if (!isStorableType(wanted))
            return failure(Status::INVALTYPE, std::string(operation) + ": the type " +
                                                  std::to_string(wanted) + " holds no value");
        if (wanted != stored->type()) {
            BV_TRY(convertValue(*stored, wanted, converted));
            if (converted.isNull()) converted = Value::zeroOf(wanted);
            delivered = &converted;
        }
    }
    const size_t needed = encodedSize(*delivered);
    if (value) {
        size_t room = fixed ? fixed : *size;
        if (needed > room) {
            if (size) *size = static_cast<uint32_t>(needed);
            return failure(Status::ARRAYTOOSMALL,
                           std::string(operation) + ": the value takes " +
                               std::to_string(needed) + " bytes, the place holds " +
                               std::to_string(room));
        }
        encodeInto(*delivered, value);
    }
    if (type) *type = delivered->type();
    if (rank) *rank = isListType(delivered->type()) ? 1u : 0u;
    if (size) *size = static_cast<uint32_t>(needed);
    if (defaultValueP) *defaultValueP = isDefault ? 1u : 0u;
    return success();
}

Outcome setValue(const char *operation, ObjectId object, AttributeRef attribute, int32_t type,
                 const void *value, uint32_t rank, uint32_t dimension) {
    BV_TRY(attribute.check(operation));
    if (!value)
        return failure(Status::NOVALUE,
                       std::string(operation) + ": no value is given; the attribute keeps its own");
    if (rank > 1)
        return failure(Status::INVALRANK, std::string(operation) + ": rank " +
                                              std::to_string(rank) + " is above 1");
    if ((rank == 1) != isListType(type))
        return failure(Status::INCOMPRANKVALUE,
                       std::string(operation) + ": a list is given with rank 1, any other value " +
                           "with rank 0; " + typeName(type) + " has rank " + std::to_string(rank));
    Connection *c = nullptr;
    Database *db = nullptr;
    BV_TRY(currentWriteView(c, db));
    ObjectId attr = 0;
    BV_TRY(attribute.resolve(*db, object, attr));
    Value given;
    if (rank == 1)
        BV_TRY(decodeDoubles(type, static_cast<const double *>(value), dimension, given));
    else
        BV_TRY(decodeSingle(type, value, given));
    return db->setValue(object, attr, std::move(given));
}

// The attribute's list value: BRENVIK_INCOMPTYPE when the attribute holds no list.
Outcome listOf(const Database &db, ObjectId object, ObjectId attr, const Value *&out) {
    // out points to the value held by the database, not to a copy. Callers that change or convert
    // the list do so on a Value of their own.
    BV_TRY(db.getValue(object, attr, out, nullptr));
    if (!isListType(out->type()))
        return failure(Status::INCOMPTYPE, std::string("the attribute holds a ") +
                                               typeName(out->type()) + ", no list");
    return success();
}

// Checks the type the caller names; listOf checks the type the attribute holds. The list entries
// need both.
Outcome requireListType(const char *operation, int32_t type) {
    if (isListType(type)) return success();
    return failure(Status::INVALTYPE, std::string(operation) + ": " + typeName(type) + " (" +
                                          std::to_string(type) + ") is no list type");
}

Outcome getListElements(const char *operation, ObjectId object, AttributeRef attribute,
                        int32_t type, const void **bufList, uint32_t *count, int32_t offset) {
    BV_TRY(attribute.check(operation));
    if (!bufList)
        return failure(Status::NULLPOINTER, std::string(operation) + ": bufList is a null pointer");
    Connection *c = nullptr;
    const Database *db = nullptr;
    BV_TRY(currentReadView(c, db));
    ObjectId attr = 0;
    BV_TRY(attribute.resolve(*db, object, attr));
    const Value *stored = nullptr;
    BV_TRY(listOf(*db, object, attr, stored));
    BV_TRY(requireListType(operation, type));
    // A conversion takes the whole list, so that any element that does not fit the type is
    // refused whatever range is read.
    const Value *list = stored;
    Value converted;
    if (type != stored->type()) {
        BV_TRY(convertValue(*stored, type, converted));
        list = &converted;
    }
    size_t length = list->listSize();
    size_t first = 0;
    BV_TRY(listPosition(*c, object, attr, offset, length, first));
    size_t n = count ? std::min<size_t>(length - first, *count) : 0;

    encodeElements(*list, first, n, c->listStorage);
    *bufList = c->listStorage.data();
    if (!count) return success();
    *count = static_cast<uint32_t>(n);
    setListPosition(*c, object, attr, first + n);
    return success();
}

Outcome setListElements(const char *operation, ObjectId object, AttributeRef attribute,
                        int32_t type, const double *list, uint32_t count, int32_t offset,
                        int32_t flag) {
    BV_TRY(attribute.check(operation));
    if (!list && count != 0)
        return failure(Status::NULLPOINTER, std::string(operation) + ": list is a null pointer");
    Connection *c = nullptr;
    Database *db = nullptr;
    BV_TRY(currentWriteView(c, db));
    ObjectId attr = 0;
    BV_TRY(attribute.resolve(*db, object, attr));
    const Value *stored = nullptr;
    BV_TRY(listOf(*db, object, attr, stored));
    BV_TRY(requireListType(operation, type));
    // The elements at the attribute's own type, spliced into its list where it is held.
    Value elements;
    BV_TRY(decodeDoubles(type, list, count, elements));
    if (elements.type() != stored->type()) {
        Value converted;
        BV_TRY(convertValue(elements, stored->type(), converted));
        elements = std::move(converted);
    }
    size_t first = 0;
    BV_TRY(listPosition(*c, object, attr, offset, stored->listSize(), first));
    BV_TRY(db->spliceValue(object, attr, first, elements, flag != 0));
    setListPosition(*c, object, attr, first + count);
    return success();
}

}  // namespace

extern "C" {

// The operation name passed along only serves the error texts, so a message names the entry that
// was called.
BV_API BvStatus BvGetValue(uint32_t object, const char *attribute, int32_t *type, void *value,
                           uint32_t *rank, uint32_t *size, uint32_t *defaultValueP) {
    return guard(kValuesNumbering, [&] {
        return getValue("BvGetValue", object, {true, attribute, 0}, type, value, rank, size,
                        defaultValueP);
    });
}

BV_API BvStatus Bv_GetValue(uint32_t object, uint32_t attribute, int32_t *type, void *value,
                            uint32_t *rank, uint32_t *size, uint32_t *defaultValueP) {
    return guard(kValuesNumbering, [&] {
        return getValue("Bv_GetValue", object, {false, nullptr, attribute}, type, value, rank, size,
                        defaultValueP);
    });
}

// With rank 1 the caller must pass the element count as a uint32_t after rank. The variadic part
// is finished before the guard, whose lambda captures the plain dimension. A rank above 1 gets
// dimension 0 and is refused by setValue.
BV_API BvStatus BvSetValue(uint32_t object, const char *attribute, int32_t type,
                           const void *value, uint32_t rank, ...) {
    va_list more;
    va_start(more, rank);
    uint32_t dimension = rank == 1 ? va_arg(more, uint32_t) : 0;  // only rank 1 passes one
    va_end(more);
    return guard(kValuesNumbering, [&] {
        return setValue("BvSetValue", object, {true, attribute, 0}, type, value, rank, dimension);
    });
}

BV_API BvStatus Bv_SetValue(uint32_t object, uint32_t attribute, int32_t type,
                            const void *value, uint32_t rank, ...) {
    va_list more;
    va_start(more, rank);
    uint32_t dimension = rank == 1 ? va_arg(more, uint32_t) : 0;  // only rank 1 passes one
    va_end(more);
    return guard(kValuesNumbering, [&] {
        return setValue("Bv_SetValue", object, {false, nullptr, attribute}, type, value, rank, dimension);
    });
}

// The caller must not free *bufList, since it points into the connection's own storage.
BV_API BvStatus BvGetListElements(uint32_t object, const char *attribute, int32_t type,
                                  const void **bufList, uint32_t *count, int32_t offset) {
    return guard(kValuesNumbering, [&] {
        return getListElements("BvGetListElements", object, {true, attribute, 0}, type, bufList, count,
                               offset);
    });
}

BV_API BvStatus Bv_GetListElements(uint32_t object, uint32_t attribute, int32_t type,
                                   const void **bufList, uint32_t *count, int32_t offset) {
    return guard(kValuesNumbering, [&] {
        return getListElements("Bv_GetListElements", object, {false, nullptr, attribute}, type, bufList,
                               count, offset);
    });
}

// Any non-zero flag reaches splice as true.
BV_API BvStatus BvSetListElements(uint32_t object, const char *attribute, int32_t type,
                                  const double *list, uint32_t count, int32_t offset,
                                  int32_t flag) {
    return guard(kValuesNumbering, [&] {
        return setListElements("BvSetListElements", object, {true, attribute, 0}, type, list, count,
                               offset, flag);
    });
}

BV_API BvStatus Bv_SetListElements(uint32_t object, uint32_t attribute, int32_t type,
                                   const double *list, uint32_t count, int32_t offset,
                                   int32_t flag) {
    return guard(kValuesNumbering, [&] {
        return setListElements("Bv_SetListElements", object, {false, nullptr, attribute}, type, list,
                               count, offset, flag);
    });
}

}  // extern "C"
