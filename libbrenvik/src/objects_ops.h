// What the object and schema entries share: running a body against the current connection's
// database, and the count protocol of identifier lists.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "connections.h"
#include "database.h"
#include "status.h"

namespace bv {

// The status numbering of every object, successor and schema entry.
constexpr int kObjectsNumbering = 1;

// A pointer argument that must not be null, with what it is for the BvError text.
struct Place {
    const void *place;
    const char *what;
};

// BRENVIK_NULLPOINTER "<operation>: <what> is a null pointer" for the first null place.
Outcome requirePlaces(const char *operation, std::initializer_list<Place> places);

// The entries' common order: the places are checked, then the current connection and its state,
// then body runs on what the connection reads (body(const Database &)) or writes
// (body(Connection &, Database &)). Every exception ends in guard().
template <class Body>
int32_t readCurrent(const char *operation, std::initializer_list<Place> places,
                    Body &&body) noexcept {
    return guard(kObjectsNumbering, [&]() -> Outcome {
        BV_TRY(requirePlaces(operation, places));
        Connection *c = nullptr;
        const Database *db = nullptr;
        BV_TRY(currentReadView(c, db));
        return body(*db);
    });
}

template <class Body>
int32_t writeCurrent(const char *operation, std::initializer_list<Place> places,
                     Body &&body) noexcept {
    return guard(kObjectsNumbering, [&]() -> Outcome {
        BV_TRY(requirePlaces(operation, places));
        Connection *c = nullptr;
        Database *db = nullptr;
        BV_TRY(currentWriteView(c, db));
        return body(*c, *db);
    });
}

// The count protocol: with a null list, *count receives the number of ids; otherwise at most
// *count ids are copied, *count receives their number, and BRENVIK_ARRAYTOOSMALL reports ids that
// did not fit.
Outcome deliverIds(const std::vector<ObjectId> &ids, uint32_t *count, uint32_t *list);

// A class given by name or by identifier: BRENVIK_NOSUCHCLASS.
Outcome classNamed(const Database &db, const char *name, const ClassDef *&out);
Outcome classNumbered(const Database &db, ObjectId id, const ClassDef *&out);

}  // namespace bv
