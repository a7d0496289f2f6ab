// C entries for the error text and the release of library-allocated names.
#include "brenvik.h"
#include "errors.h"
#include "memory.h"

extern "C" BV_API const char *BvError(void) { return bv::lastError(); }

extern "C" BV_API void BvMFree(void *name) {
    try {
        bv::releaseName(name);
    } catch (...) {
    }
}
