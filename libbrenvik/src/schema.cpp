// Schema lookups and definitions. Definitions check everything first and change the schema only
// when every check passed.
#include "schema.h"

#include <algorithm>
#include <functional>

#include "database.h"

namespace bv {
namespace {

Outcome checkDefinitionName(const std::string &name, const char *what) {
    if (name.empty() || name.size() > 255)
        return failure(Status::INVALNAMESIZE, std::string("a ") + what + " name has 1 to 255 characters");
    return success();
}

// Gives a pointer to the map's own entry, const when the map is const, or null when the id is
// absent. Entries of a std::map do not move, so the pointer stays valid while other definitions
// are added.
template <class Map>
auto *findIn(Map &map, ObjectId id) {
    auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
}

// Splits "Class.name" into its parts; false when there is no dot.
bool splitQualified(const std::string &text, std::string &cls, std::string &name) {
    // The first dot separates the parts, which is why createClass refuses a class name with a dot.
    // "A.b.c" gives class "A" and name "b.c".
    size_t dot = text.find('.');
    if (dot == std::string::npos) return false;
    cls = text.substr(0, dot);
    name = text.substr(dot + 1);
    return true;
}

// Whether some class defines a property of that name: what tells a name the class lacks
// (BRENVIK_NOSUCHCLASSATT, BRENVIK_NOSUCHCLASSREL) from one that names nothing at all.
template <class Map>
bool definedAnywhere(const Map &map, const std::string &name) {
    return std::any_of(map.begin(), map.end(), [&](const auto &entry) { return entry.second.name == name; });
}

}  // namespace

// All schema objects share one identifier space, so at most one of the maps holds the id and the
// order of these tests does not affect the answer.
SchemaKind Schema::kindOf(ObjectId id) const {
    if (classes.count(id)) return SchemaKind::Class;
    if (attributes.count(id)) return SchemaKind::Attribute;
    if (relationships.count(id)) return SchemaKind::Relationship;
    if (indexes.count(id)) return SchemaKind::Index;
    return SchemaKind::None;
}

const ClassDef *Schema::findClass(ObjectId id) const { return findIn(classes, id); }
const AttributeDef *Schema::findAttribute(ObjectId id) const { return findIn(attributes, id); }
const RelationshipDef *Schema::findRelationship(ObjectId id) const { return findIn(relationships, id); }
const IndexDef *Schema::findIndex(ObjectId id) const { return findIn(indexes, id); }

// A linear scan, since the map is keyed by identifier. Class names are unique, so the first match
// is the only one.
const ClassDef *Schema::findClass(const std::string &name) const {
    for (const auto &entry : classes)
        if (entry.second.name == name) return &entry.second;
    return nullptr;
}

const IndexDef *Schema::findIndex(const std::string &name) const {
    for (const auto &entry : indexes)
        if (entry.second.name == name) return &entry.second;
    return nullptr;
}

// Searches the derived list, which holds inherited attributes too, so the answer is right only
// after rebuild() has run on the latest definitions. An unknown class gives null, just as a
// missing name does.
const AttributeDef *Schema::findClassAttribute(ObjectId cls, const std::string &name) const {
    const ClassDef *c = findClass(cls);
    if (!c) return nullptr;
    for (ObjectId a : c->attributes) {
        const AttributeDef *def = findAttribute(a);
        if (def && def->name == name) return def;
    }
    return nullptr;
}

const RelationshipDef *Schema::findClassRelationship(ObjectId cls, const std::string &name) const {
    const ClassDef *c = findClass(cls);
    if (!c) return nullptr;
    for (ObjectId r : c->relationships) {
        const RelationshipDef *def = findRelationship(r);
        if (def && def->name == name) return def;
    }
    return nullptr;
}

Outcome Schema::classByName(const std::string &name, ObjectId &out) const {
    const ClassDef *c = findClass(name);
    if (!c) return failure(Status::NOSUCHCLASS, "no class named " + name);
    out = c->id;
    return success();
}

// On failure out is left null, unlike the lookups by name, which leave out unchanged when they
// fail.
Outcome Schema::classById(ObjectId id, const ClassDef *&out) const {
    out = findClass(id);
    if (!out) return failure(Status::NOSUCHCLASS, "no class with identifier " + std::to_string(id));
    return success();
}

// A name with a dot is read as Class.name and searched in that class, inherited attributes
// included. A plain name is searched among all definitions and must match exactly one.
Outcome Schema::attributeByName(const std::string &name, ObjectId &out) const {
    std::string cls, own;
    if (splitQualified(name, cls, own)) {
        const ClassDef *c = findClass(cls);
        if (!c) return failure(Status::NOSUCHCLASS, "no class named " + cls);
        return classAttribute(c->id, own, out);
    }
    ObjectId found = 0;
    // The map holds each attribute once, under the class that defines it, so inheriting a property
    // does not make its name ambiguous. Two unrelated classes that each define the name do. The
    // scan must go on after a match to notice the second one.
    for (const auto &entry : attributes) {
        if (entry.second.name != name) continue;
        if (found) return failure(Status::AMBIGUOUS_IDENTIFIER,
                                  "more than one class has an attribute named " + name +
                                      "; name it as Class." + name);
        found = entry.first;
    }
    if (!found) return failure(Status::NOSUCHATT, "no attribute named " + name);
    out = found;
    return success();
}

// Takes the same two paths as attributeByName: a qualified name ends in classRelationship, which
// also finds inherited relationships, and a plain one must have a single definition.
Outcome Schema::relationshipByName(const std::string &name, ObjectId &out) const {
    std::string cls, own;
    if (splitQualified(name, cls, own)) {
        const ClassDef *c = findClass(cls);
        if (!c) return failure(Status::NOSUCHCLASS, "no class named " + cls);
        return classRelationship(c->id, own, out);
    }
    ObjectId found = 0;
    for (const auto &entry : relationships) {
        if (entry.second.name != name) continue;
        if (found) return failure(Status::AMBIGUOUS_IDENTIFIER,
                                  "more than one class has a relationship named " + name +
                                      "; name it as Class." + name);
        found = entry.first;
    }
    if (!found) return failure(Status::NOSUCHREL, "no relationship named " + name);
    out = found;
    return success();
}

Outcome Schema::indexByName(const std::string &name, ObjectId &out) const {
    const IndexDef *i = findIndex(name);
    if (!i) return failure(Status::NOSUCHINDEX, "no index named " + name);
    out = i->id;
    return success();
}

Outcome Schema::classAttribute(ObjectId cls, const std::string &name, ObjectId &out) const {
    const ClassDef *c = nullptr;
    BV_TRY(classById(cls, c));
    const AttributeDef *a = findClassAttribute(cls, name);
    if (!a) return failure(definedAnywhere(attributes, name) ? Status::NOSUCHCLASSATT : Status::NOSUCHATT,
                           "class " + c->name + " has no attribute " + name);
    out = a->id;
    return success();
}

Outcome Schema::classRelationship(ObjectId cls, const std::string &name, ObjectId &out) const {
    const ClassDef *c = nullptr;
    BV_TRY(classById(cls, c));
    const RelationshipDef *r = findClassRelationship(cls, name);
    if (!r) return failure(definedAnywhere(relationships, name) ? Status::NOSUCHCLASSREL : Status::NOSUCHREL,
                           "class " + c->name + " has no relationship " + name);
    out = r->id;
    return success();
}

// Climbs from cls towards the root, testing cls itself first. With C below B below A, (C, A) and
// (C, C) are true and (A, C) is false. An unknown cls gives false.
bool Schema::isSubclassOf(ObjectId cls, ObjectId ancestor) const {
    for (const ClassDef *c = findClass(cls); c; c = c->superclass ? findClass(c->superclass) : nullptr)
        if (c->id == ancestor) return true;
    return false;
}

// Walks down the derived subclasses lists, so it needs an up-to-date rebuild(). A class has one
// superclass and is therefore reached once, and an unknown cls gives an empty list.
std::vector<ObjectId> Schema::classAndSubclasses(ObjectId cls) const {
    std::vector<ObjectId> out;
    std::function<void(ObjectId)> walk = [&](ObjectId id) {
        const ClassDef *c = findClass(id);
        if (!c) return;
        out.push_back(id);
        for (ObjectId s : c->subclasses) walk(s);
    };
    walk(cls);
    std::sort(out.begin(), out.end());
    return out;
}

// Selects by destination and does not look at the inverse field, so relationships without an
// inverse are listed too. The map's key order gives the result its id order.
std::vector<ObjectId> Schema::inverseRelationshipsOf(ObjectId cls) const {
    std::vector<ObjectId> out;
    for (const auto &entry : relationships)
        if (isSubclassOf(cls, entry.second.destination)) out.push_back(entry.first);
    return out;
}

void Schema::rebuild() {
    for (auto &entry : classes) {
        ClassDef &c = entry.second;
        c.subclasses.clear();
    }
    for (auto &entry : classes) {
        ClassDef &c = entry.second;
        if (ClassDef *sup = findIn(classes, c.superclass)) sup->subclasses.push_back(c.id);
        // Chain from the root down, so inherited properties come first.
        std::vector<const ClassDef *> chain;
        for (const ClassDef *k = &c; k; k = k->superclass ? findClass(k->superclass) : nullptr) {
            chain.push_back(k);
            if (chain.size() > classes.size()) break;  // a cycle cannot be made; stay bounded
        }
        c.attributes.clear();
        c.relationships.clear();
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            c.attributes.insert(c.attributes.end(), (*it)->ownAttributes.begin(), (*it)->ownAttributes.end());
            c.relationships.insert(c.relationships.end(), (*it)->ownRelationships.begin(),
                                   (*it)->ownRelationships.end());
        }
        c.attributeSlot.clear();
        c.relationshipSlot.clear();
        for (uint32_t i = 0; i < c.attributes.size(); ++i) c.attributeSlot[c.attributes[i]] = i;
        c.attributeTypes.clear();
        for (ObjectId a : c.attributes) {
            const AttributeDef *def = findAttribute(a);
            c.attributeTypes.push_back(def ? def->type : BV_NULL);
        }
        for (uint32_t i = 0; i < c.relationships.size(); ++i) c.relationshipSlot[c.relationships[i]] = i;
    }
    for (auto &entry : classes) std::sort(entry.second.subclasses.begin(), entry.second.subclasses.end());
    for (auto &entry : classes) {
        ClassDef &c = entry.second;
        c.coveringIndexes.clear();
        for (const auto &ie : indexes) {
            const IndexDef &index = ie.second;
            if (!keepsEntries(index)) continue;
            const ObjectId attr = index.criteria.front().attribute;
            auto slot = c.attributeSlot.find(attr);
            if (slot == c.attributeSlot.end()) continue;
            for (ObjectId covered : index.classes) {
                if (isSubclassOf(c.id, covered)) {
                    c.coveringIndexes.push_back(CoveringIndex{index.id, attr, slot->second});
                    break;
                }
            }
        }
    }
}

bool Schema::keepsEntries(const IndexDef &index) const {
    if (index.criteria.empty()) return false;
    const AttributeDef *a = findAttribute(index.criteria.front().attribute);
    if (!a) return false;
    switch (storageOf(a->type)) {
    case Storage::Integer: case Storage::Real: case Storage::Text: case Storage::Time: return true;
    default: return false;
    }
}

// ---- definitions on the database

namespace {

// Whether a property name is free in cls, its superclasses and its subclasses.
bool propertyNameFree(const Schema &s, ObjectId cls, const std::string &name) {
    // Subclasses count as well as superclasses, because they would inherit the new property and
    // could already have one of that name. Since all these classes are visited, looking at their
    // own properties is enough. cls itself comes up twice, which does no harm.
    std::vector<ObjectId> related = s.classAndSubclasses(cls);
    for (const ClassDef *c = s.findClass(cls); c; c = c->superclass ? s.findClass(c->superclass) : nullptr)
        related.push_back(c->id);
    for (ObjectId id : related) {
        const ClassDef *c = s.findClass(id);
        for (ObjectId a : c->ownAttributes)
            if (s.findAttribute(a)->name == name) return false;
        // Attributes and relationships share one set of names, so a relationship also blocks an
        // attribute of the same name.
        for (ObjectId r : c->ownRelationships)
            if (s.findRelationship(r)->name == name) return false;
    }
    return true;
}

Outcome checkNoInstances(const Database &db, ObjectId cls) {
    for (ObjectId id : db.schema.classAndSubclasses(cls)) {
        if (db.store.instanceCount(id) != 0)
            return failure(Status::CLASSWITHINSTANCES,
                           "class " + db.schema.findClass(cls)->name +
                               " (or a subclass) has instances; its properties are fixed");
    }
    return success();
}

}  // namespace

Outcome Database::createClass(const std::string &name, ObjectId superclass, ObjectId &out) {
    BV_TRY(checkDefinitionName(name, "class"));
    if (name.find('.') != std::string::npos)
        return failure(Status::INVALID_IDENTIFIER, "a class name has no dot: " + name);
    if (schema.findClass(name)) return failure(Status::CLASSEXISTS, "a class named " + name + " exists");
    if (superclass && !schema.findClass(superclass))
        return failure(Status::NOSUCHCLASS, "no superclass with identifier " + std::to_string(superclass));
    ObjectId id = 0;
    BV_TRY(allocateId(id));
    ClassDef c;
    c.id = id;
    c.name = name;
    c.superclass = superclass;
    schema.classes[id] = std::move(c);
    schema.rebuild();
    schemaChanged = true;
    out = id;
    return success();
}

Outcome Database::addAttribute(ObjectId cls, const std::string &name, int32_t type,
                               const Value &defaultValue, bool entryPoint, ObjectId &out) {
    const ClassDef *c = nullptr;
    BV_TRY(schema.classById(cls, c));
    BV_TRY(checkDefinitionName(name, "attribute"));
    if (!isStorableType(type))
        return failure(Status::INVALATTTYPE, std::string(typeName(type)) + " is not an attribute type");
    if (entryPoint && !isTextType(type))
        return failure(Status::INVALATTTYPE, "an entry point has a text type, not " + std::string(typeName(type)));
    if (!propertyNameFree(schema, cls, name))
        return failure(Status::MULTIPLYDEFINEDPROP, "class " + c->name + " already has a property " + name);
    BV_TRY(checkNoInstances(*this, cls));
    Value def;
    BV_TRY(convertValue(defaultValue, type, def));
    ObjectId id = 0;
    BV_TRY(allocateId(id));
    AttributeDef a;
    a.id = id;
    a.name = name;
    a.owner = cls;
    a.type = type;
    a.defaultValue = std::move(def);
    a.entryPoint = entryPoint;
    schema.attributes[id] = std::move(a);
    schema.classes[cls].ownAttributes.push_back(id);
    schema.rebuild();
    schemaChanged = true;
    out = id;
    return success();
}

Outcome Database::addRelationship(ObjectId cls, const std::string &name, ObjectId destination,
                                  Cardinality cardinality, ObjectId &out) {
    const ClassDef *c = nullptr;
    BV_TRY(schema.classById(cls, c));
    BV_TRY(checkDefinitionName(name, "relationship"));
    if (!schema.findClass(destination))
        return failure(Status::INVALDESTINATION, "no destination class with identifier " + std::to_string(destination));
    if (cardinality != Cardinality::One && cardinality != Cardinality::Many)
        return failure(Status::INVALCARDINALITY, "a cardinality is one or many");
    if (!propertyNameFree(schema, cls, name))
        return failure(Status::MULTIPLYDEFINEDPROP, "class " + c->name + " already has a property " + name);
    BV_TRY(checkNoInstances(*this, cls));
    ObjectId id = 0;
    BV_TRY(allocateId(id));
    RelationshipDef r;
    r.id = id;
    r.name = name;
    r.owner = cls;
    r.destination = destination;
    r.cardinality = cardinality;
    schema.relationships[id] = std::move(r);
    schema.classes[cls].ownRelationships.push_back(id);
    schema.rebuild();
    schemaChanged = true;
    out = id;
    return success();
}

Outcome Database::setInverse(ObjectId rel, ObjectId inverse) {
    RelationshipDef *a = findIn(schema.relationships, rel);
    RelationshipDef *b = findIn(schema.relationships, inverse);
    if (!a || !b) return failure(Status::NOSUCHREL, "an inverse joins two relationships");
    if (a->inverse == inverse && b->inverse == rel) return success();
    if (a->inverse || b->inverse)
        return failure(Status::INVALIREL, "relationship " + (a->inverse ? a->name : b->name) + " already has an inverse");
    // Every link over either one must be possible over the other: each leads exactly to the
    // other's owner.
    if (a->destination != b->owner || b->destination != a->owner)
        return failure(Status::INVALIREL, b->name + " cannot be the inverse of " + a->name +
                                              ": each must lead to the class that defines the other");
    for (const RelationshipDef *side : {a, b}) {
        std::vector<ObjectId> owners;
        BV_TRY(instances(side->owner, true, owners));
        for (ObjectId id : owners) {
            const Object *o = nullptr;
            BV_TRY(object(id, o));
            const ClassDef *c = schema.findClass(o->cls);
            auto slot = c->relationshipSlot.find(side->id);
            if (slot != c->relationshipSlot.end() && !o->successors[slot->second].empty())
                return failure(Status::INVALIREL, "an inverse is set before any successor is added");
        }
    }
    a->inverse = inverse;
    b->inverse = rel;
    schemaChanged = true;
    return success();
}

Outcome Database::createIndex(const std::string &name, const std::vector<ObjectId> &classes,
                              const std::vector<IndexCriterionDef> &criteria, ObjectId &out) {
    BV_TRY(checkDefinitionName(name, "index"));
    if (schema.findIndex(name)) return failure(Status::INDEXEXISTS, "an index named " + name + " exists");
    if (criteria.empty() || criteria.size() > BV_MAX_INDEX_CRITERIA)
        return failure(Status::INVALCRITERIANB, "an index has 1 to 4 criteria");
    if (classes.empty() || classes.size() > BV_MAX_INDEX_CLASSES)
        return failure(Status::INVALCRITERIACLASS, "an index covers 1 to 4 classes");
    std::vector<IndexCriterionDef> defs = criteria;
    for (ObjectId cls : classes) {
        const ClassDef *c = nullptr;
        BV_TRY(schema.classById(cls, c));
        for (IndexCriterionDef &k : defs) {
            if (!c->attributeSlot.count(k.attribute))
                return failure(Status::INVALCRITERIACLASS,
                               "class " + c->name + " has no attribute with identifier " + std::to_string(k.attribute));
            if (k.order != 0 && k.order != 1)
                return failure(Status::INVALCRITERIAORDER, "a criterion's order is 0 (ascending) or 1 (descending)");
            if (k.size < 0) return failure(Status::INVALCRITERIASIZE, "a criterion's size is 0 or more");
            k.type = schema.findAttribute(k.attribute)->type;
        }
    }
    ObjectId id = 0;
    BV_TRY(allocateId(id));
    IndexDef i;
    i.id = id;
    i.name = name;
    i.classes = classes;
    i.criteria = std::move(defs);
    schema.indexes[id] = std::move(i);
    schema.rebuild();
    // An object it covers that is damaged fails it, and it is taken back out.
    Outcome filled = fillIndex(schema.indexes[id]);
    if (!filled.ok()) {
        schema.indexes.erase(id);
        schema.rebuild();
        nextId = id;
        return filled;
    }
    schemaChanged = true;
    out = id;
    return success();
}

uint32_t Database::indexEntryCount(const IndexDef &index) const {
    std::vector<ObjectId> covered;
    for (ObjectId cls : index.classes) {
        std::vector<ObjectId> sub = schema.classAndSubclasses(cls);
        covered.insert(covered.end(), sub.begin(), sub.end());
    }
    std::sort(covered.begin(), covered.end());
    covered.erase(std::unique(covered.begin(), covered.end()), covered.end());
    size_t n = 0;
    for (ObjectId cls : covered) n += store.instanceCount(cls);
    return static_cast<uint32_t>(n);
}

}  // namespace bv
