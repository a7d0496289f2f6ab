// Connection option names and value names. Each table is compared exactly, in order.
#include "BrenvikOption.h"

#include <cstring>

#include "BrenvikNumber.h"

namespace {
struct NamedNumber {
    const char *name;
    int32_t number;
};

// Returns the number of the first entry whose name matches exactly, case included, or otherwise
// when none does. N is deduced from the table, so a new row needs no count to be updated.
template <std::size_t N>
int32_t lookUp(const NamedNumber (&table)[N], const char *name, int32_t otherwise) {
    for (const NamedNumber &entry : table)
        if (std::strcmp(name, entry.name) == 0) return entry.number;
    return otherwise;
}

// These numbers are the case labels of BrenvikOptionValueReader, so a new option needs a row here
// and a case there.
constexpr NamedNumber kOptions[] = {
    {"BV_SERVER_EXECUTION_PRIORITY", 0},
    {"BV_LOCK_WAIT_TIME", 1},
    {"BV_DATA_ACCESS_MODE", 2},
    {"BV_LOCKING_POLICY", 3},
};
constexpr NamedNumber kPriorities[] = {
    {"BV_MIN_SERVER_EXECUTION_PRIORITY", 0},
    {"BV_NORMAL_SERVER_EXECUTION_PRIORITY", 1},
    {"BV_ABOVE_NORMAL_SERVER_EXECUTION_PRIORITY", 2},
    {"BV_MAX_SERVER_EXECUTION_PRIORITY", 3},
};
constexpr NamedNumber kWaitTimes[] = {
    {"BV_NO_WAIT", 0},
    {"BV_WAIT_FOREVER", -1},
};
constexpr NamedNumber kAccessModes[] = {
    {"BV_DATA_MODIFICATION", 0},
    {"BV_DATA_READONLY", 1},
    {"BV_DATA_DEFINITION", 2},
};
constexpr NamedNumber kLockingPolicies[] = {
    {"BV_DEFAULT_ACCESS", 0},
    {"BV_ACCESS_FOR_UPDATE", 1},
};
}  // namespace

// -1 is not the number of an option, and BrenvikOptionValueReader answers it with null.
int32_t BrenvikString2ConnectionOption(const char *name) { return lookUp(kOptions, name, -1); }

int32_t BrenvikString2ServerExecutionPriority(const char *name) {
    return lookUp(kPriorities, name, -1);
}

int32_t BrenvikString2LockWaitTime(const char *name) {
    // A text outside the table is read as a number, so "30" gives 30. Here -1 is a real value,
    // BV_WAIT_FOREVER, and cannot mark an unknown name as it does in the other value readers.
    return lookUp(kWaitTimes, name, BrenvikNumberText(name));
}

int32_t BrenvikString2DataAccessMode(const char *name) { return lookUp(kAccessModes, name, -1); }

int32_t BrenvikString2LockingPolicy(const char *name) { return lookUp(kLockingPolicies, name, -1); }

// Picks the reader for an option's value names. The result is null for options outside 0 to 3, so
// it must be tested before it is called.
BrenvikOptionValueRoutine BrenvikOptionValueReader(int32_t option) {
    switch (option) {
    case 0: return BrenvikString2ServerExecutionPriority;
    case 1: return BrenvikString2LockWaitTime;
    case 2: return BrenvikString2DataAccessMode;
    case 3: return BrenvikString2LockingPolicy;
    default: return nullptr;
    }
}
