/*
 * Checks pointer arguments, hands identifier lists to callers and looks up classes, reporting each
 * result as an Outcome. The class lookups leave searching and failing to the schema: a name is
 * first turned into an identifier, and that into a definition.
 */
#include "objects_ops.h"

#include <algorithm>

namespace bv {

Outcome requirePlaces(const char *operation, std::initializer_list<Place> places) {
    for (const Place &p : places)
        if (p.place == nullptr)
            return failure(Status::NULLPOINTER,
                           std::string(operation) + ": " + p.what + " is a null pointer");
    return success();
}

Outcome deliverIds(const std::vector<ObjectId> &ids, uint32_t *count, uint32_t *list) {
    const uint32_t total = static_cast<uint32_t>(ids.size());
    if (list == nullptr) {
        *count = total;
        return success();
    }
    // The capacity must be read before *count is overwritten with the total. With room for 2 and 5
    // ids, 2 are copied, *count becomes 5 and ARRAYTOOSMALL is returned.
    const uint32_t room = *count;
    std::copy_n(ids.begin(), std::min(room, total), list);
    *count = total;
    if (total > room)
        return failure(Status::ARRAYTOOSMALL, "the list has room for " + std::to_string(room) +
                                                  " identifiers; there are " +
                                                  std::to_string(total));
    return success();
}

Outcome classNamed(const Database &db, const char *name, const ClassDef *&out) {
    ObjectId id = 0;
    BV_TRY(db.schema.classByName(name, id));
    return db.schema.classById(id, out);
}

Outcome classNumbered(const Database &db, ObjectId id, const ClassDef *&out) {
    return db.schema.classById(id, out);
}

}  // namespace bv
