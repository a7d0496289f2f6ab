// Streams: snapshot iterators over objects or properties.
//
// A stream copies the identifiers it will yield when it is opened, so later changes (and the end of
// the transaction) never disturb it; stepping needs no transaction. An object stream is stepped
// with nextObject, a property stream with nextProperty (the other step gives BRENVIK_INVALSTREAM).
// After the last item every step gives BRENVIK_ENDOFSTREAM, again and again, until the stream is
// closed. Handles are 1, 2, 3, ... never reused while the library is loaded; a stream belongs to
// the connection that opened it and is closed with it; a handle that names no open stream of the
// current connection gives BRENVIK_INVALSTREAM.
//
// The flag of a property stream is 1 for a property that the class defines itself and 0 for one
// that it inherits (attributes, relationships); for inverse relationships it is 1 when the
// relationship's destination is the class itself and 0 when it is a superclass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "connections.h"
#include "database.h"
#include "status.h"

namespace bv {

enum class StreamKind { Objects, Properties };

// Opens a stream over the given items (flags: one per item for a property stream, else empty).
Outcome openStream(Connection &c, StreamKind kind, std::vector<ObjectId> items,
                   std::vector<uint32_t> flags, int32_t &handle);

// The openers of the library's streams, each over the database that c reads.
// Instances of a class, with its subclasses when withSubclasses.
Outcome openInstancesStream(Connection &c, const Database &db, ObjectId cls, bool withSubclasses,
                            int32_t &handle);
// Instances of cls (with subclasses when asked) whose entry-point attribute holds key; attr 0 for
// any entry-point attribute.
Outcome openEntryPointStream(Connection &c, const Database &db, const std::string &key,
                             ObjectId cls, ObjectId attr, bool withSubclasses, int32_t &handle);
Outcome openSuccessorsStream(Connection &c, const Database &db, ObjectId obj, ObjectId rel,
                             int32_t &handle);
Outcome openPredecessorsStream(Connection &c, const Database &db, ObjectId obj, ObjectId rel,
                               int32_t &handle);
// Property streams over a class: its attributes, its relationships, and the relationships whose
// destination is it or a superclass (Schema::inverseRelationshipsOf).
Outcome openAttributesStream(Connection &c, const Database &db, ObjectId cls, int32_t &handle);
Outcome openRelationshipsStream(Connection &c, const Database &db, ObjectId cls,
                                int32_t &handle);
Outcome openInverseRelationshipsStream(Connection &c, const Database &db, ObjectId cls,
                                       int32_t &handle);
// The members of a selection of c, in order.
Outcome openSelectionStream(Connection &c, int32_t selection, int32_t &handle);

Outcome nextObject(Connection &c, int32_t handle, ObjectId &out);
Outcome nextProperty(Connection &c, int32_t handle, ObjectId &property, uint32_t &flag);
Outcome closeStream(Connection &c, int32_t handle);
// Closes every stream of a connection.
void closeStreamsOf(Connection &c);

}  // namespace bv
