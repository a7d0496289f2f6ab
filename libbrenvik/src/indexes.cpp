// Index entries: kept for every index whose first criterion is a scalar attribute, read by
// queries that compare that attribute with a constant.
//
// An index's entries are (key, identifier) in keyOrder (object_store.h), the key being the value
// the object reads for the index's first criterion. They live in two places (object_store.h): the
// table's entries, in key order as of the file's last checkpoint, and the store's entry sets for
// the objects changed since whose key is not the table's. A table entry stands unless its object
// was removed or has another key now (its current entry is then in the store's set). Keys of table
// entries are read from the table's form of the object, so the table's order holds for them.
#include <algorithm>

#include "database.h"

namespace bv {
namespace {

// The key of an object for an index that covers its class; null when the class does not hold it.
const Value *keyOf(const Schema &schema, const Object &o, ObjectId index) {
    const ClassDef *c = schema.findClass(o.cls);
    if (!c) return nullptr;
    for (const CoveringIndex &k : c->coveringIndexes)
        if (k.index == index) return &effectiveValue(o, k.slot, *schema.findAttribute(k.attribute));
    return nullptr;
}

// The same for an object found for its values, read into scratch when it is not decoded.
Outcome keyOf(const Schema &schema, const ObjectStore &store, const ObjectForValues &o, ObjectId index,
              Value &scratch, const Value *&key) {
    key = nullptr;
    const ClassDef *c = o ? schema.findClass(o.cls()) : nullptr;
    if (!c) return success();
    for (const CoveringIndex &k : c->coveringIndexes) {
        if (k.index != index) continue;
        BV_TRY(store.slotValue(o, k.slot, scratch, key));
        key = &effectiveValue(*key, *schema.findAttribute(k.attribute));
        break;
    }
    return success();
}

// Positions [first, last) of a range of an index's key order, found by binary search over a
// sequence whose key at a position comes from keyAt.
struct Span {
    size_t first = 0, last = 0;
};

// Where the keys of a range lie in an ascending sequence of n keys.
template <class KeyAt>
Outcome rangeSpan(size_t n, const KeyRange &r, KeyAt keyAt, Span &range) {
    Outcome failed = success();
    auto partition = [&](size_t lo, auto before) {
        size_t hi = n;
        while (lo < hi && failed.ok()) {
            size_t mid = lo + (hi - lo) / 2;
            const Value *k = nullptr;
            failed = keyAt(mid, k);
            if (failed.ok() && before(*k)) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    };
    const size_t first = partition(0, [&](const Value &k) { return r.belowLow(k); });
    const size_t last = r.high ? partition(first, [&](const Value &k) { return !r.aboveHigh(k); }) : n;
    BV_TRY(failed);
    range = Span{first, std::max(first, last)};
    return success();
}

// The key of a table entry, read from the table's form of its object under the table's schema
// (a named version older than the table has no class that only the table's objects have); a key
// read from a record is held in `scratch` until the next one.
struct TableKeys {
    const ObjectStore &store;
    ObjectId index;
    Value &scratch;

    Outcome operator()(size_t position, const Value *&key) const {
        const TableFile &table = *store.table();
        ObjectId id = 0;
        BV_TRY(table.indexEntry(index, static_cast<uint32_t>(position), id));
        ObjectForValues o;
        BV_TRY(table.objectForValues(id, o.object, o.stored));
        BV_TRY(keyOf(table.schema(), store, o, index, scratch, key));
        if (!key) return failure(Status::DBNOTINIT, "the database file is damaged: a bad index entry");
        return success();
    }
};

}  // namespace

void Database::addIndexEntry(const CoveringIndex &k, const Object &o) {
    const Value &key = effectiveValue(o, k.slot, *schema.findAttribute(k.attribute));
    const TableFile *table = store.table();
    if (table && table->hasIndex(k.index) && store.fromTable(o.id)) {
        // The table's form is read from its record unless it is decoded: a version older than
        // the table puts every object it differs in, and costs only that.
        ObjectForValues stored;
        stored.object = table->decoded(o.id);
        Value scratch;
        const Value *tableKey = nullptr;
        if ((stored.object || table->storedObject(o.id, stored.stored).ok()) &&
            keyOf(table->schema(), store, stored, k.index, scratch, tableKey).ok() && tableKey &&
            keyOrder(*tableKey, key) == 0)
            return;  // the table's entry stands
    }
    store.addIndexEntry(k.index, key, o.id);
}

void Database::removeIndexEntry(const CoveringIndex &k, const Object &o) {
    store.removeIndexEntry(k.index, effectiveValue(o, k.slot, *schema.findAttribute(k.attribute)), o.id);
}

void Database::indexObject(const Object &o) {
    for (const CoveringIndex &k : schema.findClass(o.cls)->coveringIndexes) addIndexEntry(k, o);
}

void Database::unindexObject(const Object &o) {
    for (const CoveringIndex &k : schema.findClass(o.cls)->coveringIndexes) removeIndexEntry(k, o);
}

Outcome Database::tableEntry(ObjectId index, size_t position, ObjectId &id, bool &stands) const {
    BV_TRY(store.table()->indexEntry(index, static_cast<uint32_t>(position), id));
    stands = true;
    if (!store.overlaid(id)) return success();
    Value scratch;
    const Value *tableKey = nullptr;
    BV_TRY((TableKeys{store, index, scratch})(position, tableKey));
    const Object *o = store.find(id);
    const Value *key = o ? keyOf(schema, *o, index) : nullptr;
    stands = key && keyOrder(*key, *tableKey) == 0;
    return success();
}

// A new index (or one the table has no entries of): every object it covers gets its entry here.
// Every object is read before the store changes, so that one that is damaged changes nothing.
Outcome Database::fillIndex(const IndexDef &index) {
    if (!schema.keepsEntries(index)) return success();
    // The keys are copied: the objects they were read from may be dropped at the next trim point.
    std::vector<std::pair<Value, ObjectId>> entries;
    if (!store.table() || !store.table()->hasIndex(index.id)) {
        std::vector<ObjectId> covered;
        for (ObjectId cls : index.classes) BV_TRY(instances(cls, true, covered));
        std::sort(covered.begin(), covered.end());
        covered.erase(std::unique(covered.begin(), covered.end()), covered.end());
        Value scratch;
        for (ObjectId id : covered) {
            store.trimDecoded();
            ObjectForValues o;
            const Value *key = nullptr;
            BV_TRY(store.lookupForValues(id, o));
            BV_TRY(keyOf(schema, store, o, index.id, scratch, key));
            if (key) entries.emplace_back(*key, id);
        }
    }
    store.makeIndexEntries(index.id);
    for (const auto &e : entries) store.addIndexEntry(index.id, e.first, e.second);
    return success();
}

bool KeyRange::belowLow(const Value &key) const {
    if (isNotANumber(key)) return true;
    if (!low) return false;
    const int c = Value::compare(key, *low);
    return c < 0 || (c == 0 && !lowInclusive);
}

bool KeyRange::aboveHigh(const Value &key) const {
    if (!high) return false;
    const int c = Value::compare(key, *high);
    return c > 0 || (c == 0 && !highInclusive);
}

void KeyRange::narrow(KeyComparison op, const Value &c) {
    const bool isLow = op == KeyComparison::Eq || op == KeyComparison::Gt || op == KeyComparison::Ge;
    const bool isHigh = op == KeyComparison::Eq || op == KeyComparison::Lt || op == KeyComparison::Le;
    const bool inclusive = op != KeyComparison::Gt && op != KeyComparison::Lt;
    // The tighter of two bounds; at a tie the exclusive one.
    if (isLow && (!low || Value::compare(c, *low) > 0 || (Value::compare(c, *low) == 0 && !inclusive))) {
        low = &c;
        lowInclusive = inclusive;
    }
    if (isHigh && (!high || Value::compare(c, *high) < 0 || (Value::compare(c, *high) == 0 && !inclusive))) {
        high = &c;
        highInclusive = inclusive;
    }
}

Outcome Database::indexCandidates(const IndexDef &index, const KeyRange &r, std::vector<ObjectId> &out) const {
    out.clear();
    const TableFile *table = store.table();
    if (table && table->hasIndex(index.id)) {
        Span range;
        Value scratch;
        BV_TRY(rangeSpan(table->indexSize(index.id), r, TableKeys{store, index.id, scratch}, range));
        for (size_t p = range.first; p < range.last; ++p) {
            ObjectId id = 0;
            bool stands = true;
            BV_TRY(tableEntry(index.id, p, id, stands));
            if (stands) out.push_back(id);
        }
    }
    if (const IndexEntries *entries = store.indexEntries(index.id)) {
        entries->visitFrom([&](const IndexEntry &e) { return r.belowLow(e.key); },
                           [&](const IndexEntry &e) {
                               if (r.aboveHigh(e.key)) return false;
                               out.push_back(e.id);
                               return true;
                           });
    }
    return success();
}

Outcome Database::indexCandidateBound(const IndexDef &index, const KeyRange &r, size_t &out) const {
    out = 0;
    const TableFile *table = store.table();
    if (table && table->hasIndex(index.id)) {
        Span range;
        Value scratch;
        BV_TRY(rangeSpan(table->indexSize(index.id), r, TableKeys{store, index.id, scratch}, range));
        out = range.last - range.first;
    }
    if (const IndexEntries *entries = store.indexEntries(index.id)) out += entries->size();
    return success();
}

Outcome Database::indexOrder(const IndexDef &index, std::vector<ObjectId> &out) const {
    out.clear();
    const IndexEntries *entries = store.indexEntries(index.id);
    const TableFile *table = store.table();
    if (!table || !table->hasIndex(index.id)) {
        if (entries) entries->visit([&](const IndexEntry &e) {
            out.push_back(e.id);
            return true;
        });
        return success();
    }
    const size_t n = table->indexSize(index.id);
    Value scratch;
    const TableKeys keys{store, index.id, scratch};
    const IndexEntryLess less;
    size_t next = 0;
    Outcome failed = success();
    auto copyTableUpTo = [&](size_t end) {
        for (; next < end && failed.ok(); ++next) {
            ObjectId id = 0;
            bool stands = true;
            failed = tableEntry(index.id, next, id, stands);
            if (failed.ok() && stands) out.push_back(id);
        }
    };
    if (entries) {
        entries->visit([&](const IndexEntry &e) {
            store.trimDecoded();
            // The first table entry above e, from where the copy stands.
            size_t lo = next, hi = n;
            while (lo < hi && failed.ok()) {
                size_t mid = lo + (hi - lo) / 2;
                const Value *key = nullptr;
                ObjectId id = 0;
                failed = keys(mid, key);
                if (failed.ok()) failed = table->indexEntry(index.id, static_cast<uint32_t>(mid), id);
                if (failed.ok() && less(IndexEntry{*key, id}, e)) lo = mid + 1;
                else hi = mid;
            }
            copyTableUpTo(lo);
            out.push_back(e.id);
            return failed.ok();
        });
    }
    copyTableUpTo(n);
    return failed;
}

Outcome Database::replayObject(Shared<Object> o) {
    // An object only the table holds has entries here only for indexes the table keeps none of.
    const Object *old = nullptr;
    if (store.overlaid(o->id)) {
        old = store.find(o->id);
    } else if (const ClassDef *c = schema.findClass(o->cls)) {
        for (const CoveringIndex &k : c->coveringIndexes) {
            if (!store.table() || !store.table()->hasIndex(k.index)) {
                BV_TRY(store.lookup(o->id, old));
                break;
            }
        }
    }
    if (old) unindexObject(*old);
    const Object &now = *o;
    store.put(std::move(o));
    indexObject(now);
    return success();
}

Outcome Database::restoreObject(ObjectId id, ObjectId tableClass, Shared<Object> form) {
    // The table keeps entries of every index this older schema keeps entries of (schemas only
    // grow), so the store holds no entry of an object it has not put.
    if (!form) {
        if (tableClass) store.remove(id, tableClass);
        return success();
    }
    if (tableClass) return replayObject(std::move(form));
    const Object &then = *form;
    store.putOlder(std::move(form));
    indexObject(then);
    return success();
}

Outcome Database::replayRemoval(ObjectId id) {
    const Object *old = nullptr;
    BV_TRY(store.lookup(id, old));
    if (!old) return success();
    const ObjectId cls = old->cls;
    unindexObject(*old);
    store.remove(id, cls);
    return success();
}

Outcome Database::fillNewIndexes(const std::vector<ObjectId> &known) {
    for (const auto &entry : schema.indexes)
        if (std::find(known.begin(), known.end(), entry.first) == known.end()) BV_TRY(fillIndex(entry.second));
    return success();
}

}  // namespace bv
