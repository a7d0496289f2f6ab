/*
 * Turns doubles and number texts into 32-bit integers, clamping for the signed form and wrapping
 * for the unsigned one, and checks array sizes in 64 bits.
 */
#include "BrenvikNumber.h"

#include <cmath>
#include <cstdlib>

int32_t BrenvikSignedForm(double value) {
    if (std::isnan(value)) return std::signbit(value) ? INT32_MIN : INT32_MAX;
    if (value >= 2147483648.0) return INT32_MAX;
    // -2147483648.5 gets past this test, since it truncates to INT32_MIN.
    if (value <= -2147483649.0) return INT32_MIN;
    return static_cast<int32_t>(value);  // truncates toward zero
}

uint32_t BrenvikUnsignedForm(double value) {
    if (!std::isfinite(value)) return 0;
    double whole = std::trunc(value);
    if (whole >= 0.0 && whole < 4294967296.0) return static_cast<uint32_t>(whole);
    double wrapped = std::fmod(whole, 4294967296.0);  // keeps the sign of whole
    // Lifts a negative remainder into range: -1 becomes 4294967295.
    if (wrapped < 0.0) wrapped += 4294967296.0;
    return static_cast<uint32_t>(wrapped);
}

int32_t BrenvikNumberText(const char *text) {
    return BrenvikSignedForm(std::strtod(text, nullptr));
}

bool BrenvikRoomBytes(uint32_t count, uint32_t each, uint64_t limit, uint64_t &bytes) {
    const uint64_t wanted = static_cast<uint64_t>(count) * each;
    if (wanted > limit) return false;
    bytes = wanted;
    return true;
}
