// Object operations of the database: creation, removal, values, successors, scans, printout.
#include "objects.h"

#include <algorithm>
#include <map>

#include "database.h"
#include "process_state.h"

namespace bv {
namespace {

std::string idText(ObjectId id) { return std::to_string(id); }

// Where an object of class cls holds the value of attribute attr. A class of few attributes is
// looked along, which is quicker than hashing.
Outcome valueSlot(const Schema &schema, ObjectId cls, ObjectId attr, uint32_t &slot) {
    // The class must exist in the schema, as the class of a stored object does; the result is used
    // without a null test.
    const ClassDef *c = schema.findClass(cls);
    const std::vector<ObjectId> &attributes = c->attributes;
    if (attributes.size() <= 8) {
        for (uint32_t i = 0; i < attributes.size(); ++i) {
            if (attributes[i] == attr) {
                slot = i;
                return success();
            }
        }
    } else if (auto found = c->attributeSlot.find(attr); found != c->attributeSlot.end()) {
        slot = found->second;
        return success();
    }
    // Reached only when the class lacks the attribute. The second look tells an id that names no
    // attribute at all from an attribute of some other class.
    const AttributeDef *a = schema.findAttribute(attr);
    if (!a) return failure(Status::NOSUCHATT, "no attribute with identifier " + idText(attr));
    return failure(Status::NOSUCHCLASSATT, "class " + c->name + " has no attribute " + a->name);
}

Outcome valueSlot(const Schema &schema, ObjectId cls, ObjectId attr, const AttributeDef *&a,
                  uint32_t &slot) {
    BV_TRY(valueSlot(schema, cls, attr, slot));
    a = schema.findAttribute(attr);
    return success();
}

// Takes out the first equal pair only and leaves the order of the rest; a pair that is not there
// is no error.
void erasePair(std::vector<std::pair<ObjectId, ObjectId>> &v, ObjectId rel, ObjectId pred) {
    auto it = std::find(v.begin(), v.end(), std::make_pair(rel, pred));
    if (it != v.end()) v.erase(it);
}

}  // namespace

IdKind Database::kindOf(ObjectId id) const {
    // The schema is asked first, and the store only for ids it does not know. A damaged object
    // counts as None here, since find has no way to report it.
    switch (schema.kindOf(id)) {
    case SchemaKind::Class: return IdKind::Class;
    case SchemaKind::Attribute: return IdKind::Attribute;
    case SchemaKind::Relationship: return IdKind::Relationship;
    case SchemaKind::Index: return IdKind::Index;
    case SchemaKind::None: break;
    }
    return store.find(id) ? IdKind::Object : IdKind::None;
}

Outcome Database::allocateId(ObjectId &out) {
    // The highest identifier, kMaxObjectId, is still handed out; the call after it fails and
    // leaves nextId as it is.
    if (nextId == 0 || nextId > kMaxObjectId)
        return failure(Status::EXCEEDSLIMIT, "the database has used up its identifiers");
    out = nextId++;
    return success();
}

void Database::beginChanges(uint64_t stamp) {
    store.beginChanges(stamp);
    schemaChanged = false;
}

namespace {

// Chooses the error for an id that the store does not have: the id of a class, attribute,
// relationship or index gets a status of its own, so callers can tell it from an id that names
// nothing.
Outcome missing(const Schema &schema, ObjectId id) {
    if (schema.kindOf(id) != SchemaKind::None)
        return failure(Status::METASCHEMAOBJECT, "identifier " + idText(id) + " names a schema object");
    return failure(Status::OBJECTNOTFOUND, "no object with identifier " + idText(id));
}

}  // namespace

Outcome Database::object(ObjectId id, const Object *&out) const {
    // The plain find serves the usual case; only when it gives null does the slower question
    // follow, whether the record is damaged.
    out = store.find(id);
    if (out) return success();
    BV_TRY(store.lookup(id, out));  // tells a damaged record from none
    return out ? success() : missing(schema, id);
}

Outcome Database::changeObject(ObjectId id, Object *&out) {
    BV_TRY(store.modify(id, out));
    return out ? success() : missing(schema, id);
}

Outcome Database::createObject(ObjectId cls, ObjectId &out) { return createObjects(cls, 1, out); }

Outcome Database::createObjects(ObjectId cls, uint32_t count, ObjectId &first) {
    const ClassDef *c = nullptr;
    BV_TRY(schema.classById(cls, c));
    if (count < 1 || count > 1000000)
        return failure(Status::INVALNB, "objects are made 1 to 1000000 at a time, not " + std::to_string(count));
    // The sum is made in 64 bits so that it cannot wrap. The whole batch must fit: with nextId
    // equal to kMaxObjectId a count of 1 passes and a count of 2 fails before any object is made.
    if (nextId == 0 || static_cast<uint64_t>(nextId) + count - 1 > kMaxObjectId)
        return failure(Status::EXCEEDSLIMIT, "the database has used up its identifiers");
    // The batch has consecutive ids, so the first one is enough for the caller: nextId 40 and
    // count 3 make 40, 41 and 42 and leave nextId at 43.
    first = nextId;
    for (uint32_t i = 0; i < count; ++i) {
        Object o;
        o.id = nextId++;
        o.cls = cls;
        // One null value per attribute and one empty list per relationship, in the order of the
        // class's own lists. The slot numbers used elsewhere index these vectors, so their sizes
        // must match the class; a null value reads as the default.
        o.values.resize(c->attributes.size());
        o.successors.resize(c->relationships.size());
        indexObject(*store.insert(std::move(o)));
    }
    return success();
}

Outcome Database::removeObject(ObjectId id) {
    const Object *o = nullptr;
    BV_TRY(object(id, o));
    // Copies: changing the others may change this one's lists (a link to itself).
    const ObjectId cls = o->cls;
    const auto predecessors = o->predecessors;
    const auto successors = o->successors;
    // Every object linked to it is read before anything changes: one that is damaged fails it.
    const Object *linked = nullptr;
    // Only a failing read stops the removal here. The objects read are not used; the point is that
    // the loops below, which skip an object they cannot change, do not leave a half-done removal
    // behind.
    for (const auto &pr : predecessors) BV_TRY(store.lookup(pr.second, linked));
    for (const auto &list : successors)
        for (ObjectId s : list) BV_TRY(store.lookup(s, linked));
    // The index entries go while the object still has its values, which are the keys to find them
    // by.
    unindexObject(*o);
    // Leave the successor lists of its predecessors.
    for (const auto &pr : predecessors) {
        // A link to itself needs no care, as the object and both its lists go at the end.
        if (pr.second == id) continue;
        Object *p = nullptr;
        if (!changeObject(pr.second, p).ok()) continue;
        const ClassDef *pc = schema.findClass(p->cls);
        // The slot is looked up in the predecessor's class, which may place the relationship
        // elsewhere than another class does. A predecessor linked over two relationships has two
        // pairs, and each pair clears its own list.
        auto slot = pc->relationshipSlot.find(pr.first);
        if (slot == pc->relationshipSlot.end()) continue;
        std::vector<ObjectId> &list = p->successors[slot->second];
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
    }
    // Its successors lose it as predecessor.
    const ClassDef *c = schema.findClass(cls);
    for (size_t slot = 0; slot < successors.size(); ++slot)
        for (ObjectId s : successors[slot]) {
            Object *so = nullptr;
            // Each link has a pair (relationship, predecessor) on the successor's side. Left
            // there, it would name an object that no longer exists.
            if (s != id && changeObject(s, so).ok()) erasePair(so->predecessors, c->relationships[slot], id);
        }
    store.remove(id, cls);
    return success();
}

Outcome Database::classOf(ObjectId id, ObjectId &cls) const {
    // Reads the class without needing the object decoded, so asking for the class of a stored
    // object stays cheap.
    ObjectForValues o;
    BV_TRY(store.lookupForValues(id, o));
    if (!o) return missing(schema, id);
    cls = o.cls();
    return success();
}

Outcome Database::isInstanceOf(ObjectId id, ObjectId cls, bool &out) const {
    const ClassDef *c = nullptr;
    // The class is checked before the object, so when both ids are wrong the error is the one
    // about the class.
    BV_TRY(schema.classById(cls, c));
    ObjectId own = 0;
    BV_TRY(classOf(id, own));
    out = schema.isSubclassOf(own, cls);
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
    // A name counts only when exactly one of the inverse relationships of the object's class bears
    // it. With none, or with two of the same name, the choice is left to the lookup by name over
    // the schema, and its outcome is returned.
    if (matches == 1) {
        rel = found;
        return success();
    }
    return schema.relationshipByName(name, rel);
}

Outcome Database::objectAttribute(ObjectId id, const std::string &name, ObjectId &attr) const {
    ObjectId cls = 0;
    BV_TRY(classOf(id, cls));
    return schema.classAttribute(cls, name, attr);
}

// The order is the object's own value, then the attribute's default, then the zero of its type.
// The result refers to one of these three and is no copy, so own and the attribute must outlive
// its use.
const Value &effectiveValue(const Value &own, const AttributeDef &a) {
    if (!own.isNull()) return own;
    if (!a.defaultValue.isNull()) return a.defaultValue;
    // The type's zero value, made once per type and kept with the process state (map nodes do
    // not move).
    std::map<int32_t, Value> &zeros = processState().zeroValues;
    auto z = zeros.find(a.type);
    if (z == zeros.end()) z = zeros.emplace(a.type, Value::zeroOf(a.type)).first;
    return z->second;
}

const Value &effectiveValue(const Object &o, uint32_t slot, const AttributeDef &a) {
    return effectiveValue(o.values[slot], a);
}

Outcome Database::getValue(ObjectId id, ObjectId attr, const Value *&out, bool *isDefault) const {
    const Object *o = nullptr;
    BV_TRY(object(id, o));
    const AttributeDef *a = nullptr;
    uint32_t slot = 0;
    BV_TRY(valueSlot(schema, o->cls, attr, a, slot));
    // The result points into the object, the attribute's definition or the table of zeros, so it
    // must not be kept past a change to them.
    out = &effectiveValue(*o, slot, *a);
    // Tells whether the object holds no value of its own; a value set explicitly to the same
    // content as the default is not a default.
    if (isDefault) *isDefault = o->values[slot].isNull();
    return success();
}

Outcome Database::getValue(ObjectId id, ObjectId attr, Value &scratch, const Value *&out, bool *isDefault) const {
    ObjectForValues o;
    BV_TRY(store.lookupForValues(id, o));
    if (!o) return missing(schema, id);
    uint32_t slot = 0;
    BV_TRY(valueSlot(schema, o.cls(), attr, slot));
    const Value *held = nullptr;
    // For an object still in record form the value is read into scratch, and out may then point
    // there. The caller must keep scratch alive and must be done with one result before it passes
    // the same scratch again.
    BV_TRY(store.slotValue(o, slot, scratch, held));
    if (isDefault) *isDefault = held->isNull();
    out = &effectiveValue(*held, *schema.findAttribute(attr));
    return success();
}

Outcome Database::setValue(ObjectId id, ObjectId attr, Value value) {
    const Object *current = nullptr;
    BV_TRY(object(id, current));
    const AttributeDef *a = nullptr;
    uint32_t slot = 0;
    BV_TRY(valueSlot(schema, current->cls, attr, a, slot));
    // The conversion comes before any change, so a value that cannot be converted leaves the
    // object and its index entries as they were.
    if (value.type() != a->type) {
        Value converted;
        BV_TRY(convertValue(value, a->type, converted));
        value = std::move(converted);
    }
    // A copy made for the change leaves the old value out (it is replaced); `current` still
    // holds it, for the index entries it is the key of.
    const ClassDef *c = schema.findClass(current->cls);
    // The entry is found by the old value, so it must go before the slot is emptied or overwritten
    // below; the new entry is added only once the new value is in place.
    for (const CoveringIndex &k : c->coveringIndexes)
        if (k.attribute == attr) removeIndexEntry(k, *current);
    Object *o = nullptr;
    BV_TRY(store.modify(id, o, static_cast<int>(slot)));
    o->values[slot] = std::move(value);
    for (const CoveringIndex &k : c->coveringIndexes)
        if (k.attribute == attr) addIndexEntry(k, *o);
    return success();
}

// Only list types are spliced, and no index keeps entries keyed by a list.
Outcome Database::spliceValue(ObjectId id, ObjectId attr, size_t first, const Value &elements,
                              bool insert) {
    const Object *current = nullptr;
    BV_TRY(object(id, current));
    const AttributeDef *a = nullptr;
    uint32_t slot = 0;
    BV_TRY(valueSlot(schema, current->cls, attr, a, slot));
    Object *o = nullptr;
    BV_TRY(changeObject(id, o));
    // Numbers and bytes go into the held list in place: a failing splice leaves it whole. Texts,
    // whose copying can fail half-way, and the default list when none is held go into a copy
    // that replaces it.
    Value &held = o->values[slot];
    // Spliced in place, the list is not copied for each call, and the outcome of the splice is
    // returned as it is.
    if (!held.isNull() && held.storage() != Storage::Texts)
        return held.splice(first, elements, insert);
    // When the object holds no list, the splice works on a copy of the default, or of the zero
    // value. The result becomes the object's own value, and the default that other objects read
    // stays unchanged.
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

// The slot of relationship rel in object o's class: BRENVIK_NOSUCHREL, BRENVIK_NOSUCHCLASSREL.
Outcome relationshipSlot(const Schema &schema, const Object &o, ObjectId rel, uint32_t &slot) {
    const RelationshipDef *r = schema.findRelationship(rel);
    if (!r) return failure(Status::NOSUCHREL, "no relationship with identifier " + std::to_string(rel));
    const ClassDef *c = schema.findClass(o.cls);
    auto found = c->relationshipSlot.find(rel);
    if (found == c->relationshipSlot.end())
        return failure(Status::NOSUCHCLASSREL, "class " + c->name + " has no relationship " + r->name);
    slot = found->second;
    return success();
}

bool contains(const std::vector<ObjectId> &v, ObjectId id) {
    return std::find(v.begin(), v.end(), id) != v.end();
}

}  // namespace

// Every check reads; only a link that will be made changes (and so copies) the two objects.
Outcome Database::addSuccessor(ObjectId obj, ObjectId rel, ObjectId succ, int32_t position,
                               ObjectId reference) {
    const Object *from = nullptr;
    BV_TRY(object(obj, from));
    uint32_t fromSlot = 0;
    BV_TRY(relationshipSlot(schema, *from, rel, fromSlot));
    const RelationshipDef *r = schema.findRelationship(rel);
    const Object *to = nullptr;
    BV_TRY(object(succ, to));
    // An instance of a subclass of the destination is accepted too.
    if (!schema.isSubclassOf(to->cls, r->destination))
        return failure(Status::INVALDESTINATION, "object " + idText(succ) + " is not an instance of " +
                                                     schema.findClass(r->destination)->name);
    // Refers to the object as it was read. The changes below may be made on a copy, so they index
    // f->successors again, and the position is kept as a number, not as an iterator.
    const std::vector<ObjectId> &list = from->successors[fromSlot];
    if (contains(list, succ))
        return failure(Status::ALREADYSUCC, "object " + idText(succ) + " already is a successor over " + r->name);
    if (r->cardinality == Cardinality::One && !list.empty())
        return failure(Status::INVALSUCCSNB, "relationship " + r->name + " takes one successor");
    size_t at = 0;
    switch (position) {
    case BV_FIRST: at = 0; break;
    case BV_APPEND: at = list.size(); break;
    case BV_AFTER: {
        auto it = std::find(list.begin(), list.end(), reference);
        if (it == list.end())
            return failure(Status::NOSUCHSUCC, "object " + idText(reference) + " is no successor over " + r->name);
        // The place behind the reference: in the list 4, 7, 9 with reference 7 this is 2, so the
        // new successor lands between 7 and 9.
        at = static_cast<size_t>(it - list.begin()) + 1;
        break;
    }
    default:
        return failure(Status::INVALARG, "a successor position is 1 (first), 2 (after) or 3 (append), not " +
                                             std::to_string(position));
    }
    // An inverse of 0 means that the relationship has none, and the link is then made in one
    // direction only.
    const RelationshipDef *inv = r->inverse ? schema.findRelationship(r->inverse) : nullptr;
    uint32_t backSlot = 0;
    bool linkBack = false;
    if (inv) {
        BV_TRY(relationshipSlot(schema, *to, inv->id, backSlot));
        const std::vector<ObjectId> &back = to->successors[backSlot];
        const bool already = contains(back, obj);
        // The reverse link must fit as well: if succ already has another successor over a to-one
        // inverse, the whole call is refused, and no forward link is made without its counterpart.
        if (!already && inv->cardinality == Cardinality::One && !back.empty())
            return failure(Status::INVALSUCCSNB, "relationship " + inv->name + " takes one successor");
        // An object linked to itself over a relationship that is its own inverse has one entry
        // serving both directions; a second would put it in the same list twice.
        linkBack = !already && !(inv->id == rel && obj == succ);
    }
    Object *f = nullptr, *t = nullptr;
    BV_TRY(changeObject(obj, f));
    BV_TRY(changeObject(succ, t));  // f itself when obj is succ
    f->successors[fromSlot].insert(f->successors[fromSlot].begin() + static_cast<std::ptrdiff_t>(at), succ);
    // The pair is recorded even when the relationship has no inverse: removeObject and
    // predecessors find incoming links by these pairs, without a search through all objects.
    t->predecessors.emplace_back(rel, obj);
    // The reverse link is a full link of its own, with its successor entry and its predecessor
    // pair on the other side. It is always appended, as position applies only to the forward list.
    if (linkBack) {
        t->successors[backSlot].push_back(obj);
        f->predecessors.emplace_back(inv->id, succ);
    }
    return success();
}

Outcome Database::removeSuccessor(ObjectId obj, ObjectId rel, ObjectId succ) {
    const Object *from = nullptr;
    BV_TRY(object(obj, from));
    uint32_t slot = 0;
    BV_TRY(relationshipSlot(schema, *from, rel, slot));
    // Tested on the object as read, so a link that does not exist fails without copying anything,
    // and the find before the erase below cannot come back empty.
    if (!contains(from->successors[slot], succ))
        return failure(Status::NOSUCHSUCC, "object " + idText(succ) + " is no successor of " + idText(obj));
    Object *f = nullptr;
    BV_TRY(changeObject(obj, f));
    std::vector<ObjectId> &list = f->successors[slot];
    list.erase(std::find(list.begin(), list.end(), succ));
    Object *t = nullptr;
    // The forward link is gone by now, so a successor that cannot be changed ends the work with
    // success.
    if (!changeObject(succ, t).ok()) return success();
    erasePair(t->predecessors, rel, obj);
    const RelationshipDef *r = schema.findRelationship(rel);
    uint32_t backSlot = 0;
    if (r->inverse && relationshipSlot(schema, *t, r->inverse, backSlot).ok()) {
        std::vector<ObjectId> &back = t->successors[backSlot];
        auto bit = std::find(back.begin(), back.end(), obj);
        // The reverse entry may be absent. When an object was linked to itself over a self-inverse
        // relationship, t is f and the one entry has just been erased, so there is nothing more to
        // take out.
        if (bit != back.end()) {
            back.erase(bit);
            erasePair(f->predecessors, r->inverse, succ);
        }
    }
    return success();
}

Outcome Database::successors(ObjectId obj, ObjectId rel, const std::vector<ObjectId> *&out) const {
    const Object *o = nullptr;
    BV_TRY(object(obj, o));
    uint32_t slot = 0;
    BV_TRY(relationshipSlot(schema, *o, rel, slot));
    // Hands out the object's own list, in its set order and without a copy; a change to the object
    // can end its validity.
    out = &o->successors[slot];
    return success();
}

Outcome Database::predecessors(ObjectId obj, ObjectId rel, std::vector<ObjectId> &out) const {
    const Object *o = nullptr;
    BV_TRY(object(obj, o));
    const RelationshipDef *r = schema.findRelationship(rel);
    // Without this test a wrong id would look like a relationship over which nothing points here,
    // which is a success with an empty list.
    if (!r) return failure(Status::NOSUCHREL, "no relationship with identifier " + idText(rel));
    std::vector<ObjectId> found;
    for (const auto &pr : o->predecessors)
        if (pr.first == rel) found.push_back(pr.second);
    // The pairs stand in the order the links were made; the result is by ascending id.
    std::sort(found.begin(), found.end());
    out = std::move(found);
    return success();
}

Outcome Database::instances(ObjectId cls, bool withSubclasses, std::vector<ObjectId> &out) const {
    const ClassDef *c = nullptr;
    BV_TRY(schema.classById(cls, c));
    std::vector<ObjectId> found;
    std::vector<ObjectId> classes = withSubclasses ? schema.classAndSubclasses(cls) : std::vector<ObjectId>{cls};
    for (ObjectId k : classes) BV_TRY(store.appendInstances(k, found));
    // Each class gives an ascending run, but the runs follow one another: 3, 8 from one class and
    // 5 from its subclass must become 3, 5, 8. A single run needs no sort.
    if (classes.size() > 1) std::sort(found.begin(), found.end());
    // The result is built aside and moved in at the end, so a failure leaves the caller's vector
    // as it was.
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
        // An id that is unknown, is no entry point or belongs to another class gets the same
        // status.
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
    Value scratch;
    for (ObjectId id : all) {
        // Only ids are kept from one round to the next, never a pointer into an object, which is
        // what allows the table to trim here while the scan runs over a large class.
        store.trimDecoded();
        for (ObjectId a : keys) {
            const Value *v = nullptr;
            BV_TRY(getValue(id, a, scratch, v, nullptr));
            if (v->asText() == key) {
                found.push_back(id);
                // One matching entry point is enough; going on could list the same object twice.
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
    // The whole text is put together first and written by one call, so an object that cannot be
    // read prints nothing.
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
    // The flush brings out errors of the buffered write, such as a full disk, while they can still
    // be returned.
    if (std::fputs(text.c_str(), file) < 0 || std::fflush(file) != 0)
        return failure(Status::SYSTEMERROR, "the printout could not be written");
    return success();
}

void Database::rebuildDerived() {
    schema.rebuild();
    for (const auto &entry : schema.indexes) fillIndex(entry.second);  // from a whole state: nothing is damaged
}

}  // namespace bv
