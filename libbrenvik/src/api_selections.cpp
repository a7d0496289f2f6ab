// C entries of the selections. The plain (Bv, Bv_) and SQL (BvSQL, BvSQL_) operations share one
// selection table and one body each; they differ only in the numbering of the status they return
// (the SQL free, lookup, count, rename and name operations return numbering 2). Each entry checks
// its pointers, then the current connection, then (where the database is read) its transaction
// state, then does one engine operation (selections.h).

#include "brenvik.h"
#include "connections.h"
#include "database.h"
#include "memory.h"
#include "selections.h"
#include "status.h"
#include "streams_ops.h"

namespace {

using bv::Connection;
using bv::Database;
using bv::ObjectId;
using bv::Outcome;
using bv::Selection;
using bv::Status;

using bv::kNumbering1;
using bv::kNumbering2;
using bv::nullPlace;

// A selection named by text (the name form) or by number (the identifier form).
struct SelectionRef {
    // Decides which of the next two fields counts. The other one holds a filler, null or 0, that
    // must not be read as a selection.
    bool named;
    const char *name;
    int32_t number;
};
SelectionRef byName(const char *name) { return {true, name, 0}; }
SelectionRef byNumber(int32_t number) { return {false, nullptr, number}; }

// Resolves either form to the selection itself. A null name is refused here and not in the
// entries, which means after the current connection has been found: without a connection, the
// caller hears about that first.
Outcome findSelection(Connection &c, const SelectionRef &ref, Selection *&out) {
    if (ref.named) {
        if (!ref.name) return nullPlace("the selection name");
        return bv::findSelectionByName(c, ref.name, out);
    }
    return bv::findSelection(c, ref.number, out);
}

// Runs body(connection, selection) on a selection of the current connection. missing names an
// out-place that the caller left null, and fails the call first.
template <class Body>
BvStatus onSelection(int numbering, const char *missing, const SelectionRef &ref, Body body) {
    // The checks run in a fixed order: out-place, current connection, selection. All of them sit
    // inside guard(), so even a null place is reported in the numbering of the entry. No view of
    // the database is taken, so operations built on this do not depend on its transaction state.
    return bv::guard(numbering, [&]() -> Outcome {
        if (missing) return nullPlace(missing);
        Connection *c = nullptr;
        BV_TRY(bv::currentConnection(c));
        Selection *s = nullptr;
        BV_TRY(findSelection(*c, ref, s));
        return body(*c, *s);
    });
}

// The class by name (byName) or by number.
BvStatus create(int numbering, int32_t *selection, const char *name, bool byName,
                const char *className, int32_t classId) {
    // Shared by the four create entries. The two out-of-database pointers are tested first, then
    // currentReadView supplies connection and database, and the class name is tested after that.
    return bv::guard(numbering, [&]() -> Outcome {
        if (!selection) return nullPlace("the selection place");
        if (!name) return nullPlace("the selection name");
        Connection *c = nullptr;
        const Database *db = nullptr;
        BV_TRY(bv::currentReadView(c, db));
        // Meant for the number form. In the name form classId is 0 and classByName replaces this
        // value before it is used.
        ObjectId cls = static_cast<ObjectId>(classId);
        if (byName && !className) return nullPlace("the class name");
        if (byName) BV_TRY(db->schema.classByName(className, cls));
        // A local handle, so that a failed creation leaves the caller's place as it was.
        int32_t handle = 0;
        BV_TRY(bv::createSelection(*c, *db, name, cls, handle));
        *selection = handle;
        return bv::success();
    });
}


// There is no out-place, so null is passed for missing. The engine is given the handle, and the
// body does not touch s after the call, which must stay so because the selection is gone by then.
BvStatus freeSelection(int numbering, const SelectionRef &ref) {
    return onSelection(numbering, nullptr, ref, [](Connection &c, Selection &s) {
        return bv::freeSelection(c, s.handle);
    });
}

// A null name is valid here and asks for the latest selection of the connection; elsewhere in this
// file a null name fails. That is why this body does its own lookup and does not go through
// findSelection.
BvStatus lookUp(int numbering, int32_t *selection, const char *name) {
    return bv::guard(numbering, [&]() -> Outcome {
        if (!selection) return nullPlace("the selection place");
        Connection *c = nullptr;
        BV_TRY(bv::currentConnection(c));
        Selection *s = nullptr;
        BV_TRY(name ? bv::findSelectionByName(*c, name, s) : bv::latestSelection(*c, s));
        *selection = s->handle;
        return bv::success();
    });
}

// Does not use onSelection because addToSelection also needs the database. The read view comes
// first, so an unusable transaction state is reported before an unknown selection.
BvStatus addObject(int numbering, const SelectionRef &ref, int32_t object) {
    return bv::guard(numbering, [&]() -> Outcome {
        Connection *c = nullptr;
        const Database *db = nullptr;
        BV_TRY(bv::currentReadView(c, db));
        Selection *s = nullptr;
        BV_TRY(findSelection(*c, ref, s));
        return bv::addToSelection(*c, *db, *s, static_cast<ObjectId>(object));
    });
}

// The null test only chooses a text here; onSelection reports it inside guard(). The body
// dereferences count, and it runs only when missing is null.
BvStatus countObjects(int numbering, uint32_t *count, const SelectionRef &ref) {
    const char *missing = count ? nullptr : "the count place";
    return onSelection(numbering, missing, ref, [count](Connection &, Selection &s) {
        *count = static_cast<uint32_t>(s.members.size());
        return bv::success();
    });
}

// Only a null new name is refused here. Any other rule about names, such as one for duplicates, is
// up to renameSelection.
BvStatus rename(int numbering, const SelectionRef &ref, const char *newName) {
    const char *missing = newName ? nullptr : "the new name";
    return onSelection(numbering, missing, ref, [newName](Connection &c, Selection &s) {
        return bv::renameSelection(c, s, newName);
    });
}

// The caller receives a name from handOutName, not a pointer into the selection, and gives it back
// through BvMFree. Later renaming or freeing of the selection is thus not its concern.
BvStatus nameOf(int numbering, int32_t selection, char **name) {
    const char *missing = name ? nullptr : "the name place";
    return onSelection(numbering, missing, byNumber(selection), [name](Connection &, Selection &s) {
        *name = bv::handOutName(s.name);
        return bv::success();
    });
}

}  // namespace

extern "C" {

// The flag and the last two arguments belong together: true goes with a class name and a filler 0,
// false with a null name and a class number.
BV_API BvStatus BvCreateSelection(int32_t *selection, const char *name, const char *className) {
    return create(kNumbering1, selection, name, true, className, 0);
}
BV_API BvStatus Bv_CreateSelection(int32_t *selection, const char *name, int32_t classId) {
    return create(kNumbering1, selection, name, false, nullptr, classId);
}
// Returns numbering 1 like the plain form, as the other SQL create entry does.
BV_API BvStatus BvSQLCreateSelection(int32_t *selection, const char *name,
                                     const char *className) {
    return create(kNumbering1, selection, name, true, className, 0);
}
BV_API BvStatus BvSQL_CreateSelection(int32_t *selection, const char *name, int32_t classId) {
    return create(kNumbering1, selection, name, false, nullptr, classId);
}

BV_API BvStatus BvFreeSelection(const char *name) {
    return freeSelection(kNumbering1, byName(name));
}
BV_API BvStatus Bv_FreeSelection(int32_t selection) {
    return freeSelection(kNumbering1, byNumber(selection));
}
// Numbering 2 is the sole difference from BvFreeSelection, so this also frees a selection made
// through a plain entry.
BV_API BvStatus BvSQLFreeSelection(const char *name) {
    return freeSelection(kNumbering2, byName(name));
}
BV_API BvStatus BvSQL_FreeSelection(int32_t selection) {
    return freeSelection(kNumbering2, byNumber(selection));
}

// Passing null for name gives the handle of the latest selection.
BV_API BvStatus BvGetSelection(int32_t *selection, const char *name) {
    return lookUp(kNumbering1, selection, name);
}
BV_API BvStatus BvSQLGetSelection(int32_t *selection, const char *name) {
    return lookUp(kNumbering2, selection, name);
}

BV_API BvStatus BvAddObjectToSelection(const char *name, int32_t object) {
    return addObject(kNumbering1, byName(name), object);
}
BV_API BvStatus Bv_AddObjectToSelection(int32_t selection, int32_t object) {
    return addObject(kNumbering1, byNumber(selection), object);
}
// Adding keeps numbering 1 in the SQL forms too, unlike the count entries that follow.
BV_API BvStatus BvSQLAddObjectToSelection(const char *name, int32_t object) {
    return addObject(kNumbering1, byName(name), object);
}
BV_API BvStatus BvSQL_AddObjectToSelection(int32_t selection, int32_t object) {
    return addObject(kNumbering1, byNumber(selection), object);
}

BV_API BvStatus BvGetSelectionNumberObjects(uint32_t *count, const char *name) {
    return countObjects(kNumbering1, count, byName(name));
}
BV_API BvStatus Bv_GetSelectionNumberObjects(uint32_t *count, int32_t selection) {
    return countObjects(kNumbering1, count, byNumber(selection));
}
BV_API BvStatus BvSQLGetSelectionNumberObjects(uint32_t *count, const char *name) {
    return countObjects(kNumbering2, count, byName(name));
}
BV_API BvStatus BvSQL_GetSelectionNumberObjects(uint32_t *count, int32_t selection) {
    return countObjects(kNumbering2, count, byNumber(selection));
}

BV_API BvStatus BvSetSelectionName(const char *name, const char *newName) {
    return rename(kNumbering1, byName(name), newName);
}
BV_API BvStatus Bv_SetSelectionName(int32_t selection, const char *newName) {
    return rename(kNumbering1, byNumber(selection), newName);
}
BV_API BvStatus BvSQLSetSelectionName(const char *name, const char *newName) {
    return rename(kNumbering2, byName(name), newName);
}
BV_API BvStatus BvSQL_SetSelectionName(int32_t selection, const char *newName) {
    return rename(kNumbering2, byNumber(selection), newName);
}

// Exists in the number form alone, since a caller who has the name needs no lookup for it.
BV_API BvStatus BvMGetSelectionName(int32_t selection, char **name) {
    return nameOf(kNumbering1, selection, name);
}
BV_API BvStatus BvSQLMGetSelectionName(int32_t selection, char **name) {
    return nameOf(kNumbering2, selection, name);
}

}  // extern "C"
