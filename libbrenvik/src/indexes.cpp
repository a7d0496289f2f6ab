// Index entries: kept for every index whose first criterion is a scalar attribute, read by
// queries that compare that attribute with a constant.
//
// An index's entries are (key, identifier) in keyOrder (object_store.h), the key being the value
// the object reads for the index's first criterion. They live in two places (object_store.h): the
// table's entries, in key order as of the file's last checkpoint, and the store's entry sets for
// the objects changed since. A table entry whose object is in the overlay is stale and skipped;
// the overlay object's own entry stands in the store's set. Keys of table entries are read from
// the table's form of the object, so the table's order holds for them.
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

// Positions [first, last) of a range of an index's key order, found by binary search over a
// sequence whose key at a position comes from keyAt.
struct Span {
    size_t first = 0, last = 0;
};

// Where keys of a comparison with c lie in an ascending sequence of n keys: the not-a-number keys
// come first (they are candidates of every comparison), then the range.
template <class KeyAt>
Outcome comparisonSpans(size_t n, KeyComparison op, const Value &c, KeyAt keyAt, Span &nan, Span &range) {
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
    const size_t numbers = partition(0, [](const Value &k) { return isNotANumber(k); });
    const size_t ge = partition(numbers, [&](const Value &k) { return Value::compare(k, c) < 0; });
    const size_t gt = partition(ge, [&](const Value &k) { return Value::compare(k, c) <= 0; });
    BV_TRY(failed);
    nan = Span{0, numbers};
    switch (op) {
    case KeyComparison::Eq: range = Span{ge, gt}; break;
    case KeyComparison::Lt: range = Span{numbers, ge}; break;
    case KeyComparison::Le: range = Span{numbers, gt}; break;
    case KeyComparison::Gt: range = Span{gt, n}; break;
    case KeyComparison::Ge: range = Span{ge, n}; break;
    }
    return success();
}

// The key of a table entry, read from the table's form of its object.
struct TableKeys {
    const Schema &schema;
    const TableFile &table;
    ObjectId index;

    Outcome operator()(size_t position, const Value *&key) const {
        ObjectId id = 0;
        BV_TRY(table.indexEntry(index, static_cast<uint32_t>(position), id));
        const Object *o = nullptr;
        BV_TRY(table.object(id, o));
        key = o ? keyOf(schema, *o, index) : nullptr;
        if (!key) return failure(Status::DBNOTINIT, "the database file is damaged: a bad index entry");
        return success();
    }
};

bool holds(KeyComparison op, int cmp) {
    switch (op) {
    case KeyComparison::Eq: return cmp == 0;
    case KeyComparison::Lt: return cmp < 0;
    case KeyComparison::Le: return cmp <= 0;
    case KeyComparison::Gt: return cmp > 0;
    case KeyComparison::Ge: return cmp >= 0;
    }
    return false;
}

}  // namespace

bool Database::keepsEntries(const IndexDef &index) const { return schema.keepsEntries(index); }

void Database::indexObject(const Object &o, ObjectId except) {
    const ClassDef *c = schema.findClass(o.cls);
    for (const CoveringIndex &k : c->coveringIndexes)
        if (k.attribute != except) store.addIndexEntry(k.index, effectiveValue(o, k.slot, *schema.findAttribute(k.attribute)), o.id);
}

void Database::unindexObject(const Object &o) {
    const ClassDef *c = schema.findClass(o.cls);
    for (const CoveringIndex &k : c->coveringIndexes)
        store.removeIndexEntry(k.index, effectiveValue(o, k.slot, *schema.findAttribute(k.attribute)), o.id);
}

// A new index (or one the table has no entries of): every object it covers gets its entry here.
void Database::fillIndex(const IndexDef &index) {
    if (!schema.keepsEntries(index)) return;
    store.makeIndexEntries(index.id);
    if (store.table() && store.table()->hasIndex(index.id)) return;
    std::vector<ObjectId> covered;
    for (ObjectId cls : index.classes) {
        std::vector<ObjectId> ids;
        if (instances(cls, true, ids).ok()) covered.insert(covered.end(), ids.begin(), ids.end());
    }
    std::sort(covered.begin(), covered.end());
    covered.erase(std::unique(covered.begin(), covered.end()), covered.end());
    for (ObjectId id : covered)
        if (const Object *o = findObject(id))
            if (const Value *key = keyOf(schema, *o, index.id)) store.addIndexEntry(index.id, *key, id);
}

Outcome Database::indexCandidates(const IndexDef &index, KeyComparison op, const Value &c,
                                  std::vector<ObjectId> &out) const {
    out.clear();
    const TableFile *table = store.table();
    if (table && table->hasIndex(index.id)) {
        Span nan, range;
        const TableKeys keys{schema, *table, index.id};
        BV_TRY(comparisonSpans(table->indexSize(index.id), op, c, keys, nan, range));
        for (const Span &span : {nan, range}) {
            for (size_t p = span.first; p < span.last; ++p) {
                ObjectId id = 0;
                BV_TRY(table->indexEntry(index.id, static_cast<uint32_t>(p), id));
                if (!store.overlaid(id)) out.push_back(id);
            }
        }
    }
    if (const IndexEntries *entries = store.indexEntries(index.id)) {
        entries->visit([&](const IndexEntry &e) {
            if (!isNotANumber(e.key)) return false;
            out.push_back(e.id);
            return true;
        });
        auto before = [&](const IndexEntry &e) {
            if (isNotANumber(e.key)) return true;
            switch (op) {
            case KeyComparison::Lt: case KeyComparison::Le: return false;
            case KeyComparison::Gt: return Value::compare(e.key, c) <= 0;
            default: return Value::compare(e.key, c) < 0;
            }
        };
        // The entries that hold are consecutive from the start found.
        entries->visitFrom(before, [&](const IndexEntry &e) {
            if (!holds(op, Value::compare(e.key, c))) return false;
            out.push_back(e.id);
            return true;
        });
    }
    return success();
}

Outcome Database::indexCandidateBound(const IndexDef &index, KeyComparison op, const Value &c, size_t &out) const {
    out = 0;
    const TableFile *table = store.table();
    if (table && table->hasIndex(index.id)) {
        Span nan, range;
        BV_TRY(comparisonSpans(table->indexSize(index.id), op, c, TableKeys{schema, *table, index.id}, nan, range));
        out = (nan.last - nan.first) + (range.last - range.first);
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
    const TableKeys keys{schema, *table, index.id};
    const IndexEntryLess less;
    size_t next = 0;
    Outcome failed = success();
    auto copyTableUpTo = [&](size_t end) {
        for (; next < end && failed.ok(); ++next) {
            ObjectId id = 0;
            failed = table->indexEntry(index.id, static_cast<uint32_t>(next), id);
            if (failed.ok() && !store.overlaid(id)) out.push_back(id);
        }
    };
    if (entries) {
        entries->visit([&](const IndexEntry &e) {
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

void Database::replayObject(Shared<Object> o) {
    if (const Object *old = findObject(o->id)) unindexObject(*old);
    const Object &now = *o;
    store.put(std::move(o));
    indexObject(now);
}

void Database::replayRemoval(ObjectId id) {
    const Object *old = findObject(id);
    if (!old) return;
    const ObjectId cls = old->cls;
    unindexObject(*old);
    store.remove(id, cls);
}

void Database::fillNewIndexes(const std::vector<ObjectId> &known) {
    for (const auto &entry : schema.indexes)
        if (std::find(known.begin(), known.end(), entry.first) == known.end()) fillIndex(entry.second);
}

}  // namespace bv
