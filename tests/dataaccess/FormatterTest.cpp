/*
 * Checks the texts that the formatters of DataAccessBase write, without a database.
 * ScriptedDataAccess answers field reads from a map keyed by the field's address, and BindCurrent
 * chooses the field that a formatter without arguments reads. Most rules stand in tables of
 * formatter, value and expected text, which one parameterised test runs through a member pointer.
 * The remaining tests cover formatters that are handed a field, calls with no field bound, the
 * writer's date format, cutting of huge numbers and the phone number helpers.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "ScriptedDataAccess.h"
#include "dataaccess/DataAccessBase.h"

namespace {

using Formatter = XString (DataAccessBase::*)();

// This and the helpers below set just the members a formatter is meant to read and leave the
// others at their defaults.
ScriptedValue Text(const char* text)
{
    ScriptedValue v;
    v.text = text;
    return v;
}

ScriptedValue Number(int number)
{
    ScriptedValue v;
    v.number = number;
    return v;
}

// Feeds the formatters that work on a double, such as FormatTwoDecimals; FormatFloat reads the
// separate single value that Single sets.
ScriptedValue Real(double real)
{
    ScriptedValue v;
    v.real = real;
    return v;
}

ScriptedValue Single(float single)
{
    ScriptedValue v;
    v.single = single;
    return v;
}

ScriptedValue Flag(bool flag)
{
    ScriptedValue v;
    v.flag = flag;
    return v;
}

ScriptedValue Day(std::int32_t day)
{
    ScriptedValue v;
    v.day = day;
    return v;
}

// Date and time are set apart so that either can be null. FormatTime still writes a time whose
// date is null, while FormatDateTime then writes nothing.
ScriptedValue Moment(std::int32_t day, std::int32_t ms)
{
    ScriptedValue v;
    v.day = day;
    v.ms = ms;
    return v;
}

const std::int32_t kJuly26Of2011 = XDate::FromYMD(2011, 7, 26).DayNumber();
// 13:05:09 in milliseconds. An hour past noon and minutes and seconds below ten show the
// twelve-hour clock and the padding at once: "1:05:09 PM".
const std::int32_t kOnePmAndABit = 13 * XTime::kHour + 5 * XTime::kMinute + 9 * 1000;

// The member pointer takes no arguments, so formatters that are handed a field cannot stand in
// this table; FormatterOfGivenField covers them.
struct FormatCase {
    const char* name;
    Formatter formatter;
    ScriptedValue value;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

// The binding being written reads a field whose value the row gives.
class FormatterOfCurrentField : public ::testing::TestWithParam<FormatCase> {
protected:
    ScriptedDataAccess job;
    ScriptedField field{"VALUE"};
};

// The value is stored under the field's address before the call, and the binding makes that field
// the current one. Without BindCurrent the formatter would give its answer for no field, as
// FormatterWithoutBinding shows.
TEST_P(FormatterOfCurrentField, WritesTheColumnText)
{
    const FormatCase& c = GetParam();
    job.values[&field] = c.value;
    job.BindCurrent(&field);
    EXPECT_EQ(c.expected, ToStd((job.*c.formatter)()));
}

// Some rows mark limits that are easy to move by accident. -0.125 is exactly halfway in binary and
// gives "-0.12", not "-0.13". FormatDoubleAsInt cuts toward zero, so -2.9 gives "-2", and NaN or
// 1e20 gives the smallest int. FormatNoZero trims first and then compares the whole text, so " 0 "
// goes blank and "00" stays. FormatDateOrBlank blanks 1900/01/01 but keeps the OLE epoch;
// FormatValidDate blanks both, as well as day zero.
const FormatCase kFormatCases[] = {
    {"TextBlanksLineBreaksInside", &DataAccessBase::FormatText, Text("  a\r\nb \t"), "a  b"},
    {"TextKeepsZero", &DataAccessBase::FormatText, Text("0"), "0"},
    {"TrimmedKeepsLineBreaksInside", &DataAccessBase::FormatTrimmed, Text("  a\r\nb  "), "a\r\nb"},
    {"UpperChangesOnlyAsciiLetters", &DataAccessBase::FormatUpper, Text("caf\xE9 x1"), "CAF\xE9 X1"},
    {"QuotedLeavesInnerQuotes", &DataAccessBase::FormatQuoted, Text("a\"b"), "\"a\"b\""},
    {"NoZeroBlanksZero", &DataAccessBase::FormatNoZero, Text("0"), ""},
    {"NoZeroKeepsDoubleZero", &DataAccessBase::FormatNoZero, Text("00"), "00"},
    {"NoZeroBlanksTrimmedZero", &DataAccessBase::FormatNoZero, Text(" 0 "), ""},
    {"ZeroAsBlankBlanksZero", &DataAccessBase::FormatZeroAsBlank, Text("0"), ""},
    {"NoNABlanksUpperCaseOnly", &DataAccessBase::FormatNoNA, Text("N/A"), ""},
    {"NoNAKeepsLowerCase", &DataAccessBase::FormatNoNA, Text("n/a"), "n/a"},
    {"PhoneGroupsTenDigits", &DataAccessBase::FormatPhone, Text("(555) 123-4567"), "555 123-4567"},
    {"PhoneBlanksNA", &DataAccessBase::FormatPhone, Text("N/A"), ""},
    {"NoLineBreaks", &DataAccessBase::FormatNoLineBreaks, Text("a\rb\nc"), "a b c"},
    {"SingleLine", &DataAccessBase::FormatSingleLine, Text("a\r\nb"), "a  b"},
    {"TwoDecimals", &DataAccessBase::FormatTwoDecimals, Real(2.5), "2.50"},
    {"TwoDecimalsRoundsNegative", &DataAccessBase::FormatTwoDecimals, Real(-0.125), "-0.12"},
    {"DateInWriterFormat", &DataAccessBase::FormatDate, Day(kJuly26Of2011), "07/26/2011"},
    {"DateKeepsFirstOf1900", &DataAccessBase::FormatDate, Day(XDate::kFirstOf1900), "01/01/1900"},
    {"DateOfNullIsEmpty", &DataAccessBase::FormatDate, Day(XDate::kNull), ""},
    {"DateOrBlankBlanksFirstOf1900", &DataAccessBase::FormatDateOrBlank, Day(XDate::kFirstOf1900), ""},
    {"DateOrBlankKeepsOleEpoch", &DataAccessBase::FormatDateOrBlank, Day(XDate::kOleEpoch), "12/30/1899"},
    {"ValidDateBlanksFirstOf1900", &DataAccessBase::FormatValidDate, Day(XDate::kFirstOf1900), ""},
    {"ValidDateBlanksOleEpoch", &DataAccessBase::FormatValidDate, Day(XDate::kOleEpoch), ""},
    {"ValidDateBlanksDayZero", &DataAccessBase::FormatValidDate, Day(0), ""},
    {"ValidDateBlanksNull", &DataAccessBase::FormatValidDate, Day(XDate::kNull), ""},
    {"ValidDateKeepsOrdinaryDay", &DataAccessBase::FormatValidDate, Day(kJuly26Of2011), "07/26/2011"},
    {"DateNoZero", &DataAccessBase::FormatDateNoZero, Day(kJuly26Of2011), "07/26/2011"},
    {"TimeTwelveHourClock", &DataAccessBase::FormatTime, Moment(XDate::kNull, kOnePmAndABit), "1:05:09 PM"},
    {"TimeOfNullIsEmpty", &DataAccessBase::FormatTime, Moment(kJuly26Of2011, XTime::kNull), ""},
    {"DateTime", &DataAccessBase::FormatDateTime, Moment(kJuly26Of2011, kOnePmAndABit), "07/26/2011 1:05:09 PM"},
    {"DateTimeWithoutDateIsEmpty", &DataAccessBase::FormatDateTime, Moment(XDate::kNull, kOnePmAndABit), ""},
    {"Int", &DataAccessBase::FormatInt, Number(-42), "-42"},
    {"IntWritesZero", &DataAccessBase::FormatInt, Number(0), "0"},
    {"IntNoZeroBlanksZero", &DataAccessBase::FormatIntNoZero, Number(0), ""},
    {"IntNoZeroKeepsTen", &DataAccessBase::FormatIntNoZero, Number(10), "10"},
    {"IntOfMinimum", &DataAccessBase::FormatInt, Number(std::numeric_limits<int>::min()), "-2147483648"},
    {"YesNoOfTrue", &DataAccessBase::FormatYesNo, Flag(true), "Yes"},
    {"YesNoOfFalse", &DataAccessBase::FormatYesNo, Flag(false), "No"},
    {"NoYesOfTrue", &DataAccessBase::FormatNoYes, Flag(true), "No"},
    {"NoYesOfFalse", &DataAccessBase::FormatNoYes, Flag(false), "Yes"},
    {"YesOrBlankOfTrue", &DataAccessBase::FormatYesOrBlank, Flag(true), "Yes"},
    {"YesOrBlankOfFalse", &DataAccessBase::FormatYesOrBlank, Flag(false), ""},
    {"OneZeroOfTrue", &DataAccessBase::FormatOneZero, Flag(true), "1"},
    {"OneZeroOfFalse", &DataAccessBase::FormatOneZero, Flag(false), "0"},
    {"DoubleAsIntCutsFraction", &DataAccessBase::FormatDoubleAsInt, Real(2.9), "2"},
    {"DoubleAsIntCutsTowardZero", &DataAccessBase::FormatDoubleAsInt, Real(-2.9), "-2"},
    {"DoubleAsIntBeyondIntRange", &DataAccessBase::FormatDoubleAsInt, Real(1e20), "-2147483648"},
    {"DoubleAsIntOfNaN", &DataAccessBase::FormatDoubleAsInt, Real(std::nan("")), "-2147483648"},
    {"FloatSixDecimals", &DataAccessBase::FormatFloat, Single(1.5f), "1.500000"},
    {"CategoryLowerCased", &DataAccessBase::NormalizeCategory, Text("Lunch"), "lunch"},
    {"CategoryAnyCase", &DataAccessBase::NormalizeCategory, Text("ENROLLMENT"), "enrollment"},
    {"CategoryOnlyWholeWords", &DataAccessBase::NormalizeCategory, Text("Lunches"), "Lunches"},
    {"GsKeyOfEmpty", &DataAccessBase::FormatGsKey, Text(""), "gs_"},
    {"GsKey", &DataAccessBase::FormatGsKey, Text(" 42 "), "gs_42"},
    {"FilledYNOfBlanks", &DataAccessBase::FormatFilledYN, Text("   "), "N"},
    {"FilledYNOfText", &DataAccessBase::FormatFilledYN, Text("x"), "Y"},
};

// The case's name becomes part of the test's name, so names must be unique within the table and
// hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FormatterOfCurrentField, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The word rules of the three flag formatters, one row per text.
struct WordCase {
    const char* name;
    const char* text;
    // "1" for a yes word, "0" for a no word, and empty for a text that is neither.
    const char* oneZero;
    // True in just those rows where oneZero is "1"; an unknown word counts as false.
    bool asBool;
    // Follows oneZero with Y and N, except that an upper-case X also gives "Y".
    const char* yn;
    // The same as yn with "N" turned into an empty text.
    const char* yOrBlank;
};

void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

class FlagWords : public ::testing::TestWithParam<WordCase> {
protected:
    ScriptedDataAccess job;
    ScriptedField field{"FLAG"};
};

// One text goes through all four calls on the same binding, so a row shows where their rules part.
// "X" gives an empty text, false, "Y" and "Y".
TEST_P(FlagWords, FollowTheWordRules)
{
    const WordCase& c = GetParam();
    job.values[&field] = Text(c.text);
    job.BindCurrent(&field);
    EXPECT_EQ(c.oneZero, ToStd(job.FormatTextAsOneZero()));
    EXPECT_EQ(c.asBool, job.TextAsBool());
    EXPECT_EQ(c.yn, ToStd(job.FormatYN()));
    EXPECT_EQ(c.yOrBlank, ToStd(job.FormatYOrBlank()));
}

// Yes and no words match in either case and with blanks around them, but the X counts in upper
// case alone. Longer words such as "yeah" and "true" are not words of the rule, so their answers
// are empty or false.
const WordCase kWordCases[] = {
    {"Empty", "", "", false, "", ""},
    {"One", "1", "1", true, "Y", "Y"},
    {"Zero", "0", "0", false, "N", ""},
    {"UpperX", "X", "", false, "Y", "Y"},
    {"LowerX", "x", "", false, "", ""},
    {"YesUpperCase", "YES", "1", true, "Y", "Y"},
    {"YLowerCase", "y", "1", true, "Y", "Y"},
    {"NoLowerCase", "no", "0", false, "N", ""},
    {"NUpperCase", "N", "0", false, "N", ""},
    {"PaddedYes", " Yes ", "1", true, "Y", "Y"},
    {"TrueIsNoWord", "true", "", false, "", ""},
    {"Yeah", "yeah", "", false, "", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, FlagWords, ::testing::ValuesIn(kWordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Outside a row there is no binding: the formatters read nothing.
struct NoFieldCase {
    const char* name;
    Formatter formatter;
    const char* expected;
};

void PrintTo(const NoFieldCase& c, std::ostream* os) { *os << c.name; }

class FormatterWithoutBinding : public ::testing::TestWithParam<NoFieldCase> {};

// The job is fresh and BindCurrent is not called, so the formatter has to give an answer without a
// field to read.
TEST_P(FormatterWithoutBinding, GivesItsEmptyAnswer)
{
    ScriptedDataAccess job;
    EXPECT_EQ(GetParam().expected, ToStd((job.*GetParam().formatter)()));
}

// Being without a field is not the same as reading a zero: FormatInt gives an empty text here but
// "0" for a zero. Formatters that put something around the value keep it, hence the two quotes and
// "gs_". YesNo, NoYes, OneZero and FilledYN answer as for false or blank.
const NoFieldCase kNoFieldCases[] = {
    {"Text", &DataAccessBase::FormatText, ""},
    {"Trimmed", &DataAccessBase::FormatTrimmed, ""},
    {"Quoted", &DataAccessBase::FormatQuoted, "\"\""},
    {"Phone", &DataAccessBase::FormatPhone, ""},
    {"TwoDecimals", &DataAccessBase::FormatTwoDecimals, ""},
    {"Date", &DataAccessBase::FormatDate, ""},
    {"DateOrBlank", &DataAccessBase::FormatDateOrBlank, ""},
    {"ValidDate", &DataAccessBase::FormatValidDate, ""},
    {"Time", &DataAccessBase::FormatTime, ""},
    {"DateTime", &DataAccessBase::FormatDateTime, ""},
    {"Int", &DataAccessBase::FormatInt, ""},
    {"IntNoZero", &DataAccessBase::FormatIntNoZero, ""},
    {"YesNo", &DataAccessBase::FormatYesNo, "No"},
    {"NoYes", &DataAccessBase::FormatNoYes, "Yes"},
    {"YesOrBlank", &DataAccessBase::FormatYesOrBlank, ""},
    {"OneZero", &DataAccessBase::FormatOneZero, "0"},
    {"TextAsOneZero", &DataAccessBase::FormatTextAsOneZero, ""},
    {"DoubleAsInt", &DataAccessBase::FormatDoubleAsInt, ""},
    {"Float", &DataAccessBase::FormatFloat, ""},
    {"GsKey", &DataAccessBase::FormatGsKey, "gs_"},
    {"YN", &DataAccessBase::FormatYN, ""},
    {"FilledYN", &DataAccessBase::FormatFilledYN, "N"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FormatterWithoutBinding, ::testing::ValuesIn(kNoFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The formatters that take a field read that one, not the current field.
class FormatterOfGivenField : public ::testing::Test {
protected:
    // The two fields differ in day, number and single value, so an answer taken from the wrong
    // field shows in the text.
    void SetUp() override
    {
        // Assigns the whole value, so it has to come before the lines that set single members;
        // placed after them it would wipe them out. The same holds for the given field below.
        job.values[&current] = Moment(kJuly26Of2011, 0);
        job.values[&current].flag = true;
        job.values[&current].number = 7;
        job.values[&current].single = 7.0f;
        job.values[&given] = Day(XDate::kFirstOf1900);
        job.values[&given].number = 0;
        job.values[&given].single = 2.5f;
        job.BindCurrent(&current);
    }

    ScriptedDataAccess job;
    ScriptedField current{"CURRENT"};
    ScriptedField given{"GIVEN"};
};

// A null argument means the current field for these calls. That rule does not hold for the calls
// in the next test.
TEST_F(FormatterOfGivenField, ReadsTheGivenFieldAndFallsBackToTheCurrentOne)
{
    // The given day is 1900/01/01, which FormatDateOf blanks, whereas FormatDate would write
    // "01/01/1900".
    EXPECT_EQ("", ToStd(job.FormatDateOf(&given)));
    EXPECT_EQ("07/26/2011", ToStd(job.FormatDateOf(nullptr)));
    EXPECT_EQ("", ToStd(job.FormatValidDateOf(&given)));
    EXPECT_FALSE(job.FieldBool(&given));
    EXPECT_TRUE(job.FieldBool(nullptr));
    // 2.5 lies exactly halfway between two whole numbers and comes out as "2", not "3".
    EXPECT_EQ("2", ToStd(job.FormatRoundedOf(&given)));
    EXPECT_EQ("7", ToStd(job.FormatRounded(nullptr)));
}

TEST_F(FormatterOfGivenField, SomeNeverUseTheCurrentField)
{
    // The current field is true and 7; without a field these answer as for none.
    EXPECT_EQ("Yes", ToStd(job.FormatNoYesOf(nullptr)));
    // Falling back to the current field would give "7" here.
    EXPECT_EQ("", ToStd(job.FormatIntOrBlank(nullptr)));
    EXPECT_EQ("", ToStd(job.FormatYesOrBlankOf(nullptr)));
    // Empty for another reason than above: there is a field, but its number is 0.
    EXPECT_EQ("", ToStd(job.FormatIntOrBlank(&given)));
    EXPECT_EQ("7", ToStd(job.FormatIntOrBlank(&current)));
    EXPECT_EQ("No", ToStd(job.FormatNoYesOf(&current)));
}

// Unbind takes away the field that a null argument falls back to, so these calls must manage with
// no field at all.
TEST_F(FormatterOfGivenField, WithoutAnyFieldGiveTheirEmptyAnswer)
{
    job.Unbind();
    EXPECT_EQ("", ToStd(job.FormatDateOf(nullptr)));
    EXPECT_EQ("", ToStd(job.FormatValidDateOf(nullptr)));
    EXPECT_FALSE(job.FieldBool(nullptr));
    EXPECT_EQ("", ToStd(job.FormatRoundedOf(nullptr)));
}

TEST(Formatter, FollowsTheWritersDateFormat)
{
    ScriptedDataAccess job;
    ScriptedField field("DAY");
    job.values[&field] = Day(kJuly26Of2011);
    job.BindCurrent(&field);
    // Set after the binding and still followed, so the format is looked up when a date is written.
    // Lower-case mm stands for the month here: the 26th of July gives "26/07/2011".
    job.dateFormat_ = "dd/mm/yyyy";
    EXPECT_EQ("26/07/2011", ToStd(job.FormatDate()));
    EXPECT_EQ("26/07/2011", ToStd(job.FormatValidDate()));
}

// 1e300 has 301 digits before the decimal point, and with two decimals it would need 304
// characters. The text stops after 299, so the last digits, the point and the decimals are lost
// while the leading digits stay right.
TEST(Formatter, HugeNumberIsCutToItsBufferInsteadOfOverrunningIt)
{
    ScriptedDataAccess job;
    ScriptedField field("AMOUNT");
    job.values[&field] = Real(1e300);
    job.BindCurrent(&field);
    const std::string text = ToStd(job.FormatTwoDecimals());
    EXPECT_EQ(299u, text.size());
    EXPECT_EQ("1000000000", text.substr(0, 10));
}

// A number that cannot be grouped is no error: the text is passed on unchanged, and a single line
// at level 7, with an empty method, reports it.
TEST(Formatter, UngroupablePhoneNumberIsLoggedAndWrittenAsReceived)
{
    ScriptedDataAccess job;
    ScriptedField field("PHONE");
    job.values[&field] = Text("12345");
    job.BindCurrent(&field);
    EXPECT_EQ("12345", ToStd(job.FormatPhone()));
    ASSERT_EQ(1u, job.logs.size());
    EXPECT_EQ(7, job.logs[0].level);
    EXPECT_EQ("Phone number: 12345, cannot parse into right format.  This means that the phone number in your "
              "database is not in phone number format.",
              job.logs[0].message);
    EXPECT_EQ("", job.logs[0].method);
}

// The number is grouped as three and four digits, and an empty area or extension leaves out its
// separator as well: "1234567" alone gives "123-4567". None of these calls may log a complaint.
TEST(Formatter, MakePhoneNumberJoinsAreaNumberAndExtension)
{
    ScriptedDataAccess job;
    EXPECT_EQ("555 123-4567", ToStd(job.MakePhoneNumber("555", "1234567", "")));
    EXPECT_EQ("555 123-4567 x12", ToStd(job.MakePhoneNumber("555", "1234567", "12")));
    EXPECT_EQ("123-4567", ToStd(job.MakePhoneNumber("", "1234567", "")));
    EXPECT_TRUE(job.logs.empty());
    // ComposePhone just joins the parts it is given. The second one is empty, so the area is
    // followed by a hyphen and the seven digits stay ungrouped.
    EXPECT_EQ("555-1234567 x12", ToStd(DataAccessBase::ComposePhone("555", "", "1234567", "12")));
}

// These helpers work on the text as it stands, unlike FormatNoZero, which blanks " 0 ". SingleLine
// puts one blank for each carriage return, line feed or tab, so "\r\n" becomes two blanks.
TEST(Formatter, TextHelpersTrimNothing)
{
    ScriptedDataAccess job;
    EXPECT_EQ("", ToStd(job.NoZero("0")));
    EXPECT_EQ(" 0", ToStd(job.NoZero(" 0")));
    EXPECT_EQ(" a  b c ", ToStd(job.SingleLine(" a\r\nb\tc ")));
}

}  // namespace
