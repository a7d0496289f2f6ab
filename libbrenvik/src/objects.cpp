// Object operations of the database: creation, removal, values, successors, scans, printout.
#include "objects.h"

#include <algorithm>
#include <map>

#include "database.h"

namespace bv {
namespace {

std::string idText(ObjectId id) { return std::to_string(id); }

// Where an object of class cls holds the value of attribute attr.
Outcome valueSlot(const Schema &schema, ObjectId cls, ObjectId attr, const AttributeDef *&a,
                  uint32_t &slot) {
    a = schema.findAttribute(attr);
    if (!a) return failure(Status::NOSUCHATT, "no attribute with identifier " + idText(attr));
    const ClassDef *c = schema.findClass(cls);
    auto found = c->attributeSlot.find(attr);
    if (found == c->attributeSlot.end())
        return failure(Status::NOSUCHCLASSATT, "class " + c->name + " has no attribute " + a->name);
    slot = found->second;
    return success();
}

void eraseSorted(std::vector<ObjectId> &v, ObjectId id) {
    auto it = std::lower_bound(v.begin(), v.end(), id);
    if (it != v.end() && *it == id) v.erase(it);
}

void erasePair(std::vector<std::pair<ObjectId, ObjectId>> &v, ObjectId rel, ObjectId pred) {
    auto it = std::find(v.begin(), v.end(), std::make_pair(rel, pred));
    if (it != v.end()) v.erase(it);
}

}  // namespace

IdKind Database::kindOf(ObjectId id) const {
    switch (schema.kindOf(id)) {
    case SchemaKind::Class: return IdKind::Class;
    case SchemaKind::Attribute: return IdKind::Attribute;
    case SchemaKind::Relationship: return IdKind::Relationship;
    case SchemaKind::Index: return IdKind::Index;
    case SchemaKind::None: break;
    }
    return objects.count(id) ? IdKind::Object : IdKind::None;
}

Outcome Database::allocateId(ObjectId &out) {
    if (nextId == 0 || nextId > kMaxObjectId)
        return failure(Status::EXCEEDSLIMIT, "the database has used up its identifiers");
    out = nextId++;
    return success();
}

const Object *Database::findObject(ObjectId id) const {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

Object *Database::findObject(ObjectId id) {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

Outcome Database::object(ObjectId id, const Object *&out) const {
    out = findObject(id);
    if (out) return success();
    if (schema.kindOf(id) != SchemaKind::None)
        return failure(Status::METASCHEMAOBJECT, "identifier " + idText(id) + " names a schema object");
    return failure(Status::OBJECTNOTFOUND, "no object with identifier " + idText(id));
}

Outcome Database::object(ObjectId id, Object *&out) {
    const Object *c = nullptr;
    BV_TRY(static_cast<const Database *>(this)->object(id, c));
    out = const_cast<Object *>(c);
    return success();
}

Outcome Database::createObject(ObjectId cls, ObjectId &out) { return createObjects(cls, 1, out); }

Outcome Database::createObjects(ObjectId cls, uint32_t count, ObjectId &first) {
    const ClassDef *c = nullptr;
    BV_TRY(schema.classById(cls, c));
    if (count < 1 || count > 1000000)
        return failure(Status::INVALNB, "objects are made 1 to 1000000 at a time, not " + std::to_string(count));
    if (nextId == 0 || static_cast<uint64_t>(nextId) + count - 1 > kMaxObjectId)
        return failure(Status::EXCEEDSLIMIT, "the database has used up its identifiers");
    std::vector<ObjectId> &extent = extents[cls];
    extent.reserve(extent.size() + count);
    first = nextId;
    for (uint32_t i = 0; i < count; ++i) {
        Object o;
        o.id = nextId++;
        o.cls = cls;
        o.values.resize(c->attributes.size());
        o.successors.resize(c->relationships.size());
        extent.push_back(o.id);
        objects.emplace(o.id, std::move(o));
    }
    return success();
}

Outcome Database::removeObject(ObjectId id) {
    Object *o = nullptr;
    BV_TRY(object(id, o));
    // Leave the successor lists of its predecessors.
    for (const auto &pr : o->predecessors) {
        Object *p = findObject(pr.second);
        if (!p) continue;
        const ClassDef *pc = schema.findClass(p->cls);
        std::vector<ObjectId> &list = p->successors[pc->relationshipSlot.at(pr.first)];
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
    }
    // Its successors lose it as predecessor.
    const ClassDef *c = schema.findClass(o->cls);
    for (size_t slot = 0; slot < o->successors.size(); ++slot)
        for (ObjectId s : o->successors[slot])
            if (Object *so = findObject(s)) erasePair(so->predecessors, c->relationships[slot], id);
    eraseSorted(extents[o->cls], id);
    objects.erase(id);
    return success();
}

Outcome Database::classOf(ObjectId id, ObjectId &cls) const {
    const Object *o = nullptr;
    BV_TRY(object(id, o));
    cls = o->cls;
    return success();
}

Outcome Database::isInstanceOf(ObjectId id, ObjectId cls, bool &out) const {
    const ClassDef *c = nullptr;
    BV_TRY(schema.classById(cls, c));
    const Object *o = nullptr;
    BV_TRY(object(id, o));
    out = schema.isSubclassOf(o->cls, cls);
    return success();
}

Outcome Database::incomingRelationship(ObjectId id, const std::string &name,
                                       ObjectId &rel) const {
    ObjectId cls = 0;
    BV_TRY(classOf(id, cls));
    ObjectId found = 0;
    int matches = 0;
    for (ObjectId candidate : schema.inverseRelationshipsOf(cls)) {
        const RelationshipDef *def = schema.findRelationship(candidate);
        if (def != nullptr && def->name == name) {
            found = candidate;
            ++matches;
        }
    }
    if (matches == 1) {
        rel = found;
        return success();
    }
    return schema.relationshipByName(name, rel);
}

Outcome Database::objectAttribute(ObjectId id, const std::string &name, ObjectId &attr) const {
    const Object *o = nullptr;
    BV_TRY(object(id, o));
    return schema.classAttribute(o->cls, name, attr);
}

Outcome Database::getValue(ObjectId id, ObjectId attr, const Value *&out, bool *isDefault) const {
    const Object *o = nullptr;
    BV_TRY(object(id, o));
    const AttributeDef *a = nullptr;
    uint32_t slot = 0;
    BV_TRY(valueSlot(schema, o->cls, attr, a, slot));
    const Value &v = o->values[slot];
    if (!v.isNull()) {
        out = &v;
        if (isDefault) *isDefault = false;
        return success();
    }
    if (a->defaultValue.isNull()) {
        // The type's zero value, made once per type and kept (map nodes do not move).
        static std::map<int32_t, Value> zeros;
        auto z = zeros.find(a->type);
        if (z == zeros.end()) z = zeros.emplace(a->type, Value::zeroOf(a->type)).first;
        out = &z->second;
    } else {
        out = &a->defaultValue;
    }
    if (isDefault) *isDefault = true;
    return success();
}

Outcome Database::setValue(ObjectId id, ObjectId attr, Value value) {
    Object *o = nullptr;
    BV_TRY(object(id, o));
    const AttributeDef *a = nullptr;
    uint32_t slot = 0;
    BV_TRY(valueSlot(schema, o->cls, attr, a, slot));
    if (value.type() != a->type) {
        Value converted;
        BV_TRY(convertValue(value, a->type, converted));
        value = std::move(converted);
    }
    o->values[slot] = std::move(value);
    return success();
}

Outcome Database::spliceValue(ObjectId id, ObjectId attr, size_t first, const Value &elements,
                              bool insert) {
    Object *o = nullptr;
    BV_TRY(object(id, o));
    const AttributeDef *a = nullptr;
    uint32_t slot = 0;
    BV_TRY(valueSlot(schema, o->cls, attr, a, slot));
    // Numbers and bytes go into the held list in place: a failing splice leaves it whole. Texts,
    // whose copying can fail half-way, and the default list when none is held go into a copy
    // that replaces it.
    Value &held = o->values[slot];
    if (!held.isNull() && held.storage() != Storage::Texts)
        return held.splice(first, elements, insert);
    Value list = !held.isNull()                ? held
                 : a->defaultValue.isNull() ? Value::zeroOf(a->type)
                                            : a->defaultValue;
    BV_TRY(list.splice(first, elements, insert));
    held = std::move(list);
    return success();
}

Outcome Database::objectRelationship(ObjectId id, const std::string &name, ObjectId &rel) const {
    const Object *o = nullptr;
    BV_TRY(object(id, o));
    return schema.classRelationship(o->cls, name, rel);
}

namespace {

struct LinkSide {
    Object *object;
    std::vector<ObjectId> *list;
};

Outcome linkSide(Database &db, ObjectId obj, ObjectId rel, LinkSide &out) {
    BV_TRY(db.object(obj, out.object));
    const RelationshipDef *r = db.schema.findRelationship(rel);
    if (!r) return failure(Status::NOSUCHREL, "no relationship with identifier " + std::to_string(rel));
    const ClassDef *c = db.schema.findClass(out.object->cls);
    auto slot = c->relationshipSlot.find(rel);
    if (slot == c->relationshipSlot.end())
        return failure(Status::NOSUCHCLASSREL, "class " + c->name + " has no relationship " + r->name);
    out.list = &out.object->successors[slot->second];
    return success();
}

bool contains(const std::vector<ObjectId> &v, ObjectId id) {
    return std::find(v.begin(), v.end(), id) != v.end();
}

}  // namespace

Outcome Database::addSuccessor(ObjectId obj, ObjectId rel, ObjectId succ, int32_t position,
                               ObjectId reference) {
    LinkSide from{};
    BV_TRY(linkSide(*this, obj, rel, from));
    const RelationshipDef *r = schema.findRelationship(rel);
    Object *to = nullptr;
    BV_TRY(object(succ, to));
    if (!schema.isSubclassOf(to->cls, r->destination))
        return failure(Status::INVALDESTINATION, "object " + idText(succ) + " is not an instance of " +
                                                     schema.findClass(r->destination)->name);
    if (contains(*from.list, succ))
        return failure(Status::ALREADYSUCC, "object " + idText(succ) + " already is a successor over " + r->name);
    if (r->cardinality == Cardinality::One && !from.list->empty())
        return failure(Status::INVALSUCCSNB, "relationship " + r->name + " takes one successor");
    size_t at = 0;
    switch (position) {
    case BV_FIRST: at = 0; break;
    case BV_APPEND: at = from.list->size(); break;
    case BV_AFTER: {
        auto it = std::find(from.list->begin(), from.list->end(), reference);
        if (it == from.list->end())
            return failure(Status::NOSUCHSUCC, "object " + idText(reference) + " is no successor over " + r->name);
        at = static_cast<size_t>(it - from.list->begin()) + 1;
        break;
    }
    default:
        return failure(Status::INVALARG, "a successor position is 1 (first), 2 (after) or 3 (append), not " +
                                             std::to_string(position));
    }
    LinkSide back{};
    const RelationshipDef *inv = r->inverse ? schema.findRelationship(r->inverse) : nullptr;
    if (inv) {
        BV_TRY(linkSide(*this, succ, inv->id, back));
        bool already = contains(*back.list, obj);
        if (!already && inv->cardinality == Cardinality::One && !back.list->empty())
            return failure(Status::INVALSUCCSNB, "relationship " + inv->name + " takes one successor");
    }
    from.list->insert(from.list->begin() + static_cast<std::ptrdiff_t>(at), succ);
    to->predecessors.emplace_back(rel, obj);
    if (inv && !(inv->id == rel && obj == succ) && !contains(*back.list, obj)) {
        back.list->push_back(obj);
        from.object->predecessors.emplace_back(inv->id, succ);
    }
    return success();
}

Outcome Database::removeSuccessor(ObjectId obj, ObjectId rel, ObjectId succ) {
    LinkSide from{};
    BV_TRY(linkSide(*this, obj, rel, from));
    auto it = std::find(from.list->begin(), from.list->end(), succ);
    if (it == from.list->end())
        return failure(Status::NOSUCHSUCC, "object " + idText(succ) + " is no successor of " + idText(obj));
    from.list->erase(it);
    if (Object *to = findObject(succ)) erasePair(to->predecessors, rel, obj);
    const RelationshipDef *r = schema.findRelationship(rel);
    if (r->inverse) {
        LinkSide back{};
        if (linkSide(*this, succ, r->inverse, back).ok()) {
            auto bit = std::find(back.list->begin(), back.list->end(), obj);
            if (bit != back.list->end()) {
                back.list->erase(bit);
                erasePair(from.object->predecessors, r->inverse, succ);
            }
        }
    }
    return success();
}

Outcome Database::successors(ObjectId obj, ObjectId rel, const std::vector<ObjectId> *&out) const {
    LinkSide side{};
    BV_TRY(linkSide(const_cast<Database &>(*this), obj, rel, side));
    out = side.list;
    return success();
}

Outcome Database::predecessors(ObjectId obj, ObjectId rel, std::vector<ObjectId> &out) const {
    const Object *o = nullptr;
    BV_TRY(object(obj, o));
    const RelationshipDef *r = schema.findRelationship(rel);
    if (!r) return failure(Status::NOSUCHREL, "no relationship with identifier " + idText(rel));
    std::vector<ObjectId> found;
    for (const auto &pr : o->predecessors)
        if (pr.first == rel) found.push_back(pr.second);
    std::sort(found.begin(), found.end());
    out = std::move(found);
    return success();
}

Outcome Database::instances(ObjectId cls, bool withSubclasses, std::vector<ObjectId> &out) const {
    const ClassDef *c = nullptr;
    BV_TRY(schema.classById(cls, c));
    std::vector<ObjectId> found;
    std::vector<ObjectId> classes = withSubclasses ? schema.classAndSubclasses(cls) : std::vector<ObjectId>{cls};
    for (ObjectId k : classes) {
        auto it = extents.find(k);
        if (it != extents.end()) found.insert(found.end(), it->second.begin(), it->second.end());
    }
    if (classes.size() > 1) std::sort(found.begin(), found.end());
    out = std::move(found);
    return success();
}

Outcome Database::entryPointMatches(const std::string &key, ObjectId cls, ObjectId attr,
                                    bool withSubclasses, std::vector<ObjectId> &out) const {
    const ClassDef *c = nullptr;
    BV_TRY(schema.classById(cls, c));
    std::vector<ObjectId> keys;
    if (attr) {
        const AttributeDef *a = schema.findAttribute(attr);
        if (!a || !a->entryPoint || !c->attributeSlot.count(attr))
            return failure(Status::NOSUCHATT, "class " + c->name + " has no entry point with identifier " + idText(attr));
        keys.push_back(attr);
    } else {
        for (ObjectId a : c->attributes)
            if (schema.findAttribute(a)->entryPoint) keys.push_back(a);
        if (keys.empty()) return failure(Status::NOSUCHATT, "class " + c->name + " has no entry point");
    }
    std::vector<ObjectId> all;
    BV_TRY(instances(cls, withSubclasses, all));
    std::vector<ObjectId> found;
    for (ObjectId id : all) {
        for (ObjectId a : keys) {
            const Value *v = nullptr;
            if (getValue(id, a, v, nullptr).ok() && v->asText() == key) {
                found.push_back(id);
                break;
            }
        }
    }
    out = std::move(found);
    return success();
}

Outcome Database::print(ObjectId id, FILE *file) const {
    if (!file) return failure(Status::NULLPOINTER, "no file to print into");
    const Object *o = nullptr;
    BV_TRY(object(id, o));
    const ClassDef *c = schema.findClass(o->cls);
    std::string text = "Object " + idText(id) + " of class " + c->name + "\n";
    for (size_t i = 0; i < c->attributes.size(); ++i) {
        const AttributeDef *a = schema.findAttribute(c->attributes[i]);
        const Value *v = nullptr;
        bool isDefault = false;
        if (!getValue(id, a->id, v, &isDefault).ok()) continue;
        text += "  " + a->name + " (" + typeName(a->type) + ") = " + v->toText() +
                (isDefault ? " (default)" : "") + "\n";
    }
    for (size_t i = 0; i < c->relationships.size(); ++i) {
        const RelationshipDef *r = schema.findRelationship(c->relationships[i]);
        text += "  " + r->name + " -> " + schema.findClass(r->destination)->name + ":";
        for (ObjectId s : o->successors[i]) text += " " + idText(s);
        text += "\n";
    }
    if (std::fputs(text.c_str(), file) < 0 || std::fflush(file) != 0)
        return failure(Status::SYSTEMERROR, "the printout could not be written");
    return success();
}

void Database::rebuildDerived() {
    schema.rebuild();
    extents.clear();
    std::vector<ObjectId> ids;
    ids.reserve(objects.size());
    for (auto &entry : objects) {
        entry.second.predecessors.clear();
        ids.push_back(entry.first);
    }
    std::sort(ids.begin(), ids.end());
    for (ObjectId id : ids) {
        Object &o = objects[id];
        extents[o.cls].push_back(id);
        const ClassDef *c = schema.findClass(o.cls);
        for (size_t slot = 0; slot < o.successors.size(); ++slot)
            for (ObjectId s : o.successors[slot])
                if (Object *so = findObject(s)) so->predecessors.emplace_back(c->relationships[slot], id);
    }
}

}  // namespace bv
