// C entries of transactions and version access, on the current connection. Numbering 1.
#include "brenvik.h"
#include "connections.h"
#include "status.h"
#include "transactions.h"

namespace {
constexpr int kNumbering = 1;

// Runs work on the current connection.
template <class Work>
BvStatus onCurrent(Work &&work) {
    // The connection is looked up afresh on each call, so work applies to whichever one is current
    // then. If another connection is made current between start and commit, the commit goes to
    // that other one.
    return bv::guard(kNumbering, [&]() -> bv::Outcome {
        bv::Connection *c = nullptr;
        BV_TRY(bv::currentConnection(c));
        return work(*c);
    });
}
}  // namespace

extern "C" BV_API BvStatus BvStartTransaction(int32_t number) {
    // Capturing by reference is enough here, since work is called before onCurrent returns and is
    // not kept.
    return onCurrent([&](bv::Connection &c) { return bv::startTransaction(c, number); });
}

// Both pointers are handed on unchanged; commitTransaction decides what a null prefix or
// versionName means.
extern "C" BV_API BvStatus BvCommitTransaction(const char *prefix, const char **versionName) {
    return onCurrent([&](bv::Connection &c) { return bv::commitTransaction(c, prefix, versionName); });
}

extern "C" BV_API BvStatus BvAbortTransaction(void) {
    return onCurrent([](bv::Connection &c) { return bv::abortTransaction(c); });
}

extern "C" BV_API BvStatus BvStartVersionAccess(const char *versionName) {
    return onCurrent([&](bv::Connection &c) { return bv::startVersionAccess(c, versionName); });
}

extern "C" BV_API BvStatus BvEndVersionAccess(void) {
    return onCurrent([](bv::Connection &c) { return bv::endVersionAccess(c); });
}
