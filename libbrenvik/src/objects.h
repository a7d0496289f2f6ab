// Data objects: instances of classes with attribute values and successors.
//
// An object belongs to exactly one class for its whole life. Its values and successor lists are
// held by slot (the class's attributeSlot / relationshipSlot, schema.h), so a read or write by
// attribute is one hash lookup and one index. Invariants (kept by the Database operations):
// - values[slot] is null (the attribute's default applies) or has the attribute's type;
// - every successor in successors[slot] exists and is an instance of the relationship's
//   destination class, appears at most once in that list, and a relationship of cardinality One
//   has at most one successor;
// - predecessors is the exact reverse of every successor list in the database: (r, p) is in
//   o.predecessors exactly when o is in p's successor list of r (stored with the object, so that
//   reading one object needs no other);
// - for a relationship r with inverse r', b is a successor of a over r exactly when a is a
//   successor of b over r'.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "shared.h"
#include "values.h"

namespace bv {

struct Object : Counted {
    ObjectId id = 0;
    ObjectId cls = 0;
    std::vector<Value> values;                      // by attribute slot
    std::vector<std::vector<ObjectId>> successors;  // by relationship slot, in order
    std::vector<std::pair<ObjectId, ObjectId>> predecessors;  // (relationship, predecessor)
    uint64_t stamp = 0;  // the transaction that last changed it (object_store.h)
};

// Positions of a new successor (the WhereCode of BvAddSuccessor).
enum class SuccessorPosition : int32_t { First = 1, After = 2, Append = 3 };

}  // namespace bv
