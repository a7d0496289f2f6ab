// C entries of the streams: each checks its pointers, resolves names against the database that the
// current connection reads, and opens, steps or closes one engine stream (streams.h). Every entry
// returns numbering 1 except the SQL selection openers (numbering 2).

#include "brenvik.h"
#include "connections.h"
#include "database.h"
#include "selections.h"
#include "status.h"
#include "streams.h"
#include "streams_ops.h"

namespace {

using bv::Connection;
using bv::Database;
using bv::ObjectId;
using bv::Outcome;
using bv::Status;

using bv::kNumbering1;
using bv::kNumbering2;
using bv::nullPlace;

// Runs an opener over the current connection's read view; the handle reaches the caller only
// when the stream opened.
template <class Open>
BvStatus openOverDatabase(int32_t *stream, Open open) {
    // The handle place is checked first, so a null stream is reported even when no connection is
    // current. Everything after that runs inside the guard, which is also where the caller's own
    // lambda runs.
    return bv::guard(kNumbering1, [&]() -> Outcome {
        if (!stream) return nullPlace("the stream place");
        // currentReadView needs a current connection that is connected to a database and has a
        // transaction or version access. Without these, the opener is not called.
        Connection *c = nullptr;
        const Database *db = nullptr;
        BV_TRY(bv::currentReadView(c, db));
        // The opener writes to this local, so a failed open leaves the caller's *stream as it was.
        int32_t handle = 0;
        BV_TRY(open(*c, *db, handle));
        *stream = handle;
        return bv::success();
    });
}

// Callers pass className on without a check of their own and rely on the null test here. On a null
// name, cls keeps its earlier value.
Outcome classNamed(const Database &db, const char *name, ObjectId &cls) {
    if (!name) return nullPlace("the class name");
    return db.schema.classByName(name, cls);
}

// Looks the number up in the schema and hands back the id of the definition it finds, so an
// unknown class fails here and not inside a stream opener.
Outcome classNumbered(const Database &db, int32_t classId, ObjectId &cls) {
    const bv::ClassDef *def = nullptr;
    BV_TRY(db.schema.classById(static_cast<ObjectId>(classId), def));
    cls = def->id;
    return bv::success();
}

// The selection opener of either numbering, by name (name non-null) or by number.
BvStatus openSelection(int numbering, int32_t *stream, const char *name, int32_t selection,
                       bool byName) {
    // Unlike openOverDatabase, this asks only for a current connection, not for a read view. The
    // numbering comes from the caller, so the plain and the SQL entries share one body.
    return bv::guard(numbering, [&]() -> Outcome {
        if (!stream) return nullPlace("the stream place");
        // The name is tested only in the by-name form; the by-number entries pass nullptr for it
        // on purpose.
        if (byName && !name) return nullPlace("the selection name");
        Connection *c = nullptr;
        BV_TRY(bv::currentConnection(c));
        if (byName) {
            bv::Selection *s = nullptr;
            BV_TRY(bv::findSelectionByName(*c, name, s));
            // From here on both forms are alike: the handle of the selection found replaces the
            // number passed in, which the by-name entries give as 0.
            selection = s->handle;
        }
        int32_t handle = 0;
        BV_TRY(bv::openSelectionStream(*c, selection, handle));
        *stream = handle;
        return bv::success();
    });
}

}  // namespace

extern "C" {

// The class is resolved before the attribute because the attribute name is looked up within that
// class. The number argument counts only as zero or non-zero.
BV_API BvStatus BvOpenEntryPointStream(int32_t *stream, const char *entryPoint,
                                       const char *className, const char *attributeName,
                                       uint32_t number) {
    return openOverDatabase(stream, [&](Connection &c, const Database &db, int32_t &handle) {
        if (!entryPoint) return nullPlace("the entry point");
        ObjectId cls = 0, attr = 0;
        BV_TRY(classNamed(db, className, cls));
        // The attribute name is optional. A null name leaves attr at 0, and the opener receives
        // that 0.
        if (attributeName) BV_TRY(db.schema.classAttribute(cls, attributeName, attr));
        return bv::openEntryPointStream(c, db, entryPoint, cls, attr, number != 0, handle);
    });
}

// Only the class number is looked up here; the attribute identifier goes to the opener as given.
// An attributeId of 0 gives the opener the same value as a null attributeName in the by-name form.
BV_API BvStatus Bv_OpenEntryPointStream(int32_t *stream, const char *entryPoint, int32_t classId,
                                        int32_t attributeId, uint32_t number) {
    return openOverDatabase(stream, [&](Connection &c, const Database &db, int32_t &handle) {
        if (!entryPoint) return nullPlace("the entry point");
        ObjectId cls = 0;
        BV_TRY(classNumbered(db, classId, cls));
        return bv::openEntryPointStream(c, db, entryPoint, cls, static_cast<ObjectId>(attributeId),
                                        number != 0, handle);
    });
}

// classNamed refuses a null className, so this entry needs no test of its own. Any non-zero number
// reaches the opener as true.
BV_API BvStatus BvOpenInstancesStream(int32_t *stream, const char *className, uint32_t number) {
    return openOverDatabase(stream, [&](Connection &c, const Database &db, int32_t &handle) {
        ObjectId cls = 0;
        BV_TRY(classNamed(db, className, cls));
        return bv::openInstancesStream(c, db, cls, number != 0, handle);
    });
}

// Differs from the by-name form only in how the class is found; both end in the same opener with
// the same arguments.
BV_API BvStatus Bv_OpenInstancesStream(int32_t *stream, int32_t classId, uint32_t number) {
    return openOverDatabase(stream, [&](Connection &c, const Database &db, int32_t &handle) {
        ObjectId cls = 0;
        BV_TRY(classNumbered(db, classId, cls));
        return bv::openInstancesStream(c, db, cls, number != 0, handle);
    });
}

// The relationship name is resolved for this very object, not for a class given by the caller, so
// the object has to be looked up before a stream exists.
BV_API BvStatus BvOpenSuccessorsStream(int32_t *stream, uint32_t object,
                                       const char *relationshipName) {
    return openOverDatabase(stream, [&](Connection &c, const Database &db, int32_t &handle) {
        if (!relationshipName) return nullPlace("the relationship name");
        ObjectId rel = 0;
        BV_TRY(db.objectRelationship(object, relationshipName, rel));
        return bv::openSuccessorsStream(c, db, object, rel, handle);
    });
}

// The identifier needs no name lookup and goes straight to the opener. The read view is still
// required, because openOverDatabase fetches it first.
BV_API BvStatus Bv_OpenSuccessorsStream(int32_t *stream, uint32_t object,
                                        uint32_t relationshipId) {
    return openOverDatabase(stream, [&](Connection &c, const Database &db, int32_t &handle) {
        return bv::openSuccessorsStream(c, db, object, relationshipId, handle);
    });
}

// Mirrors the successors entry, but resolves the name with incomingRelationship where that one
// uses objectRelationship. Keep each lookup paired with its own opener.
BV_API BvStatus BvOpenPredecessorsStream(int32_t *stream, uint32_t object,
                                         const char *relationshipName) {
    return openOverDatabase(stream, [&](Connection &c, const Database &db, int32_t &handle) {
        if (!relationshipName) return nullPlace("the relationship name");
        ObjectId rel = 0;
        BV_TRY(db.incomingRelationship(object, relationshipName, rel));
        return bv::openPredecessorsStream(c, db, object, rel, handle);
    });
}

// Takes the relationship identifier as given, like the successors form by identifier.
BV_API BvStatus Bv_OpenPredecessorsStream(int32_t *stream, uint32_t object,
                                          uint32_t relationshipId) {
    return openOverDatabase(stream, [&](Connection &c, const Database &db, int32_t &handle) {
        return bv::openPredecessorsStream(c, db, object, relationshipId, handle);
    });
}

// The class comes by number and is turned into the schema's own id first, so an unknown number
// opens no stream.
BV_API BvStatus BvOpenAttributesStream(int32_t *stream, int32_t classId) {
    return openOverDatabase(stream, [&](Connection &c, const Database &db, int32_t &handle) {
        ObjectId cls = 0;
        BV_TRY(classNumbered(db, classId, cls));
        return bv::openAttributesStream(c, db, cls, handle);
    });
}

BV_API BvStatus BvOpenRelationshipsStream(int32_t *stream, int32_t classId) {
    return openOverDatabase(stream, [&](Connection &c, const Database &db, int32_t &handle) {
        ObjectId cls = 0;
        BV_TRY(classNumbered(db, classId, cls));
        return bv::openRelationshipsStream(c, db, cls, handle);
    });
}

// Resolves the class exactly as BvOpenRelationshipsStream does; only the opener called at the end
// differs.
BV_API BvStatus BvOpenInverseRelationshipsStream(int32_t *stream, int32_t classId) {
    return openOverDatabase(stream, [&](Connection &c, const Database &db, int32_t &handle) {
        ObjectId cls = 0;
        BV_TRY(classNumbered(db, classId, cls));
        return bv::openInverseRelationshipsStream(c, db, cls, handle);
    });
}

// The 0 is a filler: openSelection overwrites it with the handle found under the name.
BV_API BvStatus BvOpenSelectionStream(int32_t *stream, const char *selectionName) {
    return openSelection(kNumbering1, stream, selectionName, 0, true);
}

BV_API BvStatus Bv_OpenSelectionStream(int32_t *stream, int32_t selection) {
    return openSelection(kNumbering1, stream, nullptr, selection, false);
}

// Does the same work as BvOpenSelectionStream, but passes numbering 2 to the guard. Callers must
// read the returned status by that numbering.
BV_API BvStatus BvSQLOpenSelectionStream(int32_t *stream, const char *selectionName) {
    return openSelection(kNumbering2, stream, selectionName, 0, true);
}

BV_API BvStatus BvSQL_OpenSelectionStream(int32_t *stream, int32_t selection) {
    return openSelection(kNumbering2, stream, nullptr, selection, false);
}

// The stream is stepped through the connection that is current at this call, not the one that was
// current at the opening. When nextObject fails, *object keeps its earlier value.
BV_API BvStatus BvNextObject(int32_t stream, uint32_t *object) {
    return bv::guard(kNumbering1, [&]() -> Outcome {
        if (!object) return nullPlace("the object place");
        Connection *c = nullptr;
        BV_TRY(bv::currentConnection(c));
        ObjectId next = 0;
        BV_TRY(bv::nextObject(*c, stream, next));
        *object = next;
        return bv::success();
    });
}

// Both places are required, and both are tested before the stream moves, so a null flag does not
// cost the caller a property.
BV_API BvStatus BvNextProperty(int32_t stream, uint32_t *property, uint32_t *flag) {
    return bv::guard(kNumbering1, [&]() -> Outcome {
        if (!property) return nullPlace("the property place");
        if (!flag) return nullPlace("the flag place");
        Connection *c = nullptr;
        BV_TRY(bv::currentConnection(c));
        // The pair is collected in locals and stored together after success; a failure changes
        // neither *property nor *flag.
        ObjectId next = 0;
        uint32_t nextFlag = 0;
        BV_TRY(bv::nextProperty(*c, stream, next, nextFlag));
        *property = next;
        *flag = nextFlag;
        return bv::success();
    });
}

// This entry asks for a current connection only, not for a transaction or version access.
// Disconnecting or freeing a connection closes its streams as well.
BV_API BvStatus BvCloseStream(int32_t stream) {
    return bv::guard(kNumbering1, [&]() -> Outcome {
        Connection *c = nullptr;
        BV_TRY(bv::currentConnection(c));
        return bv::closeStream(*c, stream);
    });
}

}  // extern "C"
