/*
 * Checks XDateTime, which pairs a day number with a time of day in milliseconds, and the packing
 * of version numbers into 32 bits. Either half of the pair may be null, and the tests settle what
 * that means for each operation: Format gives nothing if one half is missing, while SortableText
 * takes a missing time as midnight. The cases sit in tables, each run by one parameterised test,
 * with expected values built from the constants at the top or from XTime's own.
 */
#include "utility/XDateTime.h"

#include <string>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

constexpr std::int32_t k26July2011 = 150321;
// 32707000: 545 minutes are 32700 seconds, plus 7, in milliseconds.
constexpr std::int32_t k9h05m07s = ((9 * 60 + 5) * 60 + 7) * 1000;

// ---------------------------------------------------------------------------
// Formatting: the date pass, then the time pass over its output

struct FormatCase {
    const char* name;
    std::int32_t date;
    std::int32_t time;
    const char* format;
    const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class XDateTimeFormatting : public ::testing::TestWithParam<FormatCase> {};

TEST_P(XDateTimeFormatting, RunsDateThenTimeTokens)
{
    const FormatCase& c = GetParam();
    const XDateTime value{XDate(c.date), XTime(c.time)};
    EXPECT_EQ(c.text, ToStd(value.Format(c.format)));
}

// N stands for minutes, since M is taken by the month. The case of the hour letters matters,
// unlike in date tokens: hh writes 9 and HH writes 09. A null half empties the whole text, even
// when the format asks just for the other half.
const FormatCase kFormatCases[] = {
    {"LogStamp", k26July2011, k9h05m07s, "dd-mmm-yyyy hh:nn:ss", "26-Jul-2011 9:05:07"},
    {"UpdateFileStamp", k26July2011, k9h05m07s, "YYYYMMDDHHNNSS", "20110726090507"},
    // The time pass reads the month name the date pass wrote: "Jan" has no run.
    {"MonthNameSurvivesWithoutTimeRuns", XDate::FromYMD(2011, 1, 3).DayNumber(), k9h05m07s,
     "MMMM", "January"},
    {"NullTime", k26July2011, XTime::kNull, "YYYYMMDD", ""},
    {"NullDate", XDate::kNull, k9h05m07s, "HH:NN", ""},
    {"BothNull", XDate::kNull, XTime::kNull, "YYYYMMDDHHNNSS", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, XDateTimeFormatting, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XDateTime, NewValueIsNullAndDateAloneHasNullTime)
{
    const XDateTime empty;
    EXPECT_TRUE(empty.date.IsNull());
    EXPECT_TRUE(empty.time.IsNull());
    const XDateTime dateOnly{XDate(k26July2011)};
    EXPECT_EQ(k26July2011, dateOnly.date.DayNumber());
    EXPECT_TRUE(dateOnly.time.IsNull());
}

TEST(XDateTime, NowIsAValidDateAndTimeOfDay)
{
    const XDateTime now = XDateTime::Now();
    // Relies on the machine's clock being set later than the start of 2020.
    EXPECT_GT(now.date, XDate(XDate::FromYMD(2020, 1, 1)));
    EXPECT_GE(now.time.Milliseconds(), 0);
    EXPECT_LT(now.time.Milliseconds(), XTime::kDay);
}

// ---------------------------------------------------------------------------
// Sortable text: the order of the texts is the order of the times

struct SortableCase {
    // Two times in order, and the text expected for the later one. The earlier text is checked
    // just by comparison.
    const char* name;
    XDateTime earlier;
    XDateTime later;
    const char* laterText;
};

void PrintTo(const SortableCase& c, std::ostream* os) { *os << c.name; }

class XDateTimeSortableText : public ::testing::TestWithParam<SortableCase> {};

TEST_P(XDateTimeSortableText, SortsAsTheTimes)
{
    const SortableCase& c = GetParam();
    EXPECT_EQ(c.laterText, ToStd(c.later.SortableText()));
    // Compares character by character, so the order holds only while the fields have fixed widths
    // and run from year down to second.
    EXPECT_LT(ToStd(c.earlier.SortableText()), ToStd(c.later.SortableText()));
}

constexpr std::int32_t kHour = XTime::kHour;
const XDate k3Feb2026 = XDate::FromYMD(2026, 2, 3);

// 10 * kHour - 1000 is 9:59:59, one second before its partner. In the last case 61999 ms are 1
// minute and 1.999 seconds, and the text says 01:01: milliseconds are cut, not rounded.
const SortableCase kSortableCases[] = {
    // Unpadded, "9:59:59" would sort after "10:00:00".
    {"NineOClockBeforeTen", {k3Feb2026, XTime(10 * kHour - 1000)}, {k3Feb2026, XTime(10 * kHour)},
     "2026-02-03 10:00:00"},
    {"MidnightAfterTheDayBefore", {XDate(k3Feb2026.DayNumber() - 1), XTime(24 * kHour - 1000)}, {k3Feb2026, XTime(0)},
     "2026-02-03 00:00:00"},
    {"DateAloneCountsAsMidnight", {XDate(k3Feb2026.DayNumber() - 1), XTime(23 * kHour)}, XDateTime(k3Feb2026),
     "2026-02-03 00:00:00"},
    {"MonthsAndDaysPadded", {XDate::FromYMD(2026, 1, 31), XTime(0)}, {XDate::FromYMD(2026, 10, 1), XTime(0)},
     "2026-10-01 00:00:00"},
    {"MillisecondsLeftOut", {k3Feb2026, XTime(5 * kHour)}, {k3Feb2026, XTime(5 * kHour + 61999)},
     "2026-02-03 05:01:01"},
};

INSTANTIATE_TEST_SUITE_P(Cases, XDateTimeSortableText, ::testing::ValuesIn(kSortableCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XDateTime, SortableTextOfNoDateIsEmpty)
{
    EXPECT_EQ("", ToStd(XDateTime().SortableText()));
    // A time without a date has no place in the order, so it gives no text, though a date without
    // a time does.
    EXPECT_EQ("", ToStd(XDateTime(XDate(XDate::kNull), XTime(kHour)).SortableText()));
}

// ---------------------------------------------------------------------------
// OLE automation dates

struct OleCase {
    const char* name;
    double ole;
    std::int32_t date;
    std::int32_t time;
};

void PrintTo(const OleCase& c, std::ostream* os) { *os << c.name; }

class XDateTimeFromOleDate : public ::testing::TestWithParam<OleCase> {};

TEST_P(XDateTimeFromOleDate, SplitsDateAndTime)
{
    const OleCase& c = GetParam();
    const XDateTime value = XDateTime::FromOleDate(c.ole);
    EXPECT_EQ(c.date, value.date.DayNumber());
    EXPECT_EQ(c.time, value.time.Milliseconds());
}

const OleCase kOleCases[] = {
    {"ZeroIsNullBoth", 0.0, XDate::kNull, XTime::kNull},
    {"Evening", 40750.75, k26July2011, 18 * XTime::kHour},
    {"LastSecondOfTheDay", 40750.0 + 86399.0 / 86400.0, k26July2011, XTime::kDay - 1000},
    {"RoundingToMidnightMovesTheDateOn", 40750.0 + 86399.9996 / 86400.0, k26July2011 + 1, 0},
    {"NegativeDateKeepsTimeOfDay", -1.25, 109570, 6 * XTime::kHour},
    {"NegativeRoundingToMidnightMovesOn", -1.0 - 86399.9996 / 86400.0, 109571, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, XDateTimeFromOleDate, ::testing::ValuesIn(kOleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Version numbers

struct VersionCase {
    const char* name;
    const char* text;
    std::uint32_t packed;
    const char* formatted;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class PackedVersion : public ::testing::TestWithParam<VersionCase> {};

// Formats the expected number and not the text, so the second check shows what is left after
// packing: absent parts return as zeros and oversized ones in their cut form.
TEST_P(PackedVersion, PacksAndFormats)
{
    const VersionCase& c = GetParam();
    EXPECT_EQ(c.packed, PackVersion(c.text));
    EXPECT_EQ(c.formatted, ToStd(FormatVersion(c.packed)));
}

// The four parts take 5, 5, 6 and 16 bits from the top. "7.5" is 7 * 2^27 + 5 * 2^22 = 939524096 +
// 20971520 = 960495616, or 0x39400000. A part too large for its field loses its upper bits and
// does not spill into its neighbour: 33 keeps 33 - 32 = 1, and 64 in the third part becomes 0. The
// shifts are unsigned because the first part reaches the top bit.
const VersionCase kVersionCases[] = {
    {"TwoParts", "7.5", 960495616u, "7.5.0.0"},
    {"FourParts", "7.5.0.0", 0x39400000u, "7.5.0.0"},
    {"AllFields", "2.3.4.5", (2u << 27) | (3u << 22) | (4u << 16) | 5u, "2.3.4.5"},
    {"Empty", "", 0u, "0.0.0.0"},
    {"Null", nullptr, 0u, "0.0.0.0"},
    {"MajorKeepsFiveBits", "33.1.2.3", (1u << 27) | (1u << 22) | (2u << 16) | 3u, "1.1.2.3"},
    {"PartsAreMasked", "1.32.64.65536", 1u << 27, "1.0.0.0"},
    {"LargestParts", "31.31.63.65535", 0xFFFFFFFFu, "31.31.63.65535"},
    {"FifthPartIgnored", "1.2.3.4.5", (1u << 27) | (2u << 22) | (3u << 16) | 4u, "1.2.3.4"},
    {"LeadingDigitsOnly", "7b.5rc1", 960495616u, "7.5.0.0"},
    {"EmptyPartIsZero", "7..5", (7u << 27) | (5u << 16), "7.0.5.0"},
};

INSTANTIATE_TEST_SUITE_P(Cases, PackedVersion, ::testing::ValuesIn(kVersionCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
