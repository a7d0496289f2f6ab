// C entries for schema lookups: attributes, relationships and indexes by name, a class's
// attribute, the property lists of a class, and an index's information. Each checks its
// pointers, then the current connection and its state, then reads the schema; out-values are
// written only when the call succeeds (or, for a list, as the count protocol of brenvik.h says).
#include <algorithm>

#include "brenvik.h"
#include "objects_ops.h"

using namespace bv;

namespace {

using NameLookup = Outcome (Schema::*)(const std::string &, ObjectId &) const;

// One body for the three lookups by name; the entry chooses the Schema method through a member
// pointer. The methods take a std::string, which must not be built from a null pointer, so
// readCurrent's check of name has to come before the call.
BvStatus lookUp(const char *operation, uint32_t *id, const char *name, NameLookup lookup) {
    return readCurrent(operation, {{id, "id"}, {name, "name"}}, [&](const Database &db) -> Outcome {
        ObjectId found = 0;
        // The inner parentheses are required, since a call binds tighter than the .* operator.
        BV_TRY((db.schema.*lookup)(name, found));
        *id = found;
        return success();
    });
}

// Both class-attribute entries end here once they have found their class, one by name and one by
// number. The class definition supplies just its identifier for the lookup.
Outcome classAttribute(const Database &db, const ClassDef &cls, const char *name,
                       uint32_t *attribute) {
    ObjectId found = 0;
    BV_TRY(db.schema.classAttribute(cls.id, name, found));
    *attribute = found;
    return success();
}

// Lets one body serve three pairs of entries. The first two lists are stored in the class
// definition, while the third has to be asked of the schema.
enum class PropertyList { Attributes, Relationships, InverseRelationships };

// Picks the list and leaves the count protocol to deliverIds. The inverse case breaks out to the
// return after the switch, so the function has a return on every path without a default label, and
// a compiler can still warn about an enumerator added later.
Outcome deliverProperties(const Database &db, const ClassDef &cls, PropertyList which,
                          uint32_t *count, uint32_t *list) {
    switch (which) {
    case PropertyList::Attributes:
        return deliverIds(cls.attributes, count, list);
    case PropertyList::Relationships:
        return deliverIds(cls.relationships, count, list);
    case PropertyList::InverseRelationships:
        break;
    }
    return deliverIds(db.schema.inverseRelationshipsOf(cls.id), count, list);
}

// Finds the class by name and then shares deliverProperties with the number form. cls may be
// dereferenced because BV_TRY has left on a failed lookup. A null list is let through to
// deliverIds.
BvStatus namedClassList(const char *operation, uint32_t *count, uint32_t *list,
                        const char *className, PropertyList which) {
    return readCurrent(operation, {{count, "count"}, {className, "className"}},
                       [&](const Database &db) -> Outcome {
                           const ClassDef *cls = nullptr;
                           BV_TRY(classNamed(db, className, cls));
                           return deliverProperties(db, *cls, which, count, list);
                       });
}

// Same path as namedClassList, except that classNumbered turns an identifier into the class
// definition, so an unknown number fails before a list is touched.
BvStatus numberedClassList(const char *operation, uint32_t *count, uint32_t *list,
                           uint32_t classId, PropertyList which) {
    return readCurrent(operation, {{count, "count"}}, [&](const Database &db) -> Outcome {
        const ClassDef *cls = nullptr;
        BV_TRY(classNumbered(db, classId, cls));
        return deliverProperties(db, *cls, which, count, list);
    });
}

// Fills only the places given; the record and the class room are written whole, never past
// their four entries.
Outcome fillIndexInfo(const Database &db, const IndexDef &index, uint32_t *nbOfEntries,
                  BvIndexInfo *info, uint32_t *nbOfClasses, uint32_t *classes) {
    // Both counts are cut to the room of the public record. An index with six classes and a limit
    // of four gives classCount 4, and 4 is also what the caller is told, so the count matches the
    // entries written. The explicit size_t lets std::min compare two values of different types.
    const uint32_t criteria = static_cast<uint32_t>(
        std::min<size_t>(index.criteria.size(), BV_MAX_INDEX_CRITERIA));
    const uint32_t classCount = static_cast<uint32_t>(
        std::min<size_t>(index.classes.size(), BV_MAX_INDEX_CLASSES));
    if (nbOfEntries != nullptr) *nbOfEntries = db.indexEntryCount(index);
    if (info != nullptr) {
        // Built in a zeroed local and copied out whole, so criteria beyond nbOfCriteria read as
        // zeros and not as whatever the caller's record held before.
        BvIndexInfo record = {};
        // The identifier of the index travels in the field called reserved.
        record.reserved = index.id;
        record.nbOfCriteria = criteria;
        for (uint32_t i = 0; i < criteria; ++i) {
            const IndexCriterionDef &c = index.criteria[i];
            // The braces fill the fields by position, so this order must match the declaration of
            // the criterion struct in the public header.
            record.criteria[i] = {c.attribute, c.type, c.size, c.order};
        }
        *info = record;
    }
    if (nbOfClasses != nullptr) *nbOfClasses = classCount;
    if (classes != nullptr) {
        // Clearing must come before copying, or it would wipe the result. With a limit of four and
        // classes 7 and 9 the caller gets 7, 9, 0, 0. The caller therefore has to provide
        // BV_MAX_INDEX_CLASSES places even for an index on one class.
        std::fill_n(classes, BV_MAX_INDEX_CLASSES, 0u);
        std::copy_n(index.classes.begin(), classCount, classes);
    }
    return success();
}

// findIndex answers an unknown identifier with null; this turns it into NOSUCHINDEX, so callers
// may dereference out after a success.
Outcome indexById(const Database &db, ObjectId id, const IndexDef *&out) {
    out = db.schema.findIndex(id);
    if (out != nullptr) return success();
    return failure(Status::NOSUCHINDEX, "no index has the identifier " + std::to_string(id));
}

}  // namespace

extern "C" {

BV_API BvStatus BvGetAttribute(uint32_t *id, const char *name) {
    return lookUp("BvGetAttribute", id, name, &Schema::attributeByName);
}

BV_API BvStatus BvGetRelationship(uint32_t *id, const char *name) {
    return lookUp("BvGetRelationship", id, name, &Schema::relationshipByName);
}

BV_API BvStatus BvGetIndex(uint32_t *id, const char *name) {
    return lookUp("BvGetIndex", id, name, &Schema::indexByName);
}

// The class is found first and the attribute is then looked up within it, so when both names are
// wrong the caller learns about the class.
BV_API BvStatus BvGetClassAttribute(uint32_t *attribute, const char *className,
                                    const char *attributeName) {
    return readCurrent("BvGetClassAttribute",
                       {{attribute, "attribute"}, {className, "className"},
                        {attributeName, "attributeName"}},
                       [&](const Database &db) -> Outcome {
                           const ClassDef *cls = nullptr;
                           BV_TRY(classNamed(db, className, cls));
                           return classAttribute(db, *cls, attributeName, attribute);
                       });
}

BV_API BvStatus Bv_GetClassAttribute(uint32_t *attribute, uint32_t classId,
                                     const char *attributeName) {
    return readCurrent("Bv_GetClassAttribute",
                       {{attribute, "attribute"}, {attributeName, "attributeName"}},
                       [&](const Database &db) -> Outcome {
                           const ClassDef *cls = nullptr;
                           BV_TRY(classNumbered(db, classId, cls));
                           return classAttribute(db, *cls, attributeName, attribute);
                       });
}

BV_API BvStatus BvGetAllAttributes(uint32_t *count, uint32_t *list, const char *className) {
    return namedClassList("BvGetAllAttributes", count, list, className,
                          PropertyList::Attributes);
}

BV_API BvStatus Bv_GetAllAttributes(uint32_t *count, uint32_t *list, uint32_t classId) {
    return numberedClassList("Bv_GetAllAttributes", count, list, classId,
                             PropertyList::Attributes);
}

BV_API BvStatus BvGetAllRelationships(uint32_t *count, uint32_t *list, const char *className) {
    return namedClassList("BvGetAllRelationships", count, list, className,
                          PropertyList::Relationships);
}

BV_API BvStatus Bv_GetAllRelationships(uint32_t *count, uint32_t *list, uint32_t classId) {
    return numberedClassList("Bv_GetAllRelationships", count, list, classId,
                             PropertyList::Relationships);
}

// The names lead to relationships that inverseRelationshipsOf reports for the class, not to a list
// kept in its definition.
BV_API BvStatus BvGetAllInverseRelationships(uint32_t *count, uint32_t *list,
                                             const char *className) {
    return namedClassList("BvGetAllInverseRelationships", count, list, className,
                          PropertyList::InverseRelationships);
}

BV_API BvStatus Bv_GetAllInverseRelationships(uint32_t *count, uint32_t *list, uint32_t classId) {
    return numberedClassList("Bv_GetAllInverseRelationships", count, list, classId,
                             PropertyList::InverseRelationships);
}

// Just the index name is required. Each of the four out-places may be null and is then skipped, so
// a caller can ask for the entry count alone. The name yields an identifier and a second lookup
// yields the definition that fillIndexInfo reads.
BV_API BvStatus BvGetIndexInfo(const char *indexName, uint32_t *nbOfEntries,
                               BvIndexInfo *indexInfo, uint32_t *nbOfClasses, uint32_t *classes) {
    return readCurrent("BvGetIndexInfo", {{indexName, "indexName"}},
                       [&](const Database &db) -> Outcome {
                           ObjectId id = 0;
                           BV_TRY(db.schema.indexByName(indexName, id));
                           const IndexDef *index = nullptr;
                           BV_TRY(indexById(db, id, index));
                           return fillIndexInfo(db, *index, nbOfEntries, indexInfo, nbOfClasses,
                                            classes);
                       });
}

// No pointer is required at all: with four null places the call still tells whether the index
// exists.
BV_API BvStatus Bv_GetIndexInfo(uint32_t indexId, uint32_t *nbOfEntries, BvIndexInfo *indexInfo,
                                uint32_t *nbOfClasses, uint32_t *classes) {
    return readCurrent("Bv_GetIndexInfo", {}, [&](const Database &db) -> Outcome {
        const IndexDef *index = nullptr;
        BV_TRY(indexById(db, indexId, index));
        return fillIndexInfo(db, *index, nbOfEntries, indexInfo, nbOfClasses, classes);
    });
}

}  // extern "C"
