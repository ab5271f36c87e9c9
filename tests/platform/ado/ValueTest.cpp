/*
 * Pins down date arithmetic, decimal parsing, the kinds a value can have and the reading of error
 * records. Dates and decimals run from tables, where each row becomes a test of its own under the
 * row's name; the rest are plain tests. No state passes from one test to another, so they can run
 * in any order.
 */
#include "platform/ado/Value.h"

#include <gtest/gtest.h>

#include "platform/ado/ComError.h"

namespace {

using ado::Value;

struct OleCase {
    const char* name;
    int year, month, day, hour, minute, second;
    double ole;
};

// GoogleTest finds this overload through the argument's type and prints the row's name in a
// failure instead of its raw bytes.
void PrintTo(const OleCase& c, std::ostream* os) { *os << c.name; }

class AdoOleDate : public ::testing::TestWithParam<OleCase> {};

TEST_P(AdoOleDate, CountsDaysFromTheEpoch)
{
    const OleCase& c = GetParam();
    EXPECT_DOUBLE_EQ(c.ole, ado::OleDateFromParts(c.year, c.month, c.day, c.hour, c.minute, c.second));
}

// Days count from 30 December 1899 and the time is a fraction of a day: 18:00 adds 18/24, giving
// 40750.75. Before the epoch the fraction grows away from zero, so day -1 at 06:00 is -1.25, not
// -0.75.
const OleCase kOleCases[] = {
    {"Epoch", 1899, 12, 30, 0, 0, 0, 0.0},
    {"FirstOfJanuary1900", 1900, 1, 1, 0, 0, 0, 2.0},
    {"EveningOfJuly2011", 2011, 7, 26, 18, 0, 0, 40750.75},
    {"LeapDay2024", 2024, 2, 29, 0, 0, 0, 45351.0},
    {"BeforeEpochTimeStillAdds", 1899, 12, 29, 6, 0, 0, -1.25},
    {"EighteenHundred", 1800, 1, 1, 0, 0, 0, -36522.0},
    {"LastOleDay", 9999, 12, 31, 0, 0, 0, 2958465.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, AdoOleDate, ::testing::ValuesIn(kOleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdoDateCheck, KnowsLeapYearsAndDayLengths)
{
    // A century year is a leap year only when 400 divides it, so 2000 has a 29 February and 1900
    // has none.
    EXPECT_TRUE(ado::IsValidDateTime(2000, 2, 29));
    EXPECT_FALSE(ado::IsValidDateTime(1900, 2, 29));
    EXPECT_FALSE(ado::IsValidDateTime(2023, 2, 29));
    EXPECT_FALSE(ado::IsValidDateTime(2024, 4, 31));
    EXPECT_FALSE(ado::IsValidDateTime(2024, 13, 1));
    EXPECT_FALSE(ado::IsValidDateTime(2024, 1, 1, 24, 0, 0));
}

struct DecimalCase {
    const char* name;
    const char* text;
    double value;
    int scale;
    bool negative;
    // Kept apart from the sign: "-0.00" is negative though its digits are all zero, and the
    // comparison of doubles takes -0.0 and 0.0 as equal.
    bool nonZero;
};

void PrintTo(const DecimalCase& c, std::ostream* os) { *os << c.name; }

class AdoDecimal : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(AdoDecimal, GivesVariantDecimalParts)
{
    const DecimalCase& c = GetParam();
    const Value value = Value::Decimal(c.text);
    EXPECT_EQ(ado::VT_DECIMAL, value.VarType());
    EXPECT_DOUBLE_EQ(c.value, value.DecimalAsDouble());
    EXPECT_EQ(c.scale, value.DecimalScale());
    EXPECT_EQ(c.negative, value.DecimalIsNegative());
    EXPECT_EQ(c.nonZero, value.DecimalIsNonZero());
}

// The scale is the number of digits after the point less the exponent, but not below 0: 1.5e-3
// gives 1 + 3 = 4, and 1E+20 gives 0.
const DecimalCase kDecimalCases[] = {
    {"TwoPlaces", "123.45", 123.45, 2, false, true},
    {"NegativeInteger", "-120", -120.0, 0, true, true},
    {"NegativeZeroWithPlaces", "-0.00", 0.0, 2, true, false},
    {"TrailingZeroCounts", "1234.50", 1234.5, 2, false, true},
    {"PositiveExponent", "1E+20", 1e20, 0, false, true},
    {"NegativeExponentAddsScale", "1.5e-3", 0.0015, 4, false, true},
    {"PointFirst", ".5", 0.5, 1, false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, AdoDecimal, ::testing::ValuesIn(kDecimalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdoValue, EachKindReportsItsVariantTypeAndOnlyItsOwnAccessorAnswers)
{
    EXPECT_EQ(ado::VT_EMPTY, Value().VarType());
    EXPECT_EQ(ado::VT_NULL, Value::Null().VarType());
    EXPECT_EQ(ado::VT_BSTR, Value::Text("x").VarType());
    EXPECT_EQ(ado::VT_I4, Value::Int32(1).VarType());
    EXPECT_EQ(ado::VT_I8, Value::Int64(1).VarType());
    EXPECT_EQ(ado::VT_R8, Value::Double(1).VarType());
    EXPECT_EQ(ado::VT_BOOL, Value::Bool(true).VarType());
    EXPECT_EQ(ado::VT_DATE, Value::Date(2.0).VarType());
    EXPECT_EQ(ado::VT_ARRAY | ado::VT_UI1, Value::Bytes("\x01").VarType());

    // An accessor of another kind does not convert; it answers with its zero or empty value, even
    // for the text "42" read as an integer.
    const Value date = Value::Date(2.5);
    EXPECT_EQ(2.5, date.AsOleDate());
    EXPECT_EQ(0.0, date.AsDouble());
    EXPECT_EQ("", date.AsText());
    EXPECT_EQ(0, Value::Text("42").AsInt32());
    EXPECT_FALSE(Value::Int32(1).AsBool());
    EXPECT_NE(Value::Text("1"), Value::Decimal("1"));
    EXPECT_NE(Value::Null(), Value());
}

TEST(AdoComError, MeaningAndDescriptionComeFromTheFirstRecord)
{
    ado::Error first;
    first.Number = 101;
    first.SqlState = "08001";
    first.Description = "[08001] could not connect";
    first.Source = "unixODBC";
    ado::Error second = first;
    second.SqlState = "01000";
    const ado::ComError error(ado::kHrConnectFailed, ado::Errors({first, second}));
    EXPECT_EQ(static_cast<std::int32_t>(0x80004005), error.Error());
    EXPECT_EQ("Client unable to establish connection", error.ErrorMessage());
    EXPECT_EQ("[08001] could not connect", error.Description());
    EXPECT_EQ("unixODBC", error.Source());
    ASSERT_EQ(2, error.Errors().Count());
    EXPECT_EQ(101, error.Errors().Item(1).Number);
    // Items count from 0, so with two records 2 is the first index out of range.
    EXPECT_THROW(error.Errors().Item(2), ado::ComError);
}

TEST(AdoComError, StateOutsideTheTableAnswersWithItsClass)
{
    EXPECT_EQ("Base table or view not found", ado::SqlStateText("42S02"));
    // 42P01 gets the text of class 42, its first two characters; ZZ matches no class and ends at
    // the general text.
    EXPECT_EQ("Syntax error or access violation", ado::SqlStateText("42P01"));
    EXPECT_EQ("Unspecified error", ado::SqlStateText("ZZ999"));
    EXPECT_EQ("Unspecified error", ado::ComError(ado::kHrFetchFailed, ado::Errors()).ErrorMessage());
}

}  // namespace
