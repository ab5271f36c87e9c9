/*
 * Checks XDate, a date held as a count of days from 1 January 1600, with -1 for no date. Tables of
 * cases cover conversion from year, month and day, formatting, parsing and OLE dates, and two
 * loops compare the results day by day over centuries. Dates worked out once, such as k26July2011,
 * are reused as expected values further down. Parsing two-digit years depends on a window shared
 * by the whole process, so tests that need a certain window set it through TwoDigitYearWindow2026,
 * which puts it back afterwards.
 */
#include "utility/XDateTime.h"

#include <string>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

// ---------------------------------------------------------------------------
// Day numbers

struct YmdCase {
    const char* name;
    int year;
    int month;
    int day;
    std::int32_t dayNumber;
};

void PrintTo(const YmdCase& c, std::ostream* os) { *os << c.name; }

class XDateFromYMD : public ::testing::TestWithParam<YmdCase> {};

TEST_P(XDateFromYMD, GivesTheDayNumber)
{
    const YmdCase& c = GetParam();
    EXPECT_EQ(c.dayNumber, XDate::FromYMD(c.year, c.month, c.day).DayNumber());
}

// A day or month past its end rolls over: 30 February 2011 is 150175, the same as 2 March, and
// month 13 is January of the next year. Values below the range, a year before 1600 or a zero month
// or day, give -1. 1900 has no leap day, so its 1 March is 109573 + 59 = 109632.
const YmdCase kYmdCases[] = {
    {"FirstDay", 1600, 1, 1, 0},
    {"LeapDayOf1600", 1600, 2, 29, 59},
    {"FirstOfMarch1600", 1600, 3, 1, 60},
    {"OleEpoch", 1899, 12, 30, XDate::kOleEpoch},
    {"FirstOf1900", 1900, 1, 1, XDate::kFirstOf1900},
    {"NoLeapDayIn1900", 1900, 3, 1, 109632},
    {"LeapDayOf2000", 2000, 2, 29, 146156},
    {"SummerDay", 2011, 7, 26, 150321},
    {"ThirtiethOfFebruaryRollsOver", 2011, 2, 30, 150175},
    {"MonthThirteenIsNextJanuary", 2011, 13, 1, 150480},
    {"YearBefore1600", 1599, 12, 31, -1},
    {"MonthZero", 2011, 0, 5, -1},
    {"DayZero", 2011, 5, 0, -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, XDateFromYMD, ::testing::ValuesIn(kYmdCases),
                         [](const auto& info) { return std::string(info.param.name); });

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Steps a calendar by hand next to the day numbers and compares both directions of the conversion.
// 300000 days reach into 2421, past two full 400-year leap cycles (292194 days), so the century
// rules are met in each form. ASSERT stops at the first wrong day, since an error would repeat on
// those that follow.
TEST(XDate, EveryDayNumberWalksTheCalendarAndRoundTrips)
{
    int year = 1600;
    int month = 1;
    int day = 1;
    for (std::int32_t n = 0; n <= 300000; ++n) {
        int y;
        int m;
        int d;
        XDate(n).ToYMD(y, m, d);
        ASSERT_EQ(year, y) << "day number " << n;
        ASSERT_EQ(month, m) << "day number " << n;
        ASSERT_EQ(day, d) << "day number " << n;
        ASSERT_EQ(n, XDate::FromYMD(y, m, d).DayNumber());
        if (++day > DaysInMonth(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Formatting

struct FormatCase {
    const char* name;
    std::int32_t date;
    const char* format;
    const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class XDateFormatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(XDateFormatting, WritesTheTokens)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(c.text, ToStd(XDate(c.date).Format(c.format)));
    // The old content shows that FormatInto replaces the text and does not append. For a null date
    // it must still clear it.
    XString out("stale");
    XDate::FormatInto(XDate(c.date), out, c.format);
    EXPECT_EQ(c.text, ToStd(out));
}

// Day 0 is a Saturday, so the remainder by 7 gives the weekday: 150321 leaves 3, a Tuesday, and
// 150178 leaves 0.
constexpr std::int32_t k26July2011 = 150321;  // a Tuesday
constexpr std::int32_t k5March2011 = 150178;  // a Saturday

// A token is a run of one letter in either case, and its length picks the form: M gives 3, MM 03,
// MMM Jul and MMMM July. Year runs of three or five letters have no meaning and are copied as they
// are. D runs of three or four letters give weekday names, as W runs do.
const FormatCase kFormatCases[] = {
    {"UsDate", k26July2011, "mm/dd/yyyy", "07/26/2011"},
    {"ShortMonthName", k26July2011, "dd-mmm-yyyy", "26-Jul-2011"},
    {"MonthNameFirst", k26July2011, "MMM DD, YYYY", "Jul 26, 2011"},
    {"WeekdayAndFullMonth", k26July2011, "WWW, MMMM D, YY", "Tue, July 26, 11"},
    {"Compact", k26July2011, "YYYYMMDD", "20110726"},
    {"OneDigitYear", k26July2011, "Y", "1"},
    {"ThreeYearLettersAreCopied", k26July2011, "YYY", "YYY"},
    {"FiveYearLettersAreCopied", k26July2011, "yyyyy", "yyyyy"},
    {"LowerCaseYear", k26July2011, "yyyy", "2011"},
    {"OneDigitMonthAndDay", k5March2011, "M/D", "3/5"},
    {"TwoDigitMonthAndDay", k5March2011, "MM/DD", "03/05"},
    {"WeekdayLengths", k26July2011, "W WW WWW WWWW", "T Tu Tue Tuesday"},
    {"DayLettersGiveWeekdayNames", k26July2011, "DDD DDDD", "Tue Tuesday"},
    {"MixedCaseRunIsOneToken", k26July2011, "Dd", "26"},
    {"OtherCharactersAreCopied", k26July2011, "[x] 1", "[x] 1"},
    {"DayZeroIsASaturday", 0, "WWWW YYYY-MM-DD", "Saturday 1600-01-01"},
    {"NullDate", XDate::kNull, "YYYY-MM-DD", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, XDateFormatting, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XDate, ToISOAndTheTextFormatAgree)
{
    EXPECT_EQ("2011-07-26", ToStd(XDate(k26July2011).ToISO()));
    EXPECT_EQ("26.07.2011", ToStd(XDate(k26July2011).Format(XString("DD.MM.YYYY"))));
    EXPECT_EQ("", ToStd(XDate().ToISO()));
    // ToISO writes the text itself: it must agree with the format on every
    // day, the first days of 1600 and the leap days included.
    for (std::int32_t day = 0; day <= XDate::FromYMD(2100, 12, 31).DayNumber(); ++day) {
        ASSERT_EQ(ToStd(XDate(day).Format("YYYY-MM-DD")), ToStd(XDate(day).ToISO())) << day;
    }
}

// ---------------------------------------------------------------------------
// Parsing. The two-digit-year window is pinned to 2026 for every case.

class TwoDigitYearWindow2026 {
public:
    // Sets process-wide state, which the destructor resets even when a failed ASSERT leaves the
    // test early. Without that, later tests would depend on the order in which they run.
    TwoDigitYearWindow2026() { SetTwoDigitYearWindow(2026); }
    ~TwoDigitYearWindow2026() { InitTwoDigitYearWindow(); }
};

// The result and the date are separate expectations: a text can have its fields found and still
// give no date.
struct ParseCase {
    const char* name;
    const char* format;
    const char* text;
    bool result;
    std::int32_t date;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class XDateParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(XDateParsing, ReadsTheFields)
{
    const ParseCase& c = GetParam();
    TwoDigitYearWindow2026 window;
    // A value that no case expects, so a Parse that fails without setting out to null is noticed.
    XDate out(12345);
    EXPECT_EQ(c.result, XDate::Parse(XDateFormat(c.format), c.text, out));
    EXPECT_EQ(c.date, out.DayNumber());
}

// Computed at start-up, and it must stay above kParseCases: within one file such constants are
// initialised from top to bottom.
const std::int32_t k4July2011 = XDate::FromYMD(2011, 7, 4).DayNumber();

// Separators in the text need not match those of the format, and one-digit days and months are
// accepted. Year zero returns true with date -1, so a caller must look at the date as well as the
// result. With the window at 2026, 46 becomes 2046 and 47 becomes 1947.
const ParseCase kParseCases[] = {
    {"Iso", "YYYY-MM-DD", "2011-07-26", true, k26July2011},
    {"Compact", "YYYYMMDD", "20110726", true, k26July2011},
    {"UpperMonthName", "dd-mmm-yyyy", "26-JUL-2011", true, k26July2011},
    {"LowerMonthName", "dd-mmm-yyyy", "26-jul-2011", true, k26July2011},
    {"UnseparatedMonthName", "YYYYMMMDD", "2011Jul26", true, k26July2011},
    {"ShortUsDate", "mm/dd/yy", "7/4/11", true, k4July2011},
    {"OtherSeparatorsInText", "YYYY-MM-DD", "2011/07.26", true, k26July2011},
    {"UnknownMonthNameFails", "dd-mmm-yyyy", "26-xyz-2011", false, -1},
    {"DigitsUnderMonthNameFail", "dd-mmm-yyyy", "26-07-2011", false, -1},
    {"NoDay", "YYYY-MM-DD", "2011-07", false, -1},
    {"YearZeroIsFoundButNull", "YYYY-MM-DD", "0000-07-26", true, -1},
    {"TwoDigitsUnderFourYearLetters", "YYYY-MM-DD", "11-7-26", false, -1},
    {"DigitInFormatStopsTheFields", "YYYY-1-MM-DD", "2011-07-26", false, -1},
    {"EmptyText", "YYYY-MM-DD", "", false, -1},
    {"NullText", "YYYY-MM-DD", nullptr, false, -1},
    {"NullFormat", nullptr, "2011-07-26", false, -1},
    {"WindowTopYear", "yy-mm-dd", "46-07-26", true, XDate::FromYMD(2046, 7, 26).DayNumber()},
    {"WindowBottomYear", "yy-mm-dd", "47-07-26", true, XDate::FromYMD(1947, 7, 26).DayNumber()},
    // Tokens beyond 27 characters are cut; the fields lie in the first ones.
    {"LongTextTokenIsCut", "YYYYMMDD", "2011072600000000000000000000000000", true, k26July2011},
};

INSTANTIATE_TEST_SUITE_P(Cases, XDateParsing, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XDate, TwoDigitYearWindowFollowsTheStartYear)
{
    // The window ends 20 years after its start year: 2026 gives 1947 to 2046, and 2090 gives 2011
    // to 2110, so 10 becomes 2110 but 11 becomes 2011. The object's destructor also undoes the
    // second setting below.
    TwoDigitYearWindow2026 window;
    EXPECT_EQ(2000, ExpandTwoDigitYear(0));
    EXPECT_EQ(2046, ExpandTwoDigitYear(46));
    EXPECT_EQ(1947, ExpandTwoDigitYear(47));
    EXPECT_EQ(1999, ExpandTwoDigitYear(99));
    SetTwoDigitYearWindow(2090);
    EXPECT_EQ(2110, ExpandTwoDigitYear(10));
    EXPECT_EQ(2011, ExpandTwoDigitYear(11));
}

// ---------------------------------------------------------------------------
// OLE automation dates

struct OleDateCase {
    const char* name;
    double ole;
    std::int32_t date;
};

void PrintTo(const OleDateCase& c, std::ostream* os) { *os << c.name; }

class XDateFromOleDate : public ::testing::TestWithParam<OleDateCase> {};

TEST_P(XDateFromOleDate, TakesTheIntegerPart)
{
    EXPECT_EQ(GetParam().date, XDate::FromOleDate(GetParam().ole).DayNumber());
}

// OLE dates count days from 30 December 1899, day number 109571, so 40750.75 gives 109571 + 40750
// = 150321. The fraction is cut toward zero: -1.5 counts as -1 and gives 109570. Zero means no
// date, although the epoch itself is a valid day, and results below day 0 are null too.
const OleDateCase kOleDateCases[] = {
    {"ZeroIsNull", 0.0, -1},
    {"OneIsTheLastDayOf1899", 1.0, 109572},
    {"EveningOfASummerDay", 40750.75, k26July2011},
    {"NegativeTruncatesTowardZero", -1.5, 109570},
    {"OutOfRangeIsNull", 1e12, -1},
    {"FirstDayOf1600", -109571.0, 0},
    {"BeforeThe1600sIsNull", -109572.0, -1},
    {"In1066IsNull", -304324.0, -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, XDateFromOleDate, ::testing::ValuesIn(kOleDateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Locale names, loaded before main under the test runner's C.UTF-8

TEST(XDate, LocaleNamesAreEnglishAndStartOnMonday)
{
    // Indexes start at 0, and the week starts on Monday, unlike the day numbers, whose day 0 is a
    // Saturday. An index outside the names gives an empty string, not null.
    EXPECT_STREQ("January", LocaleMonthName(0));
    EXPECT_STREQ("December", LocaleMonthName(11));
    EXPECT_STREQ("Monday", LocaleDayName(0));
    EXPECT_STREQ("Sunday", LocaleDayName(6));
    EXPECT_STREQ("", LocaleMonthName(12));
    EXPECT_STREQ("", LocaleDayName(-1));
}

}  // namespace
