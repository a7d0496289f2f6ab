// Timestamp text: the library's printer and parser.
//
// Directives of the printer: %D day (2 digits), %b month ("Jan" .. "Dec"; "???" for a month out of
// range), %Y year (4 digits), %H hour, %M minute, %S second (2 digits each), %U microseconds (6
// digits), %% a percent sign; any other character, and a % before any other character, is copied.
// The parser reads exactly the layout "DD-Mon-YYYY HH:MM:SS.UUUUUU" ("02-Feb-1999 08:33:21.123456",
// the month word in any case: "feb" and "FEB" are February too) and refuses impossible dates and
// times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "brenvik.h"

namespace bv {

// Writes t through format into buf, never more than size bytes including the terminating NUL
// (always written when size > 0; output that does not fit is cut). Returns the length of the text
// written, without the NUL.
size_t printTimestamp(const BvTimestamp &t, const char *format, char *buf, size_t size);
// The whole text of t through format.
std::string formatTimestamp(const BvTimestamp &t, const char *format = "%D-%b-%Y %H:%M:%S.%U");
// Parses the layout above into out; false (out unchanged) for any other text or an impossible
// date.
bool extractTimestamp(const char *text, BvTimestamp &out);

}  // namespace bv
