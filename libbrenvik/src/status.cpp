/*
 * Maps each Status to its name and its two numeric codes through one table built from
 * BRENVIK_STATUS_TABLE, and turns an Outcome into the code a caller receives.
 */
#include "status.h"

#include "errors.h"

namespace bv {
namespace {

struct StatusRow {
    const char *name;
    int32_t code1;
    int32_t code2;
};

const StatusRow kStatusRows[] = {
#define BV_STATUS_ROW(name, m1, m2, sev) \
    {"BRENVIK_" #name, BRENVIK_STATUS_CODE(m1, sev), BRENVIK_STATUS_CODE(m2, sev)},
    BRENVIK_STATUS_TABLE(BV_STATUS_ROW)
#undef BV_STATUS_ROW
};

// The enum value is the index, with no range check, so the table's order must match the Status
// values.
const StatusRow &row(Status status) { return kStatusRows[static_cast<int>(status)]; }

}  // namespace

int32_t code(Status status, int numbering) {
    return numbering == 2 ? row(status).code2 : row(status).code1;
}

const char *statusName(Status status) { return row(status).name; }

bool isSuccess(Status status) { return (row(status).code1 & 1) != 0; }

// Only a failure replaces the last error; success leaves the earlier text standing. A failure
// without a message is recorded under its status name.
int32_t finish(const Outcome &outcome, int numbering) {
    if (!outcome.ok()) {
        std::string text = outcome.message();
        if (text.empty()) text = statusName(outcome.status());
        setLastError(std::move(text));
    }
    return code(outcome.status(), numbering);
}

}  // namespace bv
