// One state of a database: the schema, the objects and their one identifier space.
//
// A Database is a plain value: copying it gives an independent copy, in O(1) for the objects
// (object_store.h) and O(schema) for the schema. A read-write transaction works on a copy of the
// last committed state, so abort is dropping the copy. Invariants:
// - every identifier (class, attribute, relationship, index, data object) is in 1 .. 2^31 - 1 and
//   below nextId; identifiers are handed out in increasing order and never reused, also after a
//   removal (nextId is stored with the database);
// - the store's index entries are those of every index whose first criterion has a scalar type
//   (indexes.cpp), so that a query can read an index instead of every instance;
// - the invariants of schema.h, objects.h and object_store.h.
// Every operation checks its arguments and either succeeds completely or fails with a status and
// a text and changes nothing. The reads that need only an object's class or a few of its values
// (the value reads into storage of the caller's, class tests, queries' conditions, orders and
// rows, index keys, entry points) do not decode an object that the table holds undecoded past
// its budget (table_file.h): what they hand out lives in the caller's storage, so they add no
// lifetime rule to those of the objects.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "object_store.h"
#include "objects.h"
#include "schema.h"
#include "status.h"
#include "values.h"

namespace bv {

constexpr ObjectId kMaxObjectId = 0x7fffffffu;

enum class IdKind { None, Class, Attribute, Relationship, Index, Object };

// A comparison of an index key with a constant: key = c, key < c, key <= c, key > c, key >= c.
enum class KeyComparison { Eq, Lt, Le, Gt, Ge };

// The numbers, texts or times between two bounds, each left open (null) or given with whether it
// is included; a NaN key lies in no range. The bounds are scalar values comparable with the keys
// (Value::compare), never NaN (SQL has no such literal); the caller keeps them.
struct KeyRange {
    const Value *low = nullptr;
    bool lowInclusive = true;
    const Value *high = nullptr;
    bool highInclusive = true;

    // Narrows the range to the keys for which `key op c` holds as well.
    void narrow(KeyComparison op, const Value &c);
    // Whether a key lies before the range in key order (keyOrder, object_store.h), or after it.
    // A NaN, first in key order, lies before every range: it meets no comparison by = < <= > >=.
    bool belowLow(const Value &key) const;
    bool aboveHigh(const Value &key) const;
};

class Database {
public:
    ObjectId nextId = 1;
    Schema schema;
    ObjectStore store;
    bool schemaChanged = false;  // since beginChanges: the commit then writes the schema

    // Starts a transaction's working state (object_store.h, beginChanges).
    void beginChanges(uint64_t stamp);

    IdKind kindOf(ObjectId id) const;
    // Hands out the next identifier; BRENVIK_EXCEEDSLIMIT when the space is used up.
    Outcome allocateId(ObjectId &out);

    // ---- schema definition (schema.cpp)
    // A new class; superclass 0 for none. BRENVIK_CLASSEXISTS for a used name, BRENVIK_NOSUCHCLASS
    // for an unknown superclass, BRENVIK_INVALNAMESIZE for an empty or over-long (> 255) name.
    Outcome createClass(const std::string &name, ObjectId superclass, ObjectId &out);
    // A new attribute of a class that has no instances yet (in it or its subclasses:
    // BRENVIK_CLASSWITHINSTANCES). BRENVIK_INVALATTTYPE for a type that holds no data,
    // BRENVIK_MULTIPLYDEFINEDPROP for a name the class (or a superclass or subclass) already
    // uses, BRENVIK_INCOMPTYPE for a default of another type (it is converted when it can be),
    // BRENVIK_INVALATTTYPE for an entry point that is not text.
    Outcome addAttribute(ObjectId cls, const std::string &name, int32_t type,
                         const Value &defaultValue, bool entryPoint, ObjectId &out);
    // A new relationship of a class without instances, to a destination class
    // (BRENVIK_INVALDESTINATION when it does not exist).
    Outcome addRelationship(ObjectId cls, const std::string &name, ObjectId destination,
                            Cardinality cardinality, ObjectId &out);
    // Makes rel and inverse each other's inverse (rel itself for a symmetric relationship):
    // inverse's owner must be rel's destination and inverse's destination rel's owner
    // (BRENVIK_INVALIREL otherwise, also when either already has another inverse). Existing links
    // are not changed, so both relationships must have no successors yet (BRENVIK_INVALIREL).
    Outcome setInverse(ObjectId rel, ObjectId inverse);
    // A new index. BRENVIK_INDEXEXISTS for a used name, BRENVIK_INVALCRITERIANB for 0 or more
    // than four criteria, BRENVIK_INVALCRITERIACLASS for 0 or more than four classes or a
    // criterion attribute that some class lacks, BRENVIK_INVALCRITERIAORDER for an order other
    // than 0 or 1, BRENVIK_INVALCRITERIASIZE for a negative size. A criterion's type is set from
    // its attribute.
    Outcome createIndex(const std::string &name, const std::vector<ObjectId> &classes,
                        const std::vector<IndexCriterionDef> &criteria, ObjectId &out);
    // The number of entries of an index: the instances of its classes (with their subclasses).
    uint32_t indexEntryCount(const IndexDef &index) const;

    // ---- index entries (indexes.cpp)
    // The objects whose key in the index (the value of its first criterion's attribute) lies in
    // the range, in no order.
    Outcome indexCandidates(const IndexDef &index, const KeyRange &r, std::vector<ObjectId> &out) const;
    // An upper bound of indexCandidates' count, found in O(log n).
    Outcome indexCandidateBound(const IndexDef &index, const KeyRange &r, size_t &out) const;
    // Every object the index covers, in key order (for writing a table).
    Outcome indexOrder(const IndexDef &index, std::vector<ObjectId> &out) const;
    // A commit read back: an object's whole new form, or its removal, with its index entries.
    // BRENVIK_DBNOTINIT when the object's former form, which they read, is damaged.
    Outcome replayObject(Shared<Object> o);
    Outcome replayRemoval(ObjectId id);
    // A named version older than the table, built over the table: the form an object had then
    // (null: it did not exist), where the table holds it as an object of class tableClass (0:
    // the table holds none). BRENVIK_DBNOTINIT when the table's form, which it reads, is damaged.
    Outcome restoreObject(ObjectId id, ObjectId tableClass, Shared<Object> form);
    // After the schema was replaced by one read back: gives the indexes not among `known` their
    // entries. BRENVIK_DBNOTINIT when an object they cover is damaged.
    Outcome fillNewIndexes(const std::vector<ObjectId> &known);

    // ---- objects (objects.cpp)
    const Object *findObject(ObjectId id) const { return store.find(id); }
    // The data object `id`: BRENVIK_METASCHEMAOBJECT for a schema object, BRENVIK_OBJECTNOTFOUND
    // for an identifier that names nothing (also 0 and removed objects), BRENVIK_DBNOTINIT when
    // its record in the file is damaged.
    Outcome object(ObjectId id, const Object *&out) const;
    // The same, made changeable in this (working) state.
    Outcome changeObject(ObjectId id, Object *&out);

    // A new object of a class, every value null (reads give the attribute's default).
    // BRENVIK_NOSUCHCLASS for an identifier that is not a class.
    Outcome createObject(ObjectId cls, ObjectId &out);
    // `count` new objects (1 to 1000000, BRENVIK_INVALNB otherwise) with consecutive
    // identifiers; `first` is the first of them.
    Outcome createObjects(ObjectId cls, uint32_t count, ObjectId &first);
    // Removes a data object: it leaves every successor list it is in (and its own successors
    // lose it as predecessor). Selections are the connection's business (selections.h).
    Outcome removeObject(ObjectId id);

    Outcome classOf(ObjectId id, ObjectId &cls) const;
    // Whether object `id` is an instance of `cls` or of one of its subclasses.
    // BRENVIK_NOSUCHCLASS when cls is not a class.
    Outcome isInstanceOf(ObjectId id, ObjectId cls, bool &out) const;
    // The relationship `name` over which object `id` can be a successor: the one of that name
    // among the relationships that lead to its class (destination it or a superclass) when
    // exactly one does; else the schema-wide name ("name" or "Class.name").
    Outcome incomingRelationship(ObjectId id, const std::string &name, ObjectId &rel) const;

    // ---- values (objects.cpp)
    // The attribute `name` of the object's class (own or inherited): BRENVIK_NOSUCHCLASSATT.
    Outcome objectAttribute(ObjectId id, const std::string &name, ObjectId &attr) const;
    // The value of an attribute of an object; the attribute's default value (or the type's zero)
    // when none was set, with *isDefault true. The reference stays valid until the next change of
    // this object or of the database's shape, and the next trim point (table_file.h). BRENVIK_NOSUCHATT when attr is not an attribute,
    // BRENVIK_NOSUCHCLASSATT when the object's class does not have it.
    Outcome getValue(ObjectId id, ObjectId attr, const Value *&out, bool *isDefault) const;
    // The same without decoding an object that the table holds undecoded (TableFile::
    // objectForValues): its value is read from its record into scratch, the caller's. out then
    // points to scratch, or to the attribute's default, and else into the object as above; so
    // it stays valid while scratch does and as long as the pointer of the form above.
    Outcome getValue(ObjectId id, ObjectId attr, Value &scratch, const Value *&out, bool *isDefault) const;
    // Sets a value, converted to the attribute's type by convertValue (values.h); the null value
    // clears it back to the default. A failed conversion changes nothing. A value of the
    // attribute's own type is moved in as it is, so a list passed as an rvalue is not copied.
    Outcome setValue(ObjectId id, ObjectId attr, Value value);
    // Writes the elements of a list value into the attribute's list in place, as Value::splice
    // does (the attribute's default list when the object holds none). A failure changes nothing.
    Outcome spliceValue(ObjectId id, ObjectId attr, size_t first, const Value &elements,
                        bool insert);

    // ---- successors (objects.cpp)
    Outcome objectRelationship(ObjectId id, const std::string &name, ObjectId &rel) const;
    // Adds succ to obj's successors over rel at a position: First, After `reference` (which must
    // be a successor: BRENVIK_NOSUCHSUCC), or Append; any other position BRENVIK_INVALARG.
    // BRENVIK_ALREADYSUCC when succ already is one, BRENVIK_INVALDESTINATION when succ is not an
    // instance of the destination class, BRENVIK_INVALSUCCSNB when a cardinality One would be
    // exceeded (on either side of an inverse). With an inverse, obj is appended to succ's
    // successors over it.
    Outcome addSuccessor(ObjectId obj, ObjectId rel, ObjectId succ, int32_t position,
                         ObjectId reference);
    // Removes succ from obj's successors over rel (and the inverse link). BRENVIK_NOSUCHSUCC.
    Outcome removeSuccessor(ObjectId obj, ObjectId rel, ObjectId succ);
    // obj's successors over rel, in order. The pointer stays valid until the next change and the
    // next trim point.
    Outcome successors(ObjectId obj, ObjectId rel, const std::vector<ObjectId> *&out) const;
    // The objects that have obj as successor over rel, ascending.
    Outcome predecessors(ObjectId obj, ObjectId rel, std::vector<ObjectId> &out) const;

    // ---- scans (objects.cpp)
    // The instances of a class, with or without its subclasses, ascending.
    Outcome instances(ObjectId cls, bool withSubclasses, std::vector<ObjectId> &out) const;
    // The instances of cls (with subclasses when asked) whose entry-point attribute `attr` holds
    // exactly `key`; attr 0 means any entry-point attribute of the class. BRENVIK_NOSUCHATT when
    // attr is no entry-point attribute of the class.
    Outcome entryPointMatches(const std::string &key, ObjectId cls, ObjectId attr,
                              bool withSubclasses, std::vector<ObjectId> &out) const;

    // Writes a description of an object (class, every attribute with its value, every
    // relationship with its successors) to an open stream. BRENVIK_NULLPOINTER for a null file,
    // BRENVIK_SYSTEMERROR when writing fails.
    Outcome print(ObjectId id, FILE *file) const;

    // Rebuilds derived data (class layouts, predecessors, index entries) after loading a state
    // of the whole-file format, which keeps no predecessors.
    void rebuildDerived();

private:
    // The store's entry of an object for a covering index (object_store.h): added when the table
    // has no entry of that key for it, removed when there is one.
    void addIndexEntry(const CoveringIndex &k, const Object &o);
    void removeIndexEntry(const CoveringIndex &k, const Object &o);
    void indexObject(const Object &o);
    void unindexObject(const Object &o);
    // The identifier of the table's entry at a position of an index's key order, and whether the
    // entry stands: its object is not removed and has that key still.
    Outcome tableEntry(ObjectId index, size_t position, ObjectId &id, bool &stands) const;
    Outcome fillIndex(const IndexDef &index);
};

// The value an object reads for the attribute in a slot of its class: its own, else the
// attribute's default, else the type's zero value.
const Value &effectiveValue(const Object &o, uint32_t slot, const AttributeDef &a);
// The same for the value `own` that an object holds for the attribute (null: none).
const Value &effectiveValue(const Value &own, const AttributeDef &a);

}  // namespace bv
