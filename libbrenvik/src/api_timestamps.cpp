// C entries for timestamp text.
#include "brenvik.h"
#include "timestamps.h"

extern "C" BV_API int32_t BvTimePrint(BvTimestamp t, const char *format, char *buffer,
                                      uint32_t size) {
    return static_cast<int32_t>(bv::printTimestamp(t, format, buffer, size));
}

// Returns 1 when the text was read and 0 otherwise. A null t also gives 0, tested before it is
// dereferenced.
extern "C" BV_API int32_t BvTimeExtract(const char *text, BvTimestamp *t) {
    if (!t) return 0;
    return bv::extractTimestamp(text, *t) ? 1 : 0;
}
