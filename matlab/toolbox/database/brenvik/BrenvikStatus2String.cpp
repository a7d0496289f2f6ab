// Status names from the one table in brenvik.h, which carries both message numbers.
#include "BrenvikStatus.h"

#include <cstdio>

#include "brenvik.h"

#ifndef BRENVIK_NUMBERING
#error "BRENVIK_NUMBERING must be 1 or 2"
#endif

namespace {
// One status name with its full code in each of the two numberings.
struct StatusEntry {
    const char *name;
    int32_t code1;
    int32_t code2;
};

// Turns one table row into an entry; both codes get the same severity and differ only by message
// number.
#define BRENVIK_STATUS_ENTRY(name, m1, m2, sev) \
    {"BRENVIK_" #name, BRENVIK_STATUS_CODE(m1, sev), BRENVIK_STATUS_CODE(m2, sev)},
constexpr StatusEntry kStatuses[] = {BRENVIK_STATUS_TABLE(BRENVIK_STATUS_ENTRY)};
#undef BRENVIK_STATUS_ENTRY
// Adding or removing a table row stops the build until this count is changed too.
static_assert(sizeof(kStatuses) / sizeof(kStatuses[0]) == 220, "220 status names");

// A numbering other than 2 is read as 1.
int32_t CodeIn(const StatusEntry &entry, int numbering) {
    return numbering == 2 ? entry.code2 : entry.code1;
}

// The entry whose code in the numbering is status; null when there is none.
const StatusEntry *Find(int32_t status, int numbering) {
    // The first match wins, so table order decides if two rows share a code.
    for (const StatusEntry &entry : kStatuses)
        if (CodeIn(entry, numbering) == status) return &entry;
    return nullptr;
}
}  // namespace

const char *BrenvikStatusName(int32_t status, int numbering) {
    const StatusEntry *entry = Find(status, numbering);
    return entry ? entry->name : nullptr;
}

// A status with no entry comes back unchanged, still in the from numbering.
int32_t BrenvikRenumber(int32_t status, int from, int to) {
    const StatusEntry *entry = Find(status, from);
    return entry ? CodeIn(*entry, to) : status;
}

const char *BrenvikStatus2String(int32_t status) {
    if (const char *name = BrenvikStatusName(status, BRENVIK_NUMBERING)) return name;
    // An unlisted status is described on stdout, where the low bit picks the word: 3 prints
    // Success, 4 prints Failure. The caller still gets a non-null text.
    std::printf("BrenvikStatus2String (0x0%x)!\n%s -> %s\n", static_cast<unsigned>(status),
                (status & 1) ? "Success" : "Failure", BvError());
    std::fflush(stdout);
    return "UNKNOWN_STATUS";
}
