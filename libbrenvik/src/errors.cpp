/*
 * Both functions work on one string inside processState(); lastError() returns that string's own
 * buffer, uncopied.
 */
#include "errors.h"

#include "process_state.h"

namespace bv {
namespace {
std::string &lastErrorText() { return processState().lastError; }
}  // namespace

void setLastError(std::string text) { lastErrorText() = std::move(text); }

const char *lastError() { return lastErrorText().c_str(); }

}  // namespace bv
