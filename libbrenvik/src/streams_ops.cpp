/*
 * Builds the shared failure for a null place, naming its argument.
 */
#include "streams_ops.h"

#include <string>

namespace bv {

Outcome nullPlace(const char *what) {
    return failure(Status::NULLPOINTER, std::string(what) + " is a null pointer");
}

}  // namespace bv
