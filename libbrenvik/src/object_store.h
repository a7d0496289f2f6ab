// The objects of one state of a database: the table of its file (the state at the file's last
// checkpoint, table_file.h) under an overlay of what was committed since, and, in a transaction's
// working state, of what the transaction changed.
//
// A store is a value that copies in O(1): the copy shares the table and every node of the overlay
// (id_trie.h, ordered_set.h) and every object, and a change copies only what it touches that is
// shared. So a transaction starts from a copy of the committed state, abort drops the copy, and a
// commit keeps it. Invariants:
// - the overlay maps an identifier to the object's current form, or to null when the object was
//   in the table and has been removed; an identifier absent from the overlay reads from the table,
//   as a decoded object or, for a read of some of its values, as its record there
//   (lookupForValues): a record is read only for an identifier that the overlay lacks;
// - identifiers are handed out in increasing order, so an object whose identifier is below the
//   table's next identifier was in the table, and every other object is new since the table;
//   except in a named version older than the table, whose objects removed since are not in it;
// - per class: `added` holds the live objects that the table does not hold (new since the
//   table, or in an older version removed since), `removed` the removed objects of the table;
//   the class's instances are the table's extent without `removed`, then `added`, ascending;
// - per index (IndexEntries): the entries (key, identifier) of the live overlay objects that the
//   index covers whose key is not the one the table's entry gives them (new objects, changed
//   keys), and, for an index that the table has no entries of, of every object it covers. A
//   table entry stands unless its object is removed or has another key now.
// The store knows nothing of the schema: the database (database.h) keeps the index entries.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "id_trie.h"
#include "objects.h"
#include "ordered_set.h"
#include "shared.h"
#include "status.h"
#include "table_file.h"
#include "values.h"

namespace bv {

// The order of index keys: Value::compare's, so not-a-number reals come first.
int keyOrder(const Value &a, const Value &b);
bool isNotANumber(const Value &v);

struct IndexEntry {
    Value key;
    ObjectId id = 0;
};
struct IndexEntryLess {
    bool operator()(const IndexEntry &a, const IndexEntry &b) const {
        int c = keyOrder(a.key, b.key);
        return c < 0 || (c == 0 && a.id < b.id);
    }
};
using IndexEntries = OrderedSet<IndexEntry, IndexEntryLess>;

// An object found for reading some of its values: decoded (in the overlay, or decoded by the
// table), or as its stored record in the table. Neither when there is no such object.
struct ObjectForValues {
    const Object *object = nullptr;
    StoredObject stored;
    explicit operator bool() const { return object || stored.cls; }
    ObjectId cls() const { return object ? object->cls : stored.cls->id; }
};

class ObjectStore {
public:
    ObjectStore() = default;
    explicit ObjectStore(std::shared_ptr<const TableFile> table) : table_(std::move(table)) {}

    const TableFile *table() const { return table_.get(); }
    bool fromTable(ObjectId id) const { return table_ && id < table_->nextId(); }

    // ---- reads
    // The object `id`; null when there is none. BRENVIK_DBNOTINIT when its record is damaged. The
    // pointer stays valid until the object changes and until the next trim point (table_file.h).
    Outcome lookup(ObjectId id, const Object *&out) const;
    const Object *find(ObjectId id) const;
    // The object `id` for reading some of its values, without decoding it where the table holds
    // it undecoded (TableFile::objectForValues). BRENVIK_DBNOTINIT when its record is damaged.
    Outcome lookupForValues(ObjectId id, ObjectForValues &out) const;
    // The value such an object holds in a slot of its class, null when it sets none: in the
    // decoded object (valid as lookup's pointer is), or read from the record into scratch.
    Outcome slotValue(const ObjectForValues &o, uint32_t slot, Value &scratch, const Value *&out) const;
    // A trim point of the table (table_file.h): no pointer into an object read from the store
    // before the call is used after it.
    void trimDecoded() const {
        if (table_) table_->trim();
    }
    // Whether `id` is in the overlay (changed or removed since the table).
    bool overlaid(ObjectId id) const { return overlay_.find(id) != nullptr; }
    size_t instanceCount(ObjectId cls) const;
    // Appends the instances of exactly class cls, ascending.
    Outcome appendInstances(ObjectId cls, std::vector<ObjectId> &out) const;
    // Calls f(id, object, record, length) for every object in identifier order: an object that
    // the table holds unchanged comes as its record (object null), any other as the object.
    template <class F>
    Outcome forEachObject(F &&f) const;
    size_t overlaySize() const { return overlay_.size(); }
    // Calls f(object) for every live object that is decoded: those of the overlay and those the
    // table decoded (and the overlay does not hide).
    template <class F>
    void forEachDecoded(F &&f) const;

    // ---- changes
    // Starts recording what changes (a transaction's start); stamp is new for each transaction.
    void beginChanges(uint64_t stamp);
    // The identifiers changed since beginChanges, in no order and possibly repeated.
    const std::vector<ObjectId> &changed() const { return changed_; }
    void forgetChanges();

    // The object `id` made changeable in place (copied into the overlay when it is shared). Null
    // when there is no such object. A copy leaves the value in slot `vacant` (when not -1) null:
    // the caller replaces it.
    Outcome modify(ObjectId id, Object *&out, int vacant = -1);
    // Adds a new object, whose identifier is above every one in the store.
    Object *insert(Object o);
    // Puts an object's whole new form (a commit read back): replaces its current form, or adds it.
    void put(Shared<Object> o);
    // Puts the form an object had in a named version older than the table, which does not hold it.
    void putOlder(Shared<Object> o);
    // Removes the object `id` of class cls.
    void remove(ObjectId id, ObjectId cls);

    // ---- index entries of the overlay
    const IndexEntries *indexEntries(ObjectId index) const;
    void addIndexEntry(ObjectId index, const Value &key, ObjectId id);
    void removeIndexEntry(ObjectId index, const Value &key, ObjectId id);
    // Makes the index's entry set exist (empty), for an index whose entries are all kept here.
    void makeIndexEntries(ObjectId index) { indexes_[index]; }

private:
    struct ClassDelta {
        IdTrie<char> added;
        IdTrie<char> removed;
    };

    void note(Object &o) {
        if (stamp_ && o.stamp != stamp_) {
            o.stamp = stamp_;
            changed_.push_back(o.id);
        }
    }

    std::shared_ptr<const TableFile> table_;
    IdTrie<Shared<Object>> overlay_;
    std::map<ObjectId, ClassDelta> classes_;
    std::map<ObjectId, IndexEntries> indexes_;
    uint64_t stamp_ = 0;
    std::vector<ObjectId> changed_;
};

inline Outcome ObjectStore::lookupForValues(ObjectId id, ObjectForValues &out) const {
    if (!overlay_.empty()) {
        if (const Shared<Object> *o = overlay_.find(id)) {
            out.object = o->get();
            out.stored = StoredObject();
            return success();
        }
    }
    if (!table_) {
        out = ObjectForValues();
        return success();
    }
    return table_->objectForValues(id, out.object, out.stored);
}

inline Outcome ObjectStore::slotValue(const ObjectForValues &o, uint32_t slot, Value &scratch,
                                      const Value *&out) const {
    if (o.object) {
        out = &o.object->values[slot];
        return success();
    }
    out = &scratch;
    return table_->storedValue(o.stored, slot, scratch);
}

template <class F>
Outcome ObjectStore::forEachObject(F &&f) const {
    std::vector<std::pair<ObjectId, const Object *>> overlaid;
    overlaid.reserve(overlay_.size());
    overlay_.visit([&](uint32_t id, const Shared<Object> &o) {
        overlaid.emplace_back(id, o.get());
        return true;
    });
    size_t next = 0;
    auto emitOverlaidBelow = [&](uint64_t limit) -> Outcome {
        for (; next < overlaid.size() && overlaid[next].first < limit; ++next)
            if (overlaid[next].second) BV_TRY(f(overlaid[next].first, overlaid[next].second, nullptr, 0));
        return success();
    };
    if (table_) {
        BV_TRY(table_->forEachRecord([&](ObjectId id, const uint8_t *record, size_t length) -> Outcome {
            BV_TRY(emitOverlaidBelow(id));
            if (next < overlaid.size() && overlaid[next].first == id) return success();  // its new form follows
            return f(id, nullptr, record, length);
        }));
    }
    return emitOverlaidBelow(uint64_t{1} << 32);
}

template <class F>
void ObjectStore::forEachDecoded(F &&f) const {
    overlay_.visit([&](uint32_t, const Shared<Object> &o) {
        if (o) f(o);
        return true;
    });
    if (table_)
        table_->forEachDecoded([&](const Shared<Object> &o) {
            if (!overlaid(o->id)) f(o);
        });
}

}  // namespace bv
