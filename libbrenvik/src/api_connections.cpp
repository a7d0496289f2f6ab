// C entries of connections, options and database creation: each checks its pointers, then the
// handle, then the state, then does the work through one engine call. Numbering 1 throughout.
#include "brenvik.h"
#include "connections.h"
#include "status.h"
#include "storage.h"

namespace {
// Handed to each guard() call in this file, so the BvStatus values returned here belong to one
// numbering.
constexpr int kNumbering = 1;
}

// The null test has to come first, because the failure text appends host to a std::string, which a
// null pointer must not reach. The host is judged before the file is made, so an unknown host
// leaves no new database behind. The host serves just for that test: createDatabaseFile gets the
// name alone.
extern "C" BV_API BvStatus BvCreateDatabase(const char *host, const char *name) {
    return bv::guard(kNumbering, [&]() -> bv::Outcome {
        if (!host || !name) return bv::failure(bv::Status::NULLPOINTER, "a host and a database name are needed");
        if (!bv::isServedHost(host)) return bv::failure(bv::Status::NOSUCHHOST, std::string("unknown host ") + host);
        return bv::createDatabaseFile(name);
    });
}

extern "C" BV_API BvStatus BvAllocateConnection(int32_t *connection) {
    return bv::guard(kNumbering, [&]() -> bv::Outcome {
        if (!connection) return bv::failure(bv::Status::NULLPOINTER, "no place for the connection handle");
        return bv::allocateConnection(*connection);
    });
}

// Host and database must be given. User and password go on to connectDatabase as they came, null
// included, so what a missing one means is decided there.
extern "C" BV_API BvStatus BvConnectDatabase(int32_t connection, const char *host, const char *database,
                                             const char *user, const char *password) {
    return bv::guard(kNumbering, [&]() -> bv::Outcome {
        if (!host || !database) return bv::failure(bv::Status::NULLPOINTER, "a host and a database name are needed");
        return bv::connectDatabase(connection, host, database, user, password);
    });
}

extern "C" BV_API BvStatus BvDisconnectDatabase(int32_t connection) {
    return bv::guard(kNumbering, [&]() -> bv::Outcome { return bv::disconnectDatabase(connection); });
}

extern "C" BV_API BvStatus BvFreeConnection(int32_t connection) {
    return bv::guard(kNumbering, [&]() -> bv::Outcome { return bv::freeConnection(connection); });
}

extern "C" BV_API BvStatus BvSetCurrentConnection(int32_t connection) {
    return bv::guard(kNumbering, [&]() -> bv::Outcome { return bv::setCurrentConnection(connection); });
}

extern "C" BV_API BvStatus BvNoCurrentConnection(void) {
    return bv::guard(kNumbering, []() -> bv::Outcome { return bv::noCurrentConnection(); });
}

// Returns the handle itself instead of a status and does not pass through guard(), so this call
// reports no failure to its caller.
extern "C" BV_API int32_t BvCurrentConnection(void) { return bv::currentConnectionHandle(); }

extern "C" BV_API BvStatus BvSetConnectionOption(int32_t connection, int32_t option, int32_t value) {
    return bv::guard(kNumbering, [&]() -> bv::Outcome { return bv::setConnectionOption(connection, option, value); });
}
