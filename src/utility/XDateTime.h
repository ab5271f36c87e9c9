#pragma once
// Dates, times of day and date-times as plain values.
//
// XDate is a day number counted from 1 January 1600 (day 0, a Saturday) in the
// proleptic Gregorian calendar; -1 is no date. XTime is milliseconds since
// midnight; -1 is no time. Both format and parse through letter tokens
// (dates: D, M, W, Y runs; times: A, H, N, S, L runs). Nothing here throws
// except XString's allocation failures; parsers report through their result.
//
// Month and day names come from the user's locale and the two-digit-year
// window from the year at start-up; both are set before main runs.

#include <cstdint>

#include "utility/XString.h"

// The format argument of XDate::Parse. A distinct type, so that a call with
// the text and the format swapped does not compile.
struct XDateFormat {
    explicit XDateFormat(const char* format) : text(format) {}
    const char* text;
};

// The format argument of XTime::Parse, for the same reason.
struct XTimeFormat {
    explicit XTimeFormat(const char* format) : text(format) {}
    const char* text;
};

class XDate {
public:
    static constexpr std::int32_t kNull = -1;
    static constexpr std::int32_t kOleEpoch = 109571;      // 30 December 1899
    static constexpr std::int32_t kFirstOf1900 = 109573;   // 1 January 1900

    constexpr XDate() : day(kNull) {}
    constexpr explicit XDate(std::int32_t dayNumber) : day(dayNumber) {}

    constexpr std::int32_t DayNumber() const { return day; }
    constexpr bool IsNull() const { return day == kNull; }
    // Neither none nor day 0, which a stored date of nothing reads as.
    constexpr bool IsPresent() const { return day != kNull && day != 0; }

    // -1 for a year before 1600, month 0 or day 0; other values roll over.
    static XDate FromYMD(int year, int month, int day);
    // Defined for day numbers of 0 and above.
    void ToYMD(int& year, int& month, int& day) const;

    XString Format(const char* format) const;
    XString Format(const XString& format) const;
    static void FormatInto(XDate date, XString& out, const char* format);
    XString ToISO() const;
    // "YYYY-MM-DD" as ToISO gives it, unterminated, at out (room for 24
    // characters); returns the end. Not for a null date.
    char* WriteISO(char* out) const;

    // Reads year, month and day by the format's tokens; true only when all
    // three were found (then out may still be null, for a year before 1600).
    // A month text that names no month fails; tokens beyond 27 characters
    // are cut. On failure out is null.
    static bool Parse(XDateFormat format, const char* text, XDate& out);
    // Null for 0.0, for days before 1600 and for values beyond the day-number
    // range; otherwise the integer part, truncated toward zero, counted from
    // 30 December 1899.
    static XDate FromOleDate(double oleDate);

    friend constexpr bool operator==(XDate a, XDate b) { return a.day == b.day; }
    friend constexpr bool operator!=(XDate a, XDate b) { return a.day != b.day; }
    friend constexpr bool operator<(XDate a, XDate b) { return a.day < b.day; }
    friend constexpr bool operator<=(XDate a, XDate b) { return a.day <= b.day; }
    friend constexpr bool operator>(XDate a, XDate b) { return a.day > b.day; }
    friend constexpr bool operator>=(XDate a, XDate b) { return a.day >= b.day; }

private:
    // Cuts the year, month and day out of one text token at the offsets of
    // the field letters in the upper-cased format token. False when a month
    // text names no month, which fails the whole parse.
    static bool ExtractFields(const char* formatToken, const char* textToken, int textLength,
                              int& year, int& month, int& dayOfMonth);

    std::int32_t day;
};

class XTime {
public:
    static constexpr std::int32_t kNull = -1;
    static constexpr std::int32_t kDay = 86400000;
    static constexpr std::int32_t kHalfDay = 43200000;
    static constexpr std::int32_t kHour = 3600000;
    static constexpr std::int32_t kMinute = 60000;

    constexpr XTime() : ms(kNull) {}
    constexpr explicit XTime(std::int32_t milliseconds) : ms(milliseconds) {}

    constexpr std::int32_t Milliseconds() const { return ms; }
    constexpr bool IsNull() const { return ms == kNull; }

    // Arithmetic wrapped into one day. A null operand changes nothing (the
    // count, where there is one, becomes 0); a null target counts as 0.
    void Subtract(XTime b);
    void Add(XTime b, int* carry = nullptr);
    void AddHalfDay(int* carry = nullptr);
    void SubtractBorrow(XTime b, int* borrow = nullptr);
    void Normalize(int* count = nullptr);
    XTime Difference(XTime b) const;

    XString ToText() const;
    XString Format(const char* format) const;
    static void FormatInto(XTime time, XString& out, const char* format);

    // True when the result is not null. A run of more than 11 digits, or a
    // sum beyond 32 bits, fails (null).
    static bool Parse(XTimeFormat format, const char* text, XTime& out);
    // Null for 0.0; otherwise the fraction of the day, sign ignored, rounded
    // to the millisecond (a rounding up to midnight gives 0).
    static XTime FromOleDate(double oleDate);

    friend constexpr bool operator==(XTime a, XTime b) { return a.ms == b.ms; }
    friend constexpr bool operator!=(XTime a, XTime b) { return a.ms != b.ms; }
    friend constexpr bool operator<(XTime a, XTime b) { return a.ms < b.ms; }

private:
    std::int32_t ms;
};

struct XDateTime {
    constexpr XDateTime() = default;
    constexpr explicit XDateTime(XDate d) : date(d) {}
    constexpr XDateTime(XDate d, XTime t) : date(d), time(t) {}

    XDate date;
    XTime time;

    static XDateTime Now();
    // The date tokens first, then the time tokens over the result; the empty
    // text when either part is null.
    XString Format(const char* format) const;
    // "YYYY-MM-DD HH:MM:SS", every field zero-padded, so that the order of
    // the texts is the order of the times; a null time counts as midnight,
    // and a date that is not present gives the empty text.
    XString SortableText() const;
    // As XDate and XTime; a time rounded up to midnight moves the date on.
    static XDateTime FromOleDate(double oleDate);
};

// Four version parts packed into 32 bits (5, 5, 6 and 16 bits).
std::uint32_t PackVersion(const char* text);
XString FormatVersion(std::uint32_t packed);

// Process-wide date state, set by static initialisation before main.
void InitTwoDigitYearWindow();
// The window for a given start-up year: two-digit years cover
// startYear - 79 to startYear + 20.
void SetTwoDigitYearWindow(int startYear);
int ExpandTwoDigitYear(int twoDigits);
bool LoadLocaleDateNames();
// The loaded names in Windows-1252, cut to 19 bytes: month 0 is January,
// day 0 is Monday; "" for any other index.
const char* LocaleMonthName(int month);
const char* LocaleDayName(int day);
