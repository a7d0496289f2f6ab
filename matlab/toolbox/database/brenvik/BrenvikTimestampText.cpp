// Timestamp records to their text, for the commands that read timestamp values.
#include "BrenvikTimestampText.h"

#include <cstring>

namespace {
const char kTemplate[kBrenvikTimestampTextSize] = "02-Feb-1999 08:33:21.123456";
const char kFormat[] = "%D-%b-%Y %H:%M:%S.%U";
}  // namespace

void BrenvikTimestampText(const BvTimestamp &record, char (&text)[kBrenvikTimestampTextSize]) {
    std::memcpy(text, kTemplate, sizeof text);
    BvTimePrint(record, kFormat, text, sizeof text);
    text[sizeof text - 1] = '\0';
}

mxArray *BrenvikTimestampResult(const BvTimestamp &record) {
    char text[kBrenvikTimestampTextSize];
    BrenvikTimestampText(record, text);
    return mxCreateString(text);
}
