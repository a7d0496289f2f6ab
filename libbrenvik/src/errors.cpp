/*
 * Keeps one process-wide text for the last failure, overwritten whenever a new one is set.
 */
#include "errors.h"

namespace bv {
namespace {
std::string &lastErrorText() {
    static std::string text;
    return text;
}
}  // namespace

void setLastError(std::string text) { lastErrorText() = std::move(text); }

const char *lastError() { return lastErrorText().c_str(); }

}  // namespace bv
