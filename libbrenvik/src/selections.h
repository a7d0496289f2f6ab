// Selections: named, ordered sets of objects of one class, kept per connection.
//
// One table serves the plain and the SQL selection operations. Handles are 1, 2, 3, ... never
// reused while the library is loaded; a selection belongs to the connection that made it, and a
// handle of another connection or of a freed selection gives BRENVIK_INVALSELECTION. Names are 1 to
// 255 bytes and unique among a connection's selections (BRENVIK_SELECTIONEXISTS); a name lookup
// that finds nothing gives BRENVIK_NOSUCHSELECTION. Every member is an instance of the selection's
// class (or of a subclass) and appears once: adding a member again changes nothing. Removing an
// object from the database through removeObject below takes it out of every selection on that
// database in the process (any connection's); an abort of the transaction puts it back in its
// place, and drops from the connection's selections the members that the transaction itself
// created.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "connections.h"
#include "database.h"
#include "status.h"

namespace bv {

struct Selection {
    int32_t handle = 0;
    int32_t connection = 0;
    std::string name;
    ObjectId cls = 0;
    std::vector<ObjectId> members;
    std::unordered_set<ObjectId> memberSet;
};

// A new empty selection on a class of the database that c reads. An empty name gets a generated
// one, "selection_<handle>"; a handle whose name one of c's selections already has is skipped.
Outcome createSelection(Connection &c, const Database &db, const std::string &name, ObjectId cls,
                        int32_t &handle);
// A new selection holding the given objects in order (the SQL SELECT's result); each must be an
// instance of cls; duplicates are dropped.
Outcome createSelectionFromIds(Connection &c, const Database &db, const std::string &name,
                               ObjectId cls, const std::vector<ObjectId> &ids, int32_t &handle);
Outcome findSelection(Connection &c, int32_t handle, Selection *&out);
Outcome findSelectionByName(Connection &c, const std::string &name, Selection *&out);
// The most recently made live selection of c (a null name in the lookup by name):
// BRENVIK_NOSUCHSELECTION when there is none.
Outcome latestSelection(Connection &c, Selection *&out);
// BRENVIK_OBJECTNOTFOUND for an object that does not exist, BRENVIK_TYPEMISMATCH for one that is
// not an instance of the selection's class.
Outcome addToSelection(Connection &c, const Database &db, Selection &s, ObjectId obj);
Outcome renameSelection(Connection &c, Selection &s, const std::string &newName);
Outcome freeSelection(Connection &c, int32_t handle);
void freeSelectionsOf(Connection &c);

// Removes an object from the database that c writes and from every selection on that database
// (with undo records for an abort).
Outcome removeObject(Connection &c, Database &db, ObjectId obj);
// Applies the undo records of an aborted transaction (transactions.cpp).
void undoSelectionChanges(Connection &c);

}  // namespace bv
