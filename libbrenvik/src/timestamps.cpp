// The timestamp printer writes into a caller's buffer and never past its size; the parser reads
// one fixed layout and checks the date it names.
#include "timestamps.h"

#include <cctype>
#include <cstdio>

#include "values.h"

namespace bv {
namespace {

// Prints a BvTimestamp as text by walking a format string, and reads text of one fixed layout back
// into a BvTimestamp. Printing goes through a BoundedText, which drops what does not fit and ends
// the text with a NUL. Parsing moves one cursor through small readers that advance it when they
// succeed, and the fields reach the caller once isValidTimestamp has accepted them.
const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Appends to a bounded buffer, keeping room for the NUL.
class BoundedText {
public:
    BoundedText(char *buf, size_t size) : buf_(buf), size_(size) {}
    void add(const char *text, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            // One byte is held back for the NUL: with size 4, "abcd" stores "abc", drops the d and
            // leaves length_ at 3.
            if (length_ + 1 >= size_) return;
            buf_[length_++] = text[i];
        }
    }
    void add(char ch) { add(&ch, 1); }
    void number(unsigned value, int digits) {
        // digits is a least width, not a limit: 7 at width 2 gives "07", while 12345 at width 4
        // keeps all five digits.
        char tmp[16];
        int n = std::snprintf(tmp, sizeof tmp, "%0*u", digits, value);
        if (n > 0) add(tmp, static_cast<size_t>(n));
    }
    // The add calls leave the text unterminated, so this must run before buf is read as a string.
    // When size_ is above 0, length_ stays below it and the NUL lands inside the buffer.
    size_t finish() {
        if (size_ > 0) buf_[length_] = '\0';
        return length_;
    }

private:
    char *buf_;
    size_t size_;
    size_t length_ = 0;
};

bool readDigits(const char *&p, int count, unsigned &out) {
    unsigned v = 0;
    for (int i = 0; i < count; ++i) {
        // The NUL is no digit either, so a short text ends the loop before anything past its end
        // is read.
        if (p[i] < '0' || p[i] > '9') return false;
        v = v * 10 + static_cast<unsigned>(p[i] - '0');
    }
    p += count;
    out = v;
    return true;
}

// The month whose word starts the text, in any case ("Feb", "feb", "FEB"); 0 for none. Stops at
// the text's end.
int readMonth(const char *&p) {
    for (int m = 0; m < 12; ++m) {
        int i = 0;
        while (i < 3 && std::toupper(static_cast<unsigned char>(p[i])) ==
                            std::toupper(static_cast<unsigned char>(kMonths[m][i])))
            ++i;
        if (i == 3) {
            p += 3;
            return m + 1;
        }
    }
    return 0;
}

bool readChar(const char *&p, char ch) {
    if (*p != ch) return false;
    ++p;
    return true;
}

}  // namespace

size_t printTimestamp(const BvTimestamp &t, const char *format, char *buf, size_t size) {
    if (!buf || size == 0) return 0;
    BoundedText out(buf, size);
    for (const char *p = format ? format : ""; *p; ++p) {
        // A lone % at the end of the format is copied, since looking for a directive after it
        // would step onto the NUL and the loop would then run past it.
        if (*p != '%' || p[1] == '\0') {
            out.add(*p);
            continue;
        }
        switch (*++p) {
        case 'D': out.number(t.day, 2); break;
        case 'b':
            out.add(t.month >= 1 && t.month <= 12 ? kMonths[t.month - 1] : "???", 3);
            break;
        case 'Y': out.number(t.year, 4); break;
        case 'H': out.number(t.hour, 2); break;
        case 'M': out.number(t.minute, 2); break;
        case 'S': out.number(t.second, 2); break;
        case 'U': out.number(t.microseconds, 6); break;
        case '%': out.add('%'); break;
        default:
            out.add('%');
            out.add(*p);
            break;
        }
    }
    return out.finish();
}

std::string formatTimestamp(const BvTimestamp &t, const char *format) {
    char buf[256];
    printTimestamp(t, format, buf, sizeof buf);
    return buf;
}

bool extractTimestamp(const char *text, BvTimestamp &out) {
    if (!text) return false;
    const char *p = text;
    unsigned day, year, hour, minute, second, micro;
    if (!readDigits(p, 2, day) || !readChar(p, '-')) return false;
    const int month = readMonth(p);
    if (month == 0) return false;
    if (!readChar(p, '-') || !readDigits(p, 4, year) || !readChar(p, ' ') ||
        !readDigits(p, 2, hour) || !readChar(p, ':') || !readDigits(p, 2, minute) ||
        !readChar(p, ':') || !readDigits(p, 2, second) || !readChar(p, '.') ||
        !readDigits(p, 6, micro) || *p != '\0')
        return false;
    BvTimestamp t;
    t.year = static_cast<uint16_t>(year);
    t.month = static_cast<uint16_t>(month);
    t.day = static_cast<uint16_t>(day);
    t.hour = static_cast<uint16_t>(hour);
    t.minute = static_cast<uint16_t>(minute);
    t.second = static_cast<uint16_t>(second);
    t.microseconds = micro;
    // The readers check digits and separators, not meaning: a text naming 30-Feb-2001 gets this
    // far and is refused here.
    if (!isValidTimestamp(t)) return false;
    out = t;
    return true;
}

}  // namespace bv
