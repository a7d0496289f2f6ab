// Selection table. Membership changes made by removals inside a transaction are recorded so that
// an abort restores them.
#include "selections.h"

#include <algorithm>

#include "process_state.h"

namespace bv {
namespace {

SelectionTable &table() { return processState().selections; }

Outcome checkSelectionName(const std::string &name) {
    if (name.empty() || name.size() > 255)
        return failure(Status::INVALNAMESIZE, "a selection name has 1 to 255 characters");
    return success();
}

// Names are unique per connection, so two connections may use the same one. Handles start at 1, so
// passing 0 as except leaves no selection out. The at() call relies on c.selections listing live
// handles only.
Outcome nameFree(Connection &c, const std::string &name, int32_t except) {
    for (int32_t h : c.selections) {
        const Selection &s = table().live.at(h);
        if (s.handle != except && s.name == name)
            return failure(Status::SELECTIONEXISTS, "a selection named " + name + " exists");
    }
    return success();
}

// "selection_<number>" for the number the new selection gets. A number whose name a selection of
// c already has (one the user chose) is used up and skipped: an automatic name never collides.
std::string automaticName(Connection &c, SelectionTable &t) {
    for (;; ++t.nextHandle) {
        std::string name = "selection_" + std::to_string(t.nextHandle);
        if (t.nextHandle == INT32_MAX || nameFree(c, name, 0).ok()) return name;
    }
}

Outcome checkMember(const Database &db, ObjectId cls, ObjectId obj) {
    bool member = false;
    BV_TRY(db.isInstanceOf(obj, cls, member));
    if (!member)
        return failure(Status::TYPEMISMATCH, "object " + std::to_string(obj) + " is not an instance of class " +
                                                 db.schema.findClass(cls)->name);
    return success();
}

}  // namespace

Outcome createSelectionFromIds(Connection &c, const Database &db, const std::string &name,
                               ObjectId cls, const std::vector<ObjectId> &ids, int32_t &handle) {
    const ClassDef *k = nullptr;
    BV_TRY(db.schema.classById(cls, k));
    SelectionTable &t = table();
    std::string chosen = name.empty() ? automaticName(c, t) : name;
    if (t.nextHandle == INT32_MAX) return failure(Status::EXCEEDSLIMIT, "no selection handles are left");
    BV_TRY(checkSelectionName(chosen));
    BV_TRY(nameFree(c, chosen, 0));
    Selection s;
    for (ObjectId id : ids) {
        db.store.trimDecoded();
        BV_TRY(checkMember(db, cls, id));
        if (s.memberSet.insert(id).second) s.members.push_back(id);
    }
    s.handle = t.nextHandle++;
    s.connection = c.handle;
    s.name = std::move(chosen);
    s.cls = cls;
    handle = s.handle;
    t.live.emplace(handle, std::move(s));
    c.selections.push_back(handle);
    return success();
}

Outcome createSelection(Connection &c, const Database &db, const std::string &name, ObjectId cls,
                        int32_t &handle) {
    return createSelectionFromIds(c, db, name, cls, {}, handle);
}

Outcome findSelection(Connection &c, int32_t handle, Selection *&out) {
    auto it = table().live.find(handle);
    // A handle owned by another connection is reported exactly like one that does not exist.
    if (it == table().live.end() || it->second.connection != c.handle)
        return failure(Status::INVALSELECTION, "no selection with number " + std::to_string(handle));
    out = &it->second;
    return success();
}

Outcome findSelectionByName(Connection &c, const std::string &name, Selection *&out) {
    for (int32_t h : c.selections) {
        Selection &s = table().live.at(h);
        if (s.name == name) {
            out = &s;
            return success();
        }
    }
    return failure(Status::NOSUCHSELECTION, "no selection named " + name);
}

Outcome latestSelection(Connection &c, Selection *&out) {
    if (c.selections.empty()) return failure(Status::NOSUCHSELECTION, "no selection has been made");
    // Handles are appended on creation and taken out when freed, so the last is the newest
    // selection still live.
    out = &table().live.at(c.selections.back());
    return success();
}

Outcome addToSelection(Connection &, const Database &db, Selection &s, ObjectId obj) {
    BV_TRY(checkMember(db, s.cls, obj));
    if (s.memberSet.insert(obj).second) s.members.push_back(obj);
    return success();
}

Outcome renameSelection(Connection &c, Selection &s, const std::string &newName) {
    BV_TRY(checkSelectionName(newName));
    // Leaving out the selection's own handle lets it be renamed to the name it already has.
    BV_TRY(nameFree(c, newName, s.handle));
    s.name = newName;
    return success();
}

Outcome freeSelection(Connection &c, int32_t handle) {
    Selection *s = nullptr;
    BV_TRY(findSelection(c, handle, s));
    table().live.erase(handle);
    c.selections.erase(std::remove(c.selections.begin(), c.selections.end(), handle), c.selections.end());
    // Removals recorded for this selection have nothing left to restore, so they go with it.
    auto &undo = c.access.selectionUndo;
    undo.erase(std::remove_if(undo.begin(), undo.end(), [&](const SelectionUndo &u) { return u.selection == handle; }),
               undo.end());
    return success();
}

void freeSelectionsOf(Connection &c) {
    for (int32_t h : c.selections) table().live.erase(h);
    c.selections.clear();
    c.access.selectionUndo.clear();
}

Outcome removeObject(Connection &c, Database &db, ObjectId obj) {
    // The database removal comes first: if it fails, no selection has been touched.
    BV_TRY(db.removeObject(obj));
    // Every selection on this database in the process loses it, not only c's own.
    for (auto &entry : table().live) {
        Selection &s = entry.second;
        // Another connection's selection is affected only if that connection is open on the same
        // database file.
        if (s.connection != c.handle) {
            Connection *owner = nullptr;
            if (!connection(s.connection, owner).ok() || !owner->connected || owner->paths.file != c.paths.file)
                continue;
        }
        if (!s.memberSet.erase(obj)) continue;
        auto it = std::find(s.members.begin(), s.members.end(), obj);
        size_t position = static_cast<size_t>(it - s.members.begin());
        s.members.erase(it);
        // The record goes to c even when the selection belongs to another connection, because it
        // is c's abort that brings the object back. The position is the one held just before the
        // removal.
        c.access.selectionUndo.push_back(SelectionUndo{s.handle, position, obj});
    }
    return success();
}

void undoSelectionChanges(Connection &c) {
    auto &undo = c.access.selectionUndo;
    // Positions are valid only in reverse order. From [a, b, c], removing b and then c records
    // position 1 twice. Going backwards, c returns at 1, then b at 1, which gives [a, b, c] again.
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
        auto found = table().live.find(it->selection);
        if (found == table().live.end()) continue;
        Selection &s = found->second;
        // An object that is already a member again is not inserted a second time.
        if (!s.memberSet.insert(it->object).second) continue;
        // The list may now be shorter than when the position was recorded, so the position is
        // limited to its end.
        size_t at = std::min(it->position, s.members.size());
        s.members.insert(s.members.begin() + static_cast<std::ptrdiff_t>(at), it->object);
    }
    undo.clear();
    // Objects the transaction made are gone with it.
    ObjectId first = c.access.firstNewId;
    if (first == 0) return;
    for (int32_t h : c.selections) {
        Selection &s = table().live.at(h);
        s.members.erase(std::remove_if(s.members.begin(), s.members.end(),
                                       [&](ObjectId id) {
                                           // Identifiers from first upwards belong to the
                                           // transaction: with first 100, object 99 stays and 100
                                           // goes. The set is updated together with the vector so
                                           // that both keep the same members.
                                           if (id < first) return false;
                                           s.memberSet.erase(id);
                                           return true;
                                       }),
                        s.members.end());
    }
}

}  // namespace bv
