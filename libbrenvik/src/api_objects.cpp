// C entries for objects and successors: creation, removal, class and instance tests, printing,
// and successor and predecessor lists. Each checks its pointers, then the current connection and
// its state, then does one engine operation; out-values are written only when the call succeeds
// (or, for a list, as the count protocol of brenvik.h says).
#include <string>
#include <vector>

#include "brenvik.h"
#include "objects_ops.h"
#include "selections.h"

using namespace bv;

namespace {

// Creates number objects of one class but hands back a single identifier, the first, so object
// needs room for one value and not for number of them. The count goes to createObjects unexamined,
// zero included. The local first keeps the caller's place untouched when the creation fails.
Outcome createNumbered(Database &db, uint32_t number, ObjectId cls, uint32_t *object) {
    ObjectId first = 0;
    BV_TRY(db.createObjects(cls, number, first));
    *object = first;
    return success();
}

// Shared end of both single-object entries, reached once the class is known as a number. The
// identifier lands in a local first and is copied out after BV_TRY has let a success through.
Outcome createOne(Database &db, ObjectId cls, uint32_t *object) {
    ObjectId id = 0;
    BV_TRY(db.createObject(cls, id));
    *object = id;
    return success();
}

// The answer is exactly 1 or 0. An object or class that isInstanceOf rejects is a failed call and
// not the answer 0, and isInstance then keeps its old value.
Outcome instanceTest(const Database &db, ObjectId object, ObjectId cls, uint32_t *isInstance) {
    bool is = false;
    BV_TRY(db.isInstanceOf(object, cls, is));
    *isInstance = is ? 1u : 0u;
    return success();
}

// One range test stands for all three positions, so it relies on BV_AFTER lying between BV_FIRST
// and BV_APPEND with no other value among them. A new position outside that range would be refused
// here until the test is widened.
Outcome checkWhere(int32_t where) {
    if (where >= BV_FIRST && where <= BV_APPEND) return success();
    return failure(Status::INVALWHERE, "BvAddSuccessor: position " + std::to_string(where) +
                                           " is none of BV_FIRST, BV_AFTER, BV_APPEND");
}

// successors() hands back a pointer to a list that this function does not own, so the list is
// delivered at once and the pointer is not kept. It may be dereferenced because BV_TRY has already
// left on failure.
Outcome successorList(const Database &db, ObjectId object, ObjectId rel, uint32_t *count,
                      uint32_t *list) {
    const std::vector<ObjectId> *ids = nullptr;
    BV_TRY(db.successors(object, rel, ids));
    return deliverIds(*ids, count, list);
}

// Unlike successors(), predecessors() fills a vector owned by this function. Both end in
// deliverIds, so the two kinds of list follow the same count protocol.
Outcome predecessorList(const Database &db, ObjectId object, ObjectId rel, uint32_t *count,
                        uint32_t *list) {
    std::vector<ObjectId> ids;
    BV_TRY(db.predecessors(object, rel, ids));
    return deliverIds(ids, count, list);
}

}  // namespace

extern "C" {

// The braced list pairs each pointer with the name of its parameter for writeCurrent to check
// before the body runs. The class name is resolved inside the body because the schema belongs to
// the database that writeCurrent supplies. An unknown name ends the call before anything is
// created.
BV_API BvStatus BvCreateObject(uint32_t *object, const char *className) {
    return writeCurrent("BvCreateObject", {{object, "object"}, {className, "className"}},
                        [&](Connection &, Database &db) -> Outcome {
                            ObjectId cls = 0;
                            BV_TRY(db.schema.classByName(className, cls));
                            return createOne(db, cls, object);
                        });
}

// The class number is passed on without a lookup here, so a number that names no class is for
// createObject to judge.
BV_API BvStatus Bv_CreateObject(uint32_t *object, uint32_t classId) {
    return writeCurrent("Bv_CreateObject", {{object, "object"}},
                        [&](Connection &, Database &db) { return createOne(db, classId, object); });
}

BV_API BvStatus BvCreateNumObjects(uint32_t number, uint32_t *object, const char *className) {
    return writeCurrent("BvCreateNumObjects", {{object, "object"}, {className, "className"}},
                        [&](Connection &, Database &db) -> Outcome {
                            ObjectId cls = 0;
                            BV_TRY(db.schema.classByName(className, cls));
                            return createNumbered(db, number, cls, object);
                        });
}

BV_API BvStatus Bv_CreateNumObjects(uint32_t number, uint32_t *object, uint32_t classId) {
    return writeCurrent("Bv_CreateNumObjects", {{object, "object"}},
                        [&](Connection &, Database &db) {
                            return createNumbered(db, number, classId, object);
                        });
}

// Takes no pointer, hence the empty check list. Of the writing entries here this is the one whose
// body uses the connection: removeObject needs it as well as the database.
BV_API BvStatus BvRemoveObject(uint32_t object) {
    return writeCurrent("BvRemoveObject", {}, [&](Connection &c, Database &db) {
        return removeObject(c, db, object);
    });
}

BV_API BvStatus BvGetObjectClass(uint32_t *classId, uint32_t object) {
    return readCurrent("BvGetObjectClass", {{classId, "classId"}},
                       [&](const Database &db) -> Outcome {
                           ObjectId cls = 0;
                           BV_TRY(db.classOf(object, cls));
                           *classId = cls;
                           return success();
                       });
}

// An unknown class name fails the call in classByName, so a caller can tell it from an object that
// is merely not an instance, which gives success and 0.
BV_API BvStatus BvIsInstanceOf(uint32_t *isInstance, uint32_t object, const char *className) {
    return readCurrent("BvIsInstanceOf", {{isInstance, "isInstance"}, {className, "className"}},
                       [&](const Database &db) -> Outcome {
                           ObjectId cls = 0;
                           BV_TRY(db.schema.classByName(className, cls));
                           return instanceTest(db, object, cls, isInstance);
                       });
}

BV_API BvStatus Bv_IsInstanceOf(uint32_t *isInstance, uint32_t object, uint32_t classId) {
    return readCurrent("Bv_IsInstanceOf", {{isInstance, "isInstance"}},
                       [&](const Database &db) {
                           return instanceTest(db, object, classId, isInstance);
                       });
}

// The stream belongs to the caller: it is checked for null and written to, but not closed here.
BV_API BvStatus BvPrint(uint32_t object, FILE *stream) {
    return readCurrent("BvPrint", {{stream, "stream"}},
                       [&](const Database &db) { return db.print(object, stream); });
}

// The position is tested before the relationship name is looked up, so a call with both wrong
// reports INVALWHERE. The name is resolved together with the object, not in the schema alone, and
// the result feeds the same addSuccessor call as the identifier form. The reference is passed on
// whatever the position is.
BV_API BvStatus BvAddSuccessor(uint32_t object, const char *relationshipName, uint32_t successor,
                               int32_t where, uint32_t reference) {
    return writeCurrent("BvAddSuccessor", {{relationshipName, "relationshipName"}},
                        [&](Connection &, Database &db) -> Outcome {
                            BV_TRY(checkWhere(where));
                            ObjectId rel = 0;
                            BV_TRY(db.objectRelationship(object, relationshipName, rel));
                            return db.addSuccessor(object, rel, successor, where, reference);
                        });
}

BV_API BvStatus Bv_AddSuccessor(uint32_t object, uint32_t relationshipId, uint32_t successor,
                                int32_t where, uint32_t reference) {
    return writeCurrent("Bv_AddSuccessor", {}, [&](Connection &, Database &db) -> Outcome {
        BV_TRY(checkWhere(where));
        return db.addSuccessor(object, relationshipId, successor, where, reference);
    });
}

// A null list is not refused here: only count and the name stand in the check list, and list goes
// to deliverIds as it is, which applies the count protocol.
BV_API BvStatus BvGetSuccessors(uint32_t *count, uint32_t *list, uint32_t object,
                                const char *relationshipName) {
    return readCurrent("BvGetSuccessors", {{count, "count"}, {relationshipName, "relationshipName"}},
                       [&](const Database &db) -> Outcome {
                           ObjectId rel = 0;
                           BV_TRY(db.objectRelationship(object, relationshipName, rel));
                           return successorList(db, object, rel, count, list);
                       });
}

BV_API BvStatus Bv_GetSuccessors(uint32_t *count, uint32_t *list, uint32_t object,
                                 uint32_t relationshipId) {
    return readCurrent("Bv_GetSuccessors", {{count, "count"}}, [&](const Database &db) {
        return successorList(db, object, relationshipId, count, list);
    });
}

// Here object is the target of the relationship, so the name is resolved by incomingRelationship
// and not by objectRelationship as for successors. Swapping the two would look the name up from
// the wrong end.
BV_API BvStatus BvGetPredecessors(uint32_t *count, uint32_t *list, uint32_t object,
                                  const char *relationshipName) {
    return readCurrent("BvGetPredecessors",
                       {{count, "count"}, {relationshipName, "relationshipName"}},
                       [&](const Database &db) -> Outcome {
                           ObjectId rel = 0;
                           BV_TRY(db.incomingRelationship(object, relationshipName, rel));
                           return predecessorList(db, object, rel, count, list);
                       });
}

BV_API BvStatus Bv_GetPredecessors(uint32_t *count, uint32_t *list, uint32_t object,
                                   uint32_t relationshipId) {
    return readCurrent("Bv_GetPredecessors", {{count, "count"}}, [&](const Database &db) {
        return predecessorList(db, object, relationshipId, count, list);
    });
}

}  // extern "C"
