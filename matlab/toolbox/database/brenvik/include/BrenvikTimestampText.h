// Timestamp text: a timestamp record as the 27 characters "02-Feb-1999 08:33:21.123456", written
// through the library's printer into a buffer preset with that template, so that a printer that
// writes nothing leaves the template.
#pragma once

#include <cstddef>

#include "mex.h"

#include "brenvik.h"

// 27 characters and the terminating zero byte.
constexpr std::size_t kBrenvikTimestampTextSize = 28;

// Writes the record's text into text; it always ends within the buffer, whatever the printer did.
void BrenvikTimestampText(const BvTimestamp &record, char (&text)[kBrenvikTimestampTextSize]);

// The record's text as a MATLAB string.
mxArray *BrenvikTimestampResult(const BvTimestamp &record);
