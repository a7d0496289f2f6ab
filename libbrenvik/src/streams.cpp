// Stream table and the stream openers.
#include "streams.h"

#include <algorithm>

#include "process_state.h"
#include "selections.h"

namespace bv {
namespace {

// Keeps the open streams of all connections in one table of the process state, under handles that
// are unique across connections. The openers gather identifiers from the database or a selection
// and pass them to openStream, which stores them under a new handle. That handle is recorded
// twice, in the table and in the connection's own list, and closing has to clear both. Stepping
// and closing go through findStream first, so a connection reaches only its own streams.
StreamTable &table() { return processState().streams; }

// A handle that belongs to another connection gets the same answer as an unknown one. The pointer
// given back refers to the table's own entry, so stepping through it moves the stored position; it
// must not be used once the entry is erased.
Outcome findStream(Connection &c, int32_t handle, Stream *&out) {
    auto &open = table().open;
    auto it = open.find(handle);
    if (it == open.end() || it->second.connection != c.handle)
        return failure(Status::INVALSTREAM, "no open stream with handle " + std::to_string(handle));
    out = &it->second;
    return success();
}

Outcome endOfStream() { return failure(Status::ENDOFSTREAM, "end of stream"); }

// Property stream over a class's properties; flag 1 for the class's own ones.
Outcome openPropertyStream(Connection &c, const Database &db, ObjectId cls,
                           const std::vector<ObjectId> &(*all)(const ClassDef &),
                           const std::vector<ObjectId> &(*own)(const ClassDef &), int32_t &handle) {
    // Walks the full list and flags each property by looking it up in the class's own list. With
    // all = {3, 5, 9} and own = {9} the flags come out as {0, 0, 1}, in step with the items.
    const ClassDef *k = nullptr;
    BV_TRY(db.schema.classById(cls, k));
    std::vector<ObjectId> items = all(*k);
    std::vector<uint32_t> flags;
    for (ObjectId p : items) flags.push_back(std::count(own(*k).begin(), own(*k).end(), p) ? 1u : 0u);
    return openStream(c, StreamKind::Properties, std::move(items), std::move(flags), handle);
}

}  // namespace

Outcome openStream(Connection &c, StreamKind kind, std::vector<ObjectId> items,
                   std::vector<uint32_t> flags, int32_t &handle) {
    StreamTable &t = table();
    // Refused before the counter moves, since incrementing it past INT32_MAX would overflow. The
    // last handle ever given out is therefore INT32_MAX - 1.
    if (t.nextHandle == INT32_MAX) return failure(Status::EXCEEDSLIMIT, "no stream handles are left");
    // nextProperty reads flags at the same position as items, so a property stream needs as many
    // flags as items; any left out count as 0.
    if (kind == StreamKind::Properties) flags.resize(items.size(), 0);
    Stream s;
    s.handle = t.nextHandle++;
    s.connection = c.handle;
    s.kind = kind;
    s.items = std::move(items);
    s.flags = std::move(flags);
    handle = s.handle;
    t.open.emplace(handle, std::move(s));
    c.streams.push_back(handle);
    return success();
}

Outcome openInstancesStream(Connection &c, const Database &db, ObjectId cls, bool withSubclasses,
                            int32_t &handle) {
    std::vector<ObjectId> ids;
    BV_TRY(db.instances(cls, withSubclasses, ids));
    return openStream(c, StreamKind::Objects, std::move(ids), {}, handle);
}

Outcome openEntryPointStream(Connection &c, const Database &db, const std::string &key,
                             ObjectId cls, ObjectId attr, bool withSubclasses, int32_t &handle) {
    std::vector<ObjectId> ids;
    BV_TRY(db.entryPointMatches(key, cls, attr, withSubclasses, ids));
    return openStream(c, StreamKind::Objects, std::move(ids), {}, handle);
}

Outcome openSuccessorsStream(Connection &c, const Database &db, ObjectId obj, ObjectId rel,
                             int32_t &handle) {
    // The successors come back as a pointer to a list held elsewhere, so passing *list copies it,
    // and the stream keeps its own snapshot. The openers that fill a local vector can move theirs
    // instead.
    const std::vector<ObjectId> *list = nullptr;
    BV_TRY(db.successors(obj, rel, list));
    return openStream(c, StreamKind::Objects, *list, {}, handle);
}

Outcome openPredecessorsStream(Connection &c, const Database &db, ObjectId obj, ObjectId rel,
                               int32_t &handle) {
    std::vector<ObjectId> ids;
    BV_TRY(db.predecessors(obj, rel, ids));
    return openStream(c, StreamKind::Objects, std::move(ids), {}, handle);
}

Outcome openAttributesStream(Connection &c, const Database &db, ObjectId cls, int32_t &handle) {
    return openPropertyStream(
        c, db, cls, [](const ClassDef &k) -> const std::vector<ObjectId> & { return k.attributes; },
        [](const ClassDef &k) -> const std::vector<ObjectId> & { return k.ownAttributes; }, handle);
}

Outcome openRelationshipsStream(Connection &c, const Database &db, ObjectId cls, int32_t &handle) {
    return openPropertyStream(
        c, db, cls, [](const ClassDef &k) -> const std::vector<ObjectId> & { return k.relationships; },
        [](const ClassDef &k) -> const std::vector<ObjectId> & { return k.ownRelationships; }, handle);
}

Outcome openInverseRelationshipsStream(Connection &c, const Database &db, ObjectId cls,
                                       int32_t &handle) {
    const ClassDef *k = nullptr;
    BV_TRY(db.schema.classById(cls, k));
    std::vector<ObjectId> items = db.schema.inverseRelationshipsOf(cls);
    std::vector<uint32_t> flags;
    // The flag depends on the relationship's destination and not on a list of own properties,
    // which is why this opener does not use openPropertyStream.
    for (ObjectId r : items) flags.push_back(db.schema.findRelationship(r)->destination == cls ? 1u : 0u);
    return openStream(c, StreamKind::Properties, std::move(items), std::move(flags), handle);
}

Outcome openSelectionStream(Connection &c, int32_t selection, int32_t &handle) {
    Selection *s = nullptr;
    BV_TRY(findSelection(c, selection, s));
    return openStream(c, StreamKind::Objects, s->members, {}, handle);
}

Outcome nextObject(Connection &c, int32_t handle, ObjectId &out) {
    Stream *s = nullptr;
    BV_TRY(findStream(c, handle, s));
    if (s->kind != StreamKind::Objects)
        return failure(Status::INVALSTREAM, "stream " + std::to_string(handle) + " yields properties; step it with BvNextProperty");
    // The position stops at the item count and is not moved here, so further steps end the same
    // way. An empty stream ends on its first step.
    if (s->position >= s->items.size()) return endOfStream();
    out = s->items[s->position++];
    return success();
}

Outcome nextProperty(Connection &c, int32_t handle, ObjectId &property, uint32_t &flag) {
    Stream *s = nullptr;
    BV_TRY(findStream(c, handle, s));
    if (s->kind != StreamKind::Properties)
        return failure(Status::INVALSTREAM, "stream " + std::to_string(handle) + " yields objects; step it with BvNextObject");
    if (s->position >= s->items.size()) return endOfStream();
    // Property and flag are both read before the position moves, so they belong to the same item.
    // At the end or on a failure neither output is written.
    property = s->items[s->position];
    flag = s->flags[s->position];
    ++s->position;
    return success();
}

Outcome closeStream(Connection &c, int32_t handle) {
    Stream *s = nullptr;
    // The lookup serves only to refuse a handle that is not this connection's; the erasures below
    // go by the handle.
    BV_TRY(findStream(c, handle, s));
    table().open.erase(handle);
    c.streams.erase(std::remove(c.streams.begin(), c.streams.end(), handle), c.streams.end());
    return success();
}

void closeStreamsOf(Connection &c) {
    // Erases from the table directly, because closeStream would remove entries from c.streams
    // while this loop is walking it.
    for (int32_t h : c.streams) table().open.erase(h);
    c.streams.clear();
}

}  // namespace bv
