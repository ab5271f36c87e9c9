/*
 * Calculates with times held as milliseconds, turns them into text and back by letter patterns,
 * and takes them from OLE dates. The arithmetic reduces its result to one day and can report the
 * whole days it passed; a null left operand counts as midnight and a null right operand changes
 * nothing. Formatting and parsing walk a pattern in runs of equal letters, so both depend on the
 * same run counter. OLE conversion rounds to milliseconds once, and the date and time parts must
 * agree on that rounding.
 */
#include "utility/XDateTime.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr std::int64_t kDayMs = XTime::kDay;

// A time parse run collects at most this many digits; more fails the parse.
constexpr int kMaxRunDigits = 11;

// Pads with leading zeros up to minDigits, so 7 with 3 digits gives "007"; a negative value is not
// padded. Twelve bytes hold the longest int, a sign and ten digits.
void AppendNumber(std::string& out, int value, int minDigits)
{
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (int n = static_cast<int>(end - digits); n < minDigits && value >= 0; ++n) {
        out += '0';
    }
    out.append(digits, end);
}

bool IsTimeLetter(char upper)
{
    return upper == 'A' || upper == 'H' || upper == 'L' || upper == 'N' || upper == 'S';
}

// Length of the run of the letter at p, either case.
std::size_t RunLength(const char* p)
{
    // The caller must not stand on the terminator: the loop ends only at a byte that differs from
    // the first one.
    const char letter = AsciiToUpper(*p);
    std::size_t n = 0;
    while (AsciiToUpper(p[n]) == letter) {
        ++n;
    }
    return n;
}

// The rounded milliseconds of an OLE date's time of day, 0 to one whole day
// inclusive. The fraction counts from midnight whatever the sign of the date.
std::int64_t OleDayMilliseconds(double oleDate)
{
    // For -1.25 the whole part is -1 and the fraction 0.25, a quarter of a day, so the time is
    // 06:00.
    const double fraction = std::fabs(oleDate - std::trunc(oleDate));
    return std::llround(fraction * static_cast<double>(kDayMs));
}

}  // namespace

void XTime::Subtract(XTime b)
{
    if (b.IsNull()) {
        return;
    }
    std::int64_t a = IsNull() ? 0 : ms;
    // Lending a day keeps the difference from going negative: 01:00 minus 02:00 becomes 25 h minus
    // 2 h, which is 23:00. A day that was not needed is taken off again below.
    if (a < kDayMs) {
        a += kDayMs;
    }
    a -= b.ms % kDayMs;
    if (a >= kDayMs) {
        a %= kDayMs;
    }
    ms = static_cast<std::int32_t>(a);
}

void XTime::Add(XTime b, int* carry)
{
    if (carry != nullptr) {
        *carry = 0;
    }
    if (b.IsNull()) {
        return;
    }
    // Whole days in b go straight to the carry, and only its rest is added to the time. 23:00 plus
    // 02:00 makes 25 h, stored as 01:00 with a carry of 1.
    std::int64_t days = b.ms / kDayMs;
    std::int64_t a = (IsNull() ? 0 : ms) + static_cast<std::int64_t>(b.ms % kDayMs);
    if (a >= kDayMs) {
        days += a / kDayMs;
        a %= kDayMs;
    }
    ms = static_cast<std::int32_t>(a);
    if (carry != nullptr) {
        *carry = static_cast<int>(days);
    }
}

void XTime::AddHalfDay(int* carry)
{
    Add(XTime(kHalfDay), carry);
}

void XTime::SubtractBorrow(XTime b, int* borrow)
{
    if (borrow != nullptr) {
        *borrow = 0;
    }
    if (b.IsNull()) {
        return;
    }
    std::int64_t days = b.ms / kDayMs;
    std::int64_t a = IsNull() ? 0 : ms;
    // The day lent here is counted as borrowed and given back below if the result still reaches a
    // day. 01:00 minus 02:00 ends as 23:00 with borrow 1, while 05:00 minus 02:00 passes through
    // 27 h and ends as 03:00 with borrow 0.
    if (a < kDayMs) {
        a += kDayMs;
        ++days;
    }
    a -= b.ms % kDayMs;
    if (a >= kDayMs) {
        days -= a / kDayMs;
        a %= kDayMs;
    }
    ms = static_cast<std::int32_t>(a);
    if (borrow != nullptr) {
        *borrow = static_cast<int>(days);
    }
}

void XTime::Normalize(int* count)
{
    // The count is a borrow, so its sign is reversed: 25 h becomes 01:00 with count -1. A null
    // time becomes midnight with count 0.
    SubtractBorrow(XTime(0), count);
}

XTime XTime::Difference(XTime b) const
{
    XTime result(*this);
    result.Subtract(b);
    return result;
}

XString XTime::ToText() const
{
    // The colon after hh leaves the hour unpadded, so five past nine reads "9:05:00".
    return Format("hh:NN:SS");
}

XString XTime::Format(const char* format) const
{
    XString out;
    FormatInto(*this, out, format);
    return out;
}

void XTime::FormatInto(XTime time, XString& out, const char* format)
{
    out = "";
    if (time.IsNull() || format == nullptr) {
        return;
    }
    const std::int32_t t = time.ms;
    const int hour = t / kHour;
    const int minute = (t / kMinute) % 60;
    const int second = (t / 1000) % 60;
    const int millisecond = t % 1000;
    // Only the upper-case AA anywhere in the format selects the 12-hour clock.
    int shownHour = hour;
    if (std::strstr(format, "AA") != nullptr) {
        if (hour > 12) {
            shownHour = hour - 12;
        } else if (hour == 0) {
            shownHour = 12;
        }
    }

    std::string text;
    for (const char* p = format; *p != '\0';) {
        const char letter = AsciiToUpper(*p);
        if (!IsTimeLetter(letter)) {
            text += *p++;
            continue;
        }
        const std::size_t n = RunLength(p);
        const char* run = p;
        p += n;
        // A run of another length is not a field and is copied as it stands.
        if (n != (letter == 'L' ? 3u : 2u)) {
            text.append(run, n);
            continue;
        }
        switch (letter) {
        case 'A':
            text += hour >= 12 ? "PM" : "AM";
            break;
        case 'H':
            // A lone hour digit is padded only where no separator follows.
            AppendNumber(text, shownHour, *p == '\0' || AsciiIsAlpha(*p) ? 2 : 1);
            break;
        case 'N':
            AppendNumber(text, minute, 2);
            break;
        case 'S':
            AppendNumber(text, second, 2);
            break;
        default:  // 'L'
            AppendNumber(text, millisecond, 3);
            break;
        }
    }
    out = text.c_str();
}

bool XTime::Parse(XTimeFormat format, const char* text, XTime& out)
{
    // Set first, so that every failing return leaves a null time.
    out = XTime(kNull);
    if (text == nullptr || *text == '\0' || format.text == nullptr) {
        return false;
    }
    std::int64_t hour = -1;
    std::int64_t minute = 0;
    std::int64_t second = 0;
    std::int64_t millisecond = 0;
    bool amPmReached = false;
    bool amPmFound = false;
    bool pm = false;

    const char* f = format.text;
    const char* t = text;
    // The walk ends with the shorter of the two strings, and fields not reached keep their
    // defaults: "9:30" read by "hh:NN:SS" gives 09:30:00.
    while (*f != '\0' && *t != '\0') {
        const char letter = AsciiToUpper(*f);
        if (letter == 'H' || letter == 'N' || letter == 'S' || letter == 'L') {
            const std::size_t n = RunLength(f);
            f += n;
            int digits = 0;
            std::int64_t value = 0;
            // A run takes at most as many digits as it has letters, so "hhNN" splits "0930" into 9
            // and 30, yet a shorter number is accepted.
            for (std::size_t i = 0; i < n && AsciiIsDigit(*t); ++i, ++t) {
                if (++digits > kMaxRunDigits) {
                    return false;
                }
                value = value * 10 + (*t - '0');
            }
            if (letter == 'H') {
                // Without digits the hour keeps -1, which fails the parse at the end; the other
                // fields fall back to 0.
                if (digits > 0) {
                    hour = value;
                }
            } else if (letter == 'N') {
                minute = value;
            } else if (letter == 'S') {
                second = value;
            } else {
                millisecond = value;
            }
        } else if (letter == 'A') {
            const std::size_t n = RunLength(f);
            f += n;
            amPmReached = true;
            std::size_t taken = 0;
            char first = '\0';
            for (std::size_t i = 0; i < n; ++i) {
                const char c = AsciiToUpper(*t);
                if (c == 'A' || c == 'P' || c == 'M') {
                    if (taken++ == 0) {
                        first = c;
                    }
                    ++t;
                }
            }
            amPmFound = taken == 2;
            pm = first == 'P';
        } else {
            // Other pattern characters pass one character of the text without comparing it.
            ++f;
            ++t;
        }
    }

    if (hour < 0 || (amPmReached && !amPmFound)) {
        return false;
    }
    if (amPmFound) {
        // 12 AM becomes 0 and 12 PM stays 12, while 1 PM becomes 13.
        if (pm && hour < 12) {
            hour += 12;
        } else if (!pm && hour == 12) {
            hour = 0;
        }
    }
    // The digit limit keeps the hour's share near 3.6e17 milliseconds, within 64 bits, so the
    // range check below sees a true sum.
    const std::int64_t total = ((hour * 60 + minute) * 60 + second) * 1000 + millisecond;
    // Fields are not range-checked, but the sum must still fit an XTime.
    if (total > INT32_MAX) {
        return false;
    }
    out = XTime(static_cast<std::int32_t>(total));
    return true;
}

XTime XTime::FromOleDate(double oleDate)
{
    // Exactly 0.0 means no time, whereas another whole number such as 2.0 gives midnight.
    if (oleDate == 0.0 || !std::isfinite(oleDate)) {
        return XTime(kNull);
    }
    // Rounded, not truncated: the nearest double to a whole second often lies
    // just below it.
    const std::int64_t ms = OleDayMilliseconds(oleDate);
    return XTime(static_cast<std::int32_t>(ms >= kDayMs ? 0 : ms));
}

XDateTime XDateTime::FromOleDate(double oleDate)
{
    // Both halves come from the same number, but the time wraps to midnight on its own.
    // 1.9999999999 rounds to a full day, so the date must move on by one to match.
    XDateTime result{XDate::FromOleDate(oleDate), XTime::FromOleDate(oleDate)};
    // A time that rounds up to midnight belongs to the next day.
    if (!result.date.IsNull() && OleDayMilliseconds(oleDate) >= kDayMs) {
        result.date = XDate(result.date.DayNumber() + 1);
    }
    return result;
}
