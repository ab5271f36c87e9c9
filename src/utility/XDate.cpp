#include "utility/XDateTime.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/Clock.h"
#include "platform/Locale.h"

namespace {

// Names are kept as fixed slots: 19 bytes of Windows-1252 text and a zero.
constexpr int kNameSlot = 20;
char monthNames[12][kNameSlot];
char dayNames[7][kNameSlot];
bool localeNamesLoaded = false;

int twoDigitPivot = 0;
int baseCentury = 0;
int nextCentury = 100;

// The parser's token buffers hold 27 characters; longer tokens are cut.
constexpr std::size_t kTokenBuffer = 28;

void CopyName(char (&slot)[kNameSlot], const std::string& name)
{
    const std::size_t n = name.size() < kNameSlot - 1 ? name.size() : kNameSlot - 1;
    std::memcpy(slot, name.data(), n);
    std::memset(slot + n, 0, kNameSlot - n);
}

void AppendNumber(std::string& out, int value, bool twoDigits)
{
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    if (twoDigits && value >= 0 && value < 10) {
        out += '0';
    }
    out.append(digits, end);
}

// The whole name, or only its first count characters when it is longer.
void AppendFirst(std::string& out, const char* name, std::size_t count)
{
    const std::size_t n = std::strlen(name);
    out.append(name, n < count ? n : count);
}

// Next letter or digit, or null when the text has none.
const char* SkipToAlphanumeric(const char* p)
{
    while (*p != '\0' && !AsciiIsAlnum(*p)) {
        ++p;
    }
    return *p != '\0' ? p : nullptr;
}

bool StartsWithUpperMonthToken(const char* p) { return std::strncmp(p, "MMM", 3) == 0; }

// The end of the format token at p, or null when it runs to the end. A digit
// makes an empty token that leaves the format where it is.
const char* ScanDateFormatToken(const char* p)
{
    if (AsciiIsDigit(*p)) {
        return p;
    }
    if (StartsWithUpperMonthToken(p)) {
        while (*p == 'M' || *p == 'm') {
            ++p;
        }
    } else {
        do {
            ++p;
        } while (AsciiIsAlpha(*p) && !StartsWithUpperMonthToken(p));
    }
    return *p != '\0' ? p : nullptr;
}

// The end of the run of letters or of digits at p, or null at the end.
const char* ScanDateTextToken(const char* p)
{
    if (AsciiIsDigit(*p)) {
        while (AsciiIsDigit(*p)) {
            ++p;
        }
    } else {
        while (AsciiIsAlpha(*p)) {
            ++p;
        }
    }
    return *p != '\0' ? p : nullptr;
}

// Copies [start, end) (end null: to the terminator), cut to the buffer.
std::size_t CopyToken(char (&buffer)[kTokenBuffer], const char* start, const char* end)
{
    std::size_t n = end != nullptr ? static_cast<std::size_t>(end - start) : std::strlen(start);
    if (n > kTokenBuffer - 1) {
        n = kTokenBuffer - 1;
    }
    std::memcpy(buffer, start, n);
    buffer[n] = '\0';
    return n;
}

// Up to width characters of the text token where needle first stands in the
// format token; false when the format has no needle or the text is too short.
bool CutField(const char* formatToken, const char* needle, const char* textToken,
              int textLength, int width, char (&field)[5])
{
    const char* at = std::strstr(formatToken, needle);
    if (at == nullptr) {
        return false;
    }
    const int offset = static_cast<int>(at - formatToken);
    if (offset >= textLength) {
        field[0] = '\0';
        return false;
    }
    const int n = textLength - offset < width ? textLength - offset : width;
    std::memcpy(field, textToken + offset, static_cast<std::size_t>(n));
    field[n] = '\0';
    return true;
}

int ToInt(const char* digits)
{
    int value = 0;
    std::from_chars(digits, digits + std::strlen(digits), value);
    return value;
}

}  // namespace

XDate XDate::FromYMD(int year, int month, int day)
{
    if (year < 1600 || month == 0 || day == 0) {
        return XDate(kNull);
    }
    if (year == 1600 && month <= 2) {
        return XDate(month == 1 ? day - 1 : day + 30);
    }
    std::uint32_t m;
    if (month > 2) {
        m = static_cast<std::uint32_t>(month - 3);
    } else {
        m = static_cast<std::uint32_t>(month + 9);
        --year;
    }
    const std::uint32_t y = static_cast<std::uint32_t>(year - 1600);
    const std::uint32_t c = y / 100;
    const std::uint32_t r = y % 100;
    const std::uint32_t n = (c * 146097) / 4 + (r * 1461) / 4 + (153 * m + 2) / 5 +
                            static_cast<std::uint32_t>(day) + 59;
    return XDate(static_cast<std::int32_t>(n));
}

void XDate::ToYMD(int& year, int& month, int& dayOfMonth) const
{
    if (day >= 0 && day <= 59) {
        year = 1600;
        if (day <= 30) {
            month = 1;
            dayOfMonth = day + 1;
        } else {
            month = 2;
            dayOfMonth = day - 30;
        }
        return;
    }
    const std::uint32_t b = 4 * static_cast<std::uint32_t>(day) - 237;
    const std::uint32_t q = b / 146097;
    const std::uint32_t c = ((b % 146097) & ~3u) + 3;
    const std::uint32_t r = c / 1461;
    const std::uint32_t e = 5 * (((c % 1461) + 4) / 4) - 3;
    const std::uint32_t m = e / 153;
    dayOfMonth = static_cast<int>(((e % 153) + 5) / 5);
    year = static_cast<int>(100 * q + r + 1600);
    if (m < 10) {
        month = static_cast<int>(m + 3);
    } else {
        month = static_cast<int>(m - 9);
        ++year;
    }
}

XString XDate::Format(const char* format) const
{
    XString out;
    FormatInto(*this, out, format);
    return out;
}

XString XDate::Format(const XString& format) const
{
    return Format(format.CStr());
}

XString XDate::ToISO() const
{
    // As Format("YYYY-MM-DD"), without reading a format: the cache writes
    // and compares a date this way for every attendance row.
    if (IsNull()) {
        return XString();
    }
    char text[32];
    *WriteISO(text) = '\0';
    return XString(text);
}

char* XDate::WriteISO(char* out) const
{
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    ToYMD(year, month, dayOfMonth);
    // Written by hand: printf costs more than the rest of a row's store.
    out = std::to_chars(out, out + 11, year).ptr;
    *out++ = '-';
    out = WriteTwoDigits(out, month);
    *out++ = '-';
    return WriteTwoDigits(out, dayOfMonth);
}

void XDate::FormatInto(XDate date, XString& out, const char* format)
{
    out = "";
    if (date.IsNull() || format == nullptr) {
        return;
    }
    int year;
    int month;
    int dayOfMonth;
    date.ToYMD(year, month, dayOfMonth);
    // Day 0 is a Saturday, slot 5 of the Monday-first names.
    const std::uint32_t weekdaySlot = (static_cast<std::uint32_t>(date.day) + 5) % 7;
    const char* weekday = LocaleDayName(static_cast<int>(weekdaySlot));
    const char* monthName = LocaleMonthName(month - 1);
    char yearText[12];
    const char* yearEnd = std::to_chars(yearText, yearText + sizeof yearText - 1, year).ptr;
    const std::size_t yearLength = static_cast<std::size_t>(yearEnd - yearText);
    yearText[yearLength] = '\0';

    std::string text;
    for (const char* p = format; *p != '\0';) {
        const char letter = AsciiToUpper(*p);
        if (letter != 'D' && letter != 'M' && letter != 'W' && letter != 'Y') {
            text += *p++;
            continue;
        }
        const char* run = p;
        while (AsciiToUpper(*p) == letter) {
            ++p;
        }
        const std::size_t n = static_cast<std::size_t>(p - run);
        switch (letter) {
        case 'D':
            if (n <= 2) {
                AppendNumber(text, dayOfMonth, n == 2);
            } else {
                AppendFirst(text, weekday, n == 3 ? 3 : std::string::npos);
            }
            break;
        case 'M':
            if (n <= 2) {
                AppendNumber(text, month, n == 2);
            } else {
                AppendFirst(text, monthName, n == 3 ? 3 : std::string::npos);
            }
            break;
        case 'W':
            AppendFirst(text, weekday, n <= 3 ? n : std::string::npos);
            break;
        default:  // 'Y': the last one or two digits, the year, or the letters
            if (n == 4) {
                text += yearText;
            } else if (n <= 2) {
                const std::size_t skip = n == 1 ? 3 : 2;
                if (yearLength > skip) {
                    text += yearText + skip;
                }
            } else {
                text.append(run, n);
            }
            break;
        }
    }
    out = text.c_str();
}

bool XDate::ExtractFields(const char* formatToken, const char* textToken, int textLength,
                          int& year, int& month, int& dayOfMonth)
{
    char field[5];
    if (std::strstr(formatToken, "YYYY") != nullptr) {
        if (CutField(formatToken, "YYYY", textToken, textLength, 4, field) &&
            std::strlen(field) == 4 && IsAllDigits(field)) {
            year = ToInt(field);
        }
    } else if (CutField(formatToken, "YY", textToken, textLength, 2, field) && IsAllDigits(field)) {
        year = ExpandTwoDigitYear(ToInt(field));
    }

    if (std::strstr(formatToken, "MMM") != nullptr) {
        if (CutField(formatToken, "MMM", textToken, textLength, 3, field)) {
            int found = -1;
            for (int m = 0; m < 12 && found < 0; ++m) {
                if (ComparePrefixNoCase(LocaleMonthName(m), field) == 0) {
                    found = m + 1;
                }
            }
            if (found < 0) {
                return false;
            }
            month = found;
        }
    } else if (CutField(formatToken, "MM", textToken, textLength, 2, field) && IsAllDigits(field)) {
        month = ToInt(field);
    }

    if (CutField(formatToken, "DD", textToken, textLength, 2, field) && IsAllDigits(field)) {
        dayOfMonth = ToInt(field);
    }
    return true;
}

bool XDate::Parse(XDateFormat format, const char* text, XDate& out)
{
    out = XDate(kNull);
    if (format.text == nullptr || text == nullptr) {
        return false;
    }
    int year = -1;
    int month = -1;
    int day = -1;
    const char* f = format.text;
    const char* t = text;
    for (;;) {
        f = SkipToAlphanumeric(f);
        t = SkipToAlphanumeric(t);
        if (f == nullptr || t == nullptr) {
            break;
        }
        const char* formatEnd = ScanDateFormatToken(f);
        const char* textEnd = ScanDateTextToken(t);
        char formatToken[kTokenBuffer];
        char textToken[kTokenBuffer];
        const std::size_t formatLength = CopyToken(formatToken, f, formatEnd);
        for (std::size_t i = 0; i < formatLength; ++i) {
            formatToken[i] = AsciiToUpper(formatToken[i]);
        }
        const int textLength = static_cast<int>(CopyToken(textToken, t, textEnd));
        // A month text that names no month fails the whole parse.
        if (!ExtractFields(formatToken, textToken, textLength, year, month, day)) {
            return false;
        }
        if (formatEnd == nullptr || textEnd == nullptr) {
            break;
        }
        f = formatEnd;
        t = textEnd;
    }
    if (year == -1 || month == -1 || day == -1) {
        return false;
    }
    out = FromYMD(year, month, day);
    return true;
}

XDate XDate::FromOleDate(double oleDate)
{
    if (oleDate == 0.0) {
        return XDate(kNull);
    }
    const double whole = std::trunc(oleDate);
    // Before 1600 (a negative day number, which nothing can format) and beyond
    // the day-number range (and NaN) there is no date to give.
    if (!(whole >= -static_cast<double>(kOleEpoch) && whole < 2147483647.0 - kOleEpoch)) {
        return XDate(kNull);
    }
    return XDate(static_cast<std::int32_t>(whole) + kOleEpoch);
}

void InitTwoDigitYearWindow()
{
    SetTwoDigitYearWindow(platform::NowLocal().year);
}

void SetTwoDigitYearWindow(int startYear)
{
    const int base = startYear - 80;
    twoDigitPivot = base % 100;
    baseCentury = base - twoDigitPivot;
    nextCentury = baseCentury + 100;
}

int ExpandTwoDigitYear(int twoDigits)
{
    return twoDigits <= twoDigitPivot ? nextCentury + twoDigits : baseCentury + twoDigits;
}

bool LoadLocaleDateNames()
{
    const platform::DateNames names = platform::ReadDateNames();
    for (int m = 0; m < 12; ++m) {
        CopyName(monthNames[m], names.months[static_cast<std::size_t>(m)]);
    }
    for (int d = 0; d < 7; ++d) {
        CopyName(dayNames[d], names.days[static_cast<std::size_t>(d)]);
    }
    return true;
}

const char* LocaleMonthName(int month)
{
    return month >= 0 && month < 12 ? monthNames[month] : "";
}

const char* LocaleDayName(int day)
{
    return day >= 0 && day < 7 ? dayNames[day] : "";
}

namespace {

// The window and the names are in place before main runs.
struct DateStateInitialiser {
    DateStateInitialiser()
    {
        InitTwoDigitYearWindow();
        localeNamesLoaded = LoadLocaleDateNames();
    }
};

const DateStateInitialiser dateStateInitialiser;

}  // namespace
