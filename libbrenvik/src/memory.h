// Names handed out to callers (the BvM operations), tracked so that BvMFree releases exactly
// those: a null pointer, a pointer released already or one the library never handed out is left
// alone.
#pragma once

#include <string>

namespace bv {

// A NUL-terminated copy of text, owned by the caller until releaseName.
char *handOutName(const std::string &text);
// Releases a handed-out name; false (nothing done) for any other pointer.
bool releaseName(void *name);
// Number of names handed out and not released (tests).
size_t handedOutNames();

}  // namespace bv
