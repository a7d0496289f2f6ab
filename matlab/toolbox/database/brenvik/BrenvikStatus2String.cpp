// Status names from the one table in brenvik.h, which carries both message numbers.
#include "BrenvikStatus.h"

#include <cstdio>

#include "brenvik.h"

#ifndef BRENVIK_NUMBERING
#error "BRENVIK_NUMBERING must be 1 or 2"
#endif

namespace {
struct StatusEntry {
    const char *name;
    int32_t code1;
    int32_t code2;
};

#define BRENVIK_STATUS_ENTRY(name, m1, m2, sev) \
    {"BRENVIK_" #name, BRENVIK_STATUS_CODE(m1, sev), BRENVIK_STATUS_CODE(m2, sev)},
constexpr StatusEntry kStatuses[] = {BRENVIK_STATUS_TABLE(BRENVIK_STATUS_ENTRY)};
#undef BRENVIK_STATUS_ENTRY
static_assert(sizeof(kStatuses) / sizeof(kStatuses[0]) == 220, "220 status names");
}  // namespace

const char *BrenvikStatusName(int32_t status, int numbering) {
    for (const StatusEntry &entry : kStatuses)
        if ((numbering == 2 ? entry.code2 : entry.code1) == status) return entry.name;
    return nullptr;
}

int32_t BrenvikRenumber(int32_t status, int from, int to) {
    for (const StatusEntry &entry : kStatuses)
        if ((from == 2 ? entry.code2 : entry.code1) == status)
            return to == 2 ? entry.code2 : entry.code1;
    return status;
}

const char *BrenvikStatus2String(int32_t status) {
    if (const char *name = BrenvikStatusName(status, BRENVIK_NUMBERING)) return name;
    std::printf("BrenvikStatus2String (0x0%x)!\n%s -> %s\n", static_cast<unsigned>(status),
                (status & 1) ? "Success" : "Failure", BvError());
    std::fflush(stdout);
    return "UNKNOWN_STATUS";
}
