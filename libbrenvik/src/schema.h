// The schema: classes, attributes, relationships and indexes.
//
// Schema objects live in the database's one identifier space with the data objects (see
// database.h): a class, an attribute, a relationship and an index each has an ObjectId that no
// other object has. Invariants:
// - class names are unique; an index name is unique among indexes;
// - a class's own attribute and relationship names are unique within the class and its
//   superclasses and subclasses (a subclass cannot hide an inherited property);
// - a superclass exists before its subclass is made (so the class graph has no cycle);
// - an attribute's type is a storable type (values.h) and its default value has that type or is
//   null;
// - an entry-point attribute has a text type (BV_STRING, BV_TEXT or BV_CHAR);
// - a relationship's destination class exists; an inverse, when set, is a relationship whose owner
//   is this one's destination, whose destination is this one's owner, and whose own inverse is
//   this relationship;
// - an index has 1 to 4 criteria and 1 to 4 classes, and every criterion's attribute is an
//   attribute (own or inherited) of every one of its classes.
// Schema definitions only grow: nothing here removes a class or property.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "status.h"
#include "values.h"

namespace bv {

enum class Cardinality : int32_t { One = 1, Many = 2 };

// An index that covers a class, with where the class holds the index's key.
struct CoveringIndex {
    ObjectId index = 0;
    ObjectId attribute = 0;  // the index's first criterion
    uint32_t slot = 0;
};

struct ClassDef {
    ObjectId id = 0;
    std::string name;
    ObjectId superclass = 0;                  // 0 for none
    std::vector<ObjectId> ownAttributes;      // in definition order
    std::vector<ObjectId> ownRelationships;   // in definition order
    // Derived (not stored): every attribute / relationship of the class, inherited ones first
    // (from the root class down), and the slot of each in an object of this class.
    std::vector<ObjectId> attributes;
    std::vector<int32_t> attributeTypes;      // the type of each attribute, by slot
    std::vector<ObjectId> relationships;
    std::unordered_map<ObjectId, uint32_t> attributeSlot;
    std::unordered_map<ObjectId, uint32_t> relationshipSlot;
    std::vector<ObjectId> subclasses;         // direct subclasses, in id order
    // The indexes that keep entries (Schema::keepsEntries) and cover this class (one of their
    // classes is it or a superclass), in id order.
    std::vector<CoveringIndex> coveringIndexes;
};

struct AttributeDef {
    ObjectId id = 0;
    std::string name;
    ObjectId owner = 0;        // the class that defines it
    int32_t type = 0;
    Value defaultValue;        // null: the type's zero value (Value::zeroOf)
    bool entryPoint = false;
    uint32_t size = 0;         // declared size of a text attribute, 0 for none (informational)
};

struct RelationshipDef {
    ObjectId id = 0;
    std::string name;
    ObjectId owner = 0;        // the class whose objects have the successors
    ObjectId destination = 0;  // the class whose instances the successors are
    Cardinality cardinality = Cardinality::Many;
    ObjectId inverse = 0;      // 0 for none
};

struct IndexCriterionDef {
    ObjectId attribute = 0;
    int32_t type = 0;          // the attribute's type
    int32_t size = 0;          // key size in bytes, 0 for the whole value
    int32_t order = 0;         // 0 ascending, 1 descending
};

struct IndexDef {
    ObjectId id = 0;
    std::string name;
    std::vector<ObjectId> classes;             // 1 to BV_MAX_INDEX_CLASSES
    std::vector<IndexCriterionDef> criteria;   // 1 to BV_MAX_INDEX_CRITERIA
};

enum class SchemaKind { None, Class, Attribute, Relationship, Index };

class Schema {
public:
    std::map<ObjectId, ClassDef> classes;
    std::map<ObjectId, AttributeDef> attributes;
    std::map<ObjectId, RelationshipDef> relationships;
    std::map<ObjectId, IndexDef> indexes;

    SchemaKind kindOf(ObjectId id) const;

    // Lookups; null when there is none.
    const ClassDef *findClass(ObjectId id) const;
    const ClassDef *findClass(const std::string &name) const;
    const AttributeDef *findAttribute(ObjectId id) const;
    const RelationshipDef *findRelationship(ObjectId id) const;
    const IndexDef *findIndex(ObjectId id) const;
    const IndexDef *findIndex(const std::string &name) const;
    // An attribute or relationship of a class by name, own or inherited.
    const AttributeDef *findClassAttribute(ObjectId cls, const std::string &name) const;
    const RelationshipDef *findClassRelationship(ObjectId cls, const std::string &name) const;

    // Name lookups that fail with a status and text: BRENVIK_NOSUCHCLASS, BRENVIK_NOSUCHATT,
    // BRENVIK_NOSUCHREL, BRENVIK_NOSUCHINDEX, BRENVIK_NOSUCHCLASSATT, BRENVIK_NOSUCHCLASSREL.
    // A schema-wide attribute or relationship name is either "name" (which must be defined by
    // exactly one class: BRENVIK_AMBIGUOUS_IDENTIFIER otherwise) or "Class.name".
    Outcome classByName(const std::string &name, ObjectId &out) const;
    Outcome classById(ObjectId id, const ClassDef *&out) const;  // BRENVIK_NOSUCHCLASS
    Outcome attributeByName(const std::string &name, ObjectId &out) const;
    Outcome relationshipByName(const std::string &name, ObjectId &out) const;
    Outcome indexByName(const std::string &name, ObjectId &out) const;
    Outcome classAttribute(ObjectId cls, const std::string &name, ObjectId &out) const;
    Outcome classRelationship(ObjectId cls, const std::string &name, ObjectId &out) const;

    // True when `cls` is `ancestor` or one of its subclasses at any depth.
    bool isSubclassOf(ObjectId cls, ObjectId ancestor) const;
    // `cls` and all its subclasses at any depth, in id order.
    std::vector<ObjectId> classAndSubclasses(ObjectId cls) const;
    // The relationships of any class whose destination is `cls` or one of its superclasses, in
    // id order: the relationships over which an instance of `cls` can be a successor.
    std::vector<ObjectId> inverseRelationshipsOf(ObjectId cls) const;

    // Whether an index keeps entries that queries can read: its first criterion's attribute has
    // integer, real, text or time storage (whose values are totally ordered by keyOrder).
    bool keepsEntries(const IndexDef &index) const;

    // Rebuilds the derived fields of every class (after loading or a definition).
    void rebuild();
};

}  // namespace bv
