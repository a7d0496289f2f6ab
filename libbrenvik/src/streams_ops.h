// What the stream and selection entries share beyond the engine: the numberings they return and
// the failure for a null place.
#pragma once

#include "status.h"

namespace bv {

constexpr int kNumbering1 = 1;
constexpr int kNumbering2 = 2;

// BRENVIK_NULLPOINTER "<what> is a null pointer".
Outcome nullPlace(const char *what);

}  // namespace bv
