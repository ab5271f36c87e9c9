/*
 * Checks a time of day kept as a count of milliseconds: arithmetic that wraps into one day,
 * formatting, parsing and conversion from OLE dates. Most checks come from tables whose rows each
 * become one named test, which builds an XTime from plain numbers, runs one operation and compares
 * the milliseconds or text. The null time recurs as a special input, distinct from midnight.
 * Output variables start with junk, so an operation that forgets to write its result is caught.
 */
#include "utility/XDateTime.h"

#include <string>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

// Being constexpr, it can fill the case tables below: Hms(9, 5, 7) is ((9 * 60 + 5) * 60 + 7) *
// 1000 = 32,707,000. The parts are not range checked.
constexpr std::int32_t Hms(int h, int m, int s, int ms = 0)
{
    return ((h * 60 + m) * 60 + s) * 1000 + ms;
}

constexpr std::int32_t kNoCount = -99;  // the operation is called without a count

// ---------------------------------------------------------------------------
// Arithmetic

enum class Op { Subtract, Add, AddHalfDay, SubtractBorrow, Normalize, Difference };

struct ArithmeticCase {
    const char* name;
    Op op;
    std::int32_t target;
    std::int32_t operand;
    std::int32_t result;
    // Days carried by Add and AddHalfDay, days borrowed by SubtractBorrow, and for Normalize the
    // negated number of whole days taken off.
    int count;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Failure messages then show the case name.
void PrintTo(const ArithmeticCase& c, std::ostream* os) { *os << c.name; }

class XTimeArithmetic : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(XTimeArithmetic, WrapsIntoOneDay)
{
    const ArithmeticCase& c = GetParam();
    XTime t(c.target);
    // No row expects 12345, so an operation that leaves the count unwritten fails wherever a count
    // is checked.
    int count = 12345;
    switch (c.op) {
    case Op::Subtract:
        t.Subtract(XTime(c.operand));
        break;
    case Op::Add:
        t.Add(XTime(c.operand), &count);
        break;
    case Op::AddHalfDay:
        t.AddHalfDay(&count);
        break;
    case Op::SubtractBorrow:
        t.SubtractBorrow(XTime(c.operand), &count);
        break;
    case Op::Normalize:
        t.Normalize(&count);
        break;
    case Op::Difference: {
        // Difference must leave its target alone, which the copy proves. Then t takes the result,
        // so the shared check below covers it too.
        const XTime before = t;
        const XTime difference = t.Difference(XTime(c.operand));
        EXPECT_EQ(before, t);
        t = difference;
        break;
    }
    }
    EXPECT_EQ(c.result, t.Milliseconds());
    if (c.count != kNoCount) {
        EXPECT_EQ(c.count, count);
    }
}

// Whole days drop out of the time: 5:00 minus 49 hours is -44 hours, which wraps to 4:00. Add
// reports them, so 20:00 plus 30 hours gives 2:00 and count 2, while Normalize counts the other
// way and turns 55 hours into 7:00 and -2. A null operand leaves the time as it was but still sets
// the count to 0.
const ArithmeticCase kArithmeticCases[] = {
    {"SubtractAcrossMidnight", Op::Subtract, Hms(0, 30, 0), Hms(1, 0, 0), Hms(23, 30, 0), kNoCount},
    {"SubtractFromNull", Op::Subtract, XTime::kNull, Hms(1, 0, 0), Hms(23, 0, 0), kNoCount},
    {"SubtractNullLeavesTarget", Op::Subtract, Hms(5, 0, 0), XTime::kNull, Hms(5, 0, 0), kNoCount},
    {"SubtractNullLeavesNull", Op::Subtract, XTime::kNull, XTime::kNull, XTime::kNull, kNoCount},
    {"SubtractWholeDays", Op::Subtract, Hms(5, 0, 0), 2 * XTime::kDay + Hms(1, 0, 0), Hms(4, 0, 0),
     kNoCount},
    {"AddCarriesADay", Op::Add, Hms(12, 0, 0), Hms(12, 0, 0), 0, 1},
    {"AddJustBelowMidnight", Op::Add, Hms(11, 59, 59, 999), Hms(12, 0, 0), Hms(23, 59, 59, 999), 0},
    {"AddToNull", Op::Add, XTime::kNull, Hms(12, 0, 0), Hms(12, 0, 0), 0},
    {"AddCountsWholeDaysOfOperand", Op::Add, Hms(20, 0, 0), XTime::kDay + Hms(6, 0, 0),
     Hms(2, 0, 0), 2},
    {"AddNullClearsCount", Op::Add, Hms(3, 0, 0), XTime::kNull, Hms(3, 0, 0), 0},
    {"AddHalfDay", Op::AddHalfDay, Hms(13, 0, 0), 0, Hms(1, 0, 0), 1},
    {"BorrowAcrossMidnight", Op::SubtractBorrow, Hms(3, 0, 0), Hms(5, 0, 0), Hms(22, 0, 0), 1},
    {"NoBorrow", Op::SubtractBorrow, Hms(5, 0, 0), Hms(3, 0, 0), Hms(2, 0, 0), 0},
    {"BorrowNullClearsCount", Op::SubtractBorrow, Hms(5, 0, 0), XTime::kNull, Hms(5, 0, 0), 0},
    {"NormalizeNull", Op::Normalize, XTime::kNull, 0, 0, 0},
    {"NormalizeInsideTheDay", Op::Normalize, Hms(7, 0, 0), 0, Hms(7, 0, 0), 0},
    {"NormalizeTwoDaysOver", Op::Normalize, 2 * XTime::kDay + Hms(7, 0, 0), 0, Hms(7, 0, 0), -2},
    {"DifferenceLeavesTarget", Op::Difference, Hms(0, 30, 0), Hms(1, 0, 0), Hms(23, 30, 0),
     kNoCount},
};

// The lambda names each test after its row, so row names must be unique in the table and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, XTimeArithmetic, ::testing::ValuesIn(kArithmeticCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XTime, CountsAreOptional)
{
    XTime t(Hms(23, 0, 0));
    t.Add(XTime(Hms(2, 0, 0)));
    EXPECT_EQ(Hms(1, 0, 0), t.Milliseconds());
    t.SubtractBorrow(XTime(Hms(2, 0, 0)));
    EXPECT_EQ(Hms(23, 0, 0), t.Milliseconds());
    t.AddHalfDay();
    t.Normalize();
    EXPECT_EQ(Hms(11, 0, 0), t.Milliseconds());
}

// ---------------------------------------------------------------------------
// Formatting

struct FormatCase {
    const char* name;
    std::int32_t time;
    const char* format;
    const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class XTimeFormatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(XTimeFormatting, WritesTheTokens)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(c.text, ToStd(XTime(c.time).Format(c.format)));
}

// Upper-case AA puts the hour on a twelve-hour clock, so 0:05 gives 12:05 and 13:00 gives 1:00;
// the lower-case format keeps 13. HH drops its leading zero before a separator (9:05) but keeps it
// before another field or at the end (090507, 09). Runs of the wrong length, such as H, HHH or LL,
// are copied as text.
const FormatCase kFormatCases[] = {
    {"AfterMidnightOnTwelveHourClock", Hms(0, 5, 0), "HH:NN AA", "12:05 AM"},
    {"AfternoonOnTwelveHourClock", Hms(13, 0, 0), "HH:NN AA", "1:00 PM"},
    {"NoonStaysTwelve", Hms(12, 0, 0), "HH:NN AA", "12:00 PM"},
    {"LowerCaseAmPmKeeps24Hours", Hms(13, 0, 0), "hh:nn aa", "13:00 PM"},
    {"OneHourLetterIsCopied", Hms(9, 5, 7), "H:NN", "H:05"},
    {"ThreeHourLettersAreCopied", Hms(9, 5, 7), "HHH", "HHH"},
    {"CompactPadsTheHour", Hms(9, 5, 7), "HHNNSS", "090507"},
    {"HourAloneIsPadded", Hms(9, 5, 7), "HH", "09"},
    {"HourBeforeSeparatorIsOneDigit", Hms(9, 5, 7), "HH:NN:SS", "9:05:07"},
    {"TwelveHourClockWithSeconds", Hms(9, 5, 7), "HH:NN:SS AA", "9:05:07 AM"},
    {"Milliseconds", Hms(23, 59, 59, 7), "HH:NN:SS.LLL", "23:59:59.007"},
    {"TwoMillisecondLettersAreCopied", Hms(1, 2, 3, 4), "SS.LL", "03.LL"},
    {"OtherCharactersAreCopied", Hms(1, 2, 3), "at NN!", "at 02!"},
    {"NullTime", XTime::kNull, "HH:NN:SS", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, XTimeFormatting, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XTime, ToTextIsTheHourMinuteSecondForm)
{
    EXPECT_EQ("9:05:07", ToStd(XTime(Hms(9, 5, 7)).ToText()));
    EXPECT_EQ("23:00:00", ToStd(XTime(Hms(23, 0, 0)).ToText()));
    XString out("stale");
    XTime::FormatInto(XTime(), out, "HH");
    EXPECT_EQ("", ToStd(out));
}

// ---------------------------------------------------------------------------
// Parsing

struct ParseCase {
    const char* name;
    const char* format;
    const char* text;
    bool result;
    std::int32_t time;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class XTimeParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(XTimeParsing, ReadsTheFields)
{
    const ParseCase& c = GetParam();
    XTime out(12345);
    EXPECT_EQ(c.result, XTime::Parse(XTimeFormat(c.format), c.text, out));
    EXPECT_EQ(c.time, out.Milliseconds());
}

const ParseCase kParseCases[] = {
    {"OneDigitHour", "HH:NN:SS", "9:05:07", true, Hms(9, 5, 7)},
    {"TwoDigitHour", "HH:NN:SS", "09:05:07", true, Hms(9, 5, 7)},
    {"MissingSecondsAreZero", "HH:NN", "9:05", true, Hms(9, 5, 0)},
    {"TwelveAmIsMidnight", "HH:NN:SS AA", "12:30:00 AM", true, Hms(0, 30, 0)},
    {"LowerCasePm", "HH:NN:SS AA", "1:15:00 pm", true, Hms(13, 15, 0)},
    {"TwelvePmStaysNoon", "HH:NN AA", "12:10 PM", true, Hms(12, 10, 0)},
    {"Milliseconds", "HH:NN:SS.LLL", "23:59:59.999", true, Hms(23, 59, 59, 999)},
    {"MillisecondDigitsAreAWholeNumber", "HH:NN:SS.LLL", "12:00:00.5", true, Hms(12, 0, 0, 5)},
    {"TextEndsBeforeAmPm", "HH:NN AA", "09:05", true, Hms(9, 5, 0)},
    {"AmPmMissingFromText", "HH:NN AA", "09:05 XY", false, -1},
    {"RangesAreNotChecked", "HH:NN", "25:99", true, 25 * XTime::kHour + 99 * XTime::kMinute},
    {"CompactText", "HHNNSS", "090507", true, Hms(9, 5, 7)},
    {"NoHour", "HH:NN", ":05", false, -1},
    {"EmptyText", "HH:NN", "", false, -1},
    {"NullText", "HH:NN", nullptr, false, -1},
    {"ElevenDigitsAreRead", "HH:SSSSSSSSSSS", "1:00000000059", true, Hms(1, 0, 59)},
    {"TwelveDigitsFail", "HHHHHHHHHHHH", "000000000001", false, -1},
    {"HourBeyondTheDayIsKept", "HH", "99", true, 99 * XTime::kHour},
    {"HugeHourFails", "HHHH", "9999", false, -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, XTimeParsing, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// OLE automation times

TEST(XTime, OleDateGivesTheTimeOfDay)
{
    EXPECT_EQ(Hms(18, 0, 0), XTime::FromOleDate(40750.75).Milliseconds());
    // Exactly 0.0 means no time, whereas 1.0, which has no fraction either, is midnight.
    EXPECT_TRUE(XTime::FromOleDate(0.0).IsNull());
    EXPECT_EQ(0, XTime::FromOleDate(1.0).Milliseconds());
    // Before 30 December 1899 the fraction still counts from midnight.
    EXPECT_EQ(Hms(6, 0, 0), XTime::FromOleDate(-1.25).Milliseconds());
}

// Many fractions s / 86400 have no exact double, so cutting off instead of rounding could land a
// millisecond short. ASSERT ends the loop at the first failure and so avoids thousands of
// messages.
TEST(XTime, OleDateOfEveryWholeSecondRoundsToThatSecond)
{
    for (int s = 0; s < 86400; ++s) {
        const double ole = 40750.0 + s / 86400.0;
        ASSERT_EQ(s * 1000, XTime::FromOleDate(ole).Milliseconds()) << "second " << s;
    }
    EXPECT_EQ("23:59:59", ToStd(XTime::FromOleDate(40750.0 + 86399 / 86400.0).Format("HH:NN:SS")));
}

// 86,399.9996 seconds is 86,399,999.6 ms, which rounds up to 86,400,000, a whole day, and so has
// to wrap to 0.
TEST(XTime, OleDateRoundingUpToMidnightGivesZero)
{
    EXPECT_EQ(0, XTime::FromOleDate(40750.0 + 86399.9996 / 86400.0).Milliseconds());
}

}  // namespace
