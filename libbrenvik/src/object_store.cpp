// The objects of a state: reads through the overlay to the table, copy-on-write changes.
#include "object_store.h"

#include <cmath>

namespace bv {

bool isNotANumber(const Value &v) { return v.storage() == Storage::Real && std::isnan(v.asReal()); }

int keyOrder(const Value &a, const Value &b) {
    // The keys of one index have one storage: compared directly, in Value::compare's order.
    if (a.storage() == b.storage()) {
        switch (a.storage()) {
        case Storage::Integer: {
            const int64_t x = a.asInteger(), y = b.asInteger();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        case Storage::Real: {
            const double x = a.asReal(), y = b.asReal();
            const bool xn = std::isnan(x), yn = std::isnan(y);
            // Both < tests are false when a not-a-number is involved, which would make it equal to
            // every number and break the strict order that IndexEntryLess needs. Hence two of them
            // compare as 0, and one against 1.5 gives -1.
            if (xn || yn) return xn == yn ? 0 : (xn ? -1 : 1);
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        case Storage::Text: {
            const int c = a.asText().compare(b.asText());
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        default: break;
        }
    }
    return Value::compare(a, b);
}

Outcome ObjectStore::lookup(ObjectId id, const Object *&out) const {
    if (!overlay_.empty()) {
        // A slot that is found but holds null marks a removed object: out becomes null with
        // success, and the table, which still has the old form, is not asked.
        if (const Shared<Object> *o = overlay_.find(id)) {
            out = o->get();
            return success();
        }
    }
    out = nullptr;
    return table_ ? table_->object(id, out) : success();
}

const Object *ObjectStore::find(ObjectId id) const {
    if (!overlay_.empty())
        if (const Shared<Object> *o = overlay_.find(id)) return o->get();
    return table_ ? table_->find(id) : nullptr;
}

size_t ObjectStore::instanceCount(ObjectId cls) const {
    size_t n = table_ ? table_->classCount(cls) : 0;
    auto it = classes_.find(cls);
    // With 10 instances in the table, 2 removed and 3 added this gives 11. The subtraction cannot
    // wrap, because removed lists only objects that the table counts.
    if (it != classes_.end()) n = n - it->second.removed.size() + it->second.added.size();
    return n;
}

Outcome ObjectStore::appendInstances(ObjectId cls, std::vector<ObjectId> &out) const {
    auto it = classes_.find(cls);
    const ClassDelta *delta = it == classes_.end() ? nullptr : &it->second;
    if (table_) {
        // The caller may have ids of other classes in out already; only those from here on are
        // filtered.
        const size_t first = out.size();
        BV_TRY(table_->appendExtent(cls, out));
        if (delta && !delta->removed.empty()) {
            // Both ascending: keep what is not removed.
            std::vector<ObjectId> removed;
            removed.reserve(delta->removed.size());
            delta->removed.visit([&](uint32_t id, char) {
                removed.push_back(id);
                return true;
            });
            // Compacts in place: an extent 3, 5, 8 with 5 removed writes 3 and 8 to the front and
            // resizes to them. One pass is enough because r only moves forward.
            size_t kept = first, r = 0;
            for (size_t i = first; i < out.size(); ++i) {
                while (r < removed.size() && removed[r] < out[i]) ++r;
                if (r < removed.size() && removed[r] == out[i]) continue;
                out[kept++] = out[i];
            }
            out.resize(kept);
        }
    }
    if (delta) {
        out.reserve(out.size() + delta->added.size());
        delta->added.visit([&](uint32_t id, char) {
            out.push_back(id);
            return true;
        });
    }
    return success();
}

void ObjectStore::beginChanges(uint64_t stamp) {
    // A stamp of 0 means that nothing is recorded: note and remove both test for it.
    stamp_ = stamp;
    changed_.clear();
}

void ObjectStore::forgetChanges() {
    stamp_ = 0;
    changed_.clear();
    changed_.shrink_to_fit();
}

namespace {

// The copy keeps the old stamp, so that note still sees the object as unchanged in the current
// transaction and records it.
Shared<Object> copyOf(const Object &o, int vacant) {
    auto copy = Shared<Object>::make();
    copy->id = o.id;
    copy->cls = o.cls;
    copy->values.reserve(o.values.size());
    for (size_t i = 0; i < o.values.size(); ++i)
        copy->values.push_back(static_cast<int>(i) == vacant ? Value() : o.values[i]);
    copy->successors = o.successors;
    copy->predecessors = o.predecessors;
    copy->stamp = o.stamp;
    return copy;
}

}  // namespace

Outcome ObjectStore::modify(ObjectId id, Object *&out, int vacant) {
    out = nullptr;
    if (Shared<Object> *slot = overlay_.findMutable(id)) {
        if (!*slot) return success();  // removed
        // A slot shared with another copy of the store is replaced by its own object first;
        // writing in place would change the other state too.
        if (!slot->unique()) *slot = copyOf(**slot, vacant);
        out = slot->get();
        note(*out);
        return success();
    }
    const Object *stored = nullptr;
    if (table_) BV_TRY(table_->object(id, stored));
    if (!stored) return success();
    Shared<Object> copy = copyOf(*stored, vacant);
    out = copy.get();
    overlay_.set(id, std::move(copy));
    note(*out);
    return success();
}

Object *ObjectStore::insert(Object o) {
    // Both ids are read before the move empties the way to them.
    const ObjectId id = o.id, cls = o.cls;
    Shared<Object> made = Shared<Object>::make(std::move(o));
    Object *out = made.get();
    overlay_.set(id, std::move(made));
    classes_[cls].added.set(id, 1);
    note(*out);
    return out;
}

void ObjectStore::put(Shared<Object> o) {
    const ObjectId id = o->id, cls = o->cls;
    // An object of the table is already in its class's extent; listing it in added as well would
    // count it twice.
    if (!fromTable(id)) classes_[cls].added.set(id, 1);
    overlay_.set(id, std::move(o));
}

void ObjectStore::putOlder(Shared<Object> o) {
    const ObjectId id = o->id;
    // No fromTable test here: the id is below the table's next id, so the test would say yes
    // although the table lacks the object, and the class would miss an instance.
    classes_[o->cls].added.set(id, 1);
    overlay_.set(id, std::move(o));
}

void ObjectStore::remove(ObjectId id, ObjectId cls) {
    ClassDelta &delta = classes_[cls];
    if (fromTable(id)) {
        // The null entry hides the table's form. An object that the table never had needs no such
        // mark, so its entry is simply erased.
        overlay_.set(id, Shared<Object>());
        delta.removed.set(id, 1);
    } else {
        overlay_.erase(id);
        delta.added.erase(id);
    }
    // There is no object left to stamp, so the id is recorded directly, even when an earlier
    // change has recorded it.
    if (stamp_) changed_.push_back(id);
}

const IndexEntries *ObjectStore::indexEntries(ObjectId index) const {
    auto it = indexes_.find(index);
    return it == indexes_.end() ? nullptr : &it->second;
}

void ObjectStore::addIndexEntry(ObjectId index, const Value &key, ObjectId id) {
    indexes_[index].insert(IndexEntry{key, id});
}

void ObjectStore::removeIndexEntry(ObjectId index, const Value &key, ObjectId id) {
    auto it = indexes_.find(index);
    if (it != indexes_.end()) it->second.erase(IndexEntry{key, id});
}

}  // namespace bv
