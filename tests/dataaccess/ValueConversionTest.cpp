/*
 * Checks how ODBCDataAccess turns a database value into a string, int, long, float, double or
 * bool. Each row of the table names a value, a converter and the expected result as text, so one
 * parameterized test can serve all six converters. Two further tests cover database type 11, where
 * a negative whole decimal is handled differently: it is read as an int, with a warning, and fails
 * when it does not fit.
 */
#include "dataaccess/ODBCDataAccess.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "JobLog.h"
#include "platform/ado/Value.h"
#include "support/TestSupport.h"

namespace {

enum class Converter { kString, kInt, kLong, kFloat, kDouble, kBool };

struct ConversionCase {
    const char* name;
    // A function and not a stored value, so the value is built when its test runs and not while
    // the table is initialized.
    ado::Value (*value)();
    Converter converter;
    const char* expected;
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

// Nine significant digits make the rounding of a float visible: 0.1 as a float prints as
// 0.100000001, where the stream's default of six would print 0.1.
template <class T>
std::string Text(T value)
{
    std::ostringstream text;
    text.precision(9);
    text << value;
    return text.str();
}

std::string Convert(ODBCDataAccess& db, Converter converter, const ado::Value& value)
{
    switch (converter) {
    // Numbers are rounded to four decimals and lose their trailing zeros: 1234.56789 gives
    // 1234.5679 and 7.0 gives 7. The sign survives rounding, so -0.00001 gives -0. In a date the
    // fraction is the time of day, so .75 is 18:00, and date zero gives empty text, as null and
    // bytes do.
    case Converter::kString: return ToStd(db.TranslateString(value));
    // Text counts when it is all digits; a sign or a point gives 0. Whole numbers beyond the range
    // keep their low 32 bits: 5000000000 minus 4294967296 is 705032704. A double is cut towards
    // zero, and one out of range, or NaN, gives the smallest int.
    case Converter::kInt: return Text(db.TranslateInt(value));
    // Differs from int for large doubles: 1e10 keeps its low 32 bits, which is 10000000000 minus
    // twice 4294967296, or 1410065408. 1e19, beyond 64 bits, gives 0.
    case Converter::kLong: return Text(db.TranslateLong(value));
    case Converter::kFloat: return Text(db.TranslateFloat(value));
    // Text may contain a decimal point but no sign, so 4.5 is read while -4.5 and a lone point
    // give 0. The sign of a decimal value is kept.
    case Converter::kDouble: return Text(db.TranslateDouble(value));
    // Text is false when it is empty or 0; the words are not interpreted, so N and false both give
    // true. Numbers are true unless zero, which makes NaN and -0.01 true and 0.00 false.
    case Converter::kBool: return db.TranslateBool(value) ? "true" : "false";
    }
    // Reached when converter holds none of the listed values; it gives every path a return value.
    return std::string();
}

// Conversions with the Oracle (OLE) type: the Oracle integer case is off.
class ValueConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ValueConversion, FollowsTheValuesKind)
{
    const ConversionCase& c = GetParam();
    ODBCDataAccess db(0);
    db.databaseType = 12;
    EXPECT_EQ(c.expected, Convert(db, c.converter, c.value()));
}

const ConversionCase kConversionCases[] = {
    {"NumberTextHalf", [] { return ado::Value::Double(12.5); }, Converter::kString, "12.5"},
    {"NumberTextWhole", [] { return ado::Value::Double(7.0); }, Converter::kString, "7"},
    {"NumberTextEighth", [] { return ado::Value::Double(0.125); }, Converter::kString, "0.125"},
    {"NumberTextZero", [] { return ado::Value::Double(0.0); }, Converter::kString, "0"},
    {"NumberTextFourDecimals", [] { return ado::Value::Double(1234.56789); }, Converter::kString,
     "1234.5679"},
    {"NumberTextNegativeZero", [] { return ado::Value::Double(-0.00001); }, Converter::kString, "-0"},
    {"DecimalText", [] { return ado::Value::Decimal("123.45"); }, Converter::kString, "123.45"},
    {"NegativeDecimalText", [] { return ado::Value::Decimal("-123.45"); }, Converter::kString,
     "-123.45"},
    {"BigintText", [] { return ado::Value::Int64(-5000000000); }, Converter::kString, "-5000000000"},
    {"BoolText", [] { return ado::Value::Bool(true); }, Converter::kString, "True"},
    {"DateText", [] { return ado::Value::Date(40750.75); }, Converter::kString, "2011/07/26 18:00:00"},
    {"OleZeroDateText", [] { return ado::Value::Date(0.0); }, Converter::kString, ""},
    {"NullText", [] { return ado::Value::Null(); }, Converter::kString, ""},
    {"BytesText", [] { return ado::Value::Bytes("ab"); }, Converter::kString, ""},
    {"IntOfDigits", [] { return ado::Value::Text("42"); }, Converter::kInt, "42"},
    {"IntOfEmptyText", [] { return ado::Value::Text(""); }, Converter::kInt, "0"},
    {"IntOfSignedText", [] { return ado::Value::Text("-5"); }, Converter::kInt, "0"},
    {"IntOfDecimalText", [] { return ado::Value::Text("4.0"); }, Converter::kInt, "0"},
    {"IntOfLongDigitsKeepsLowBits", [] { return ado::Value::Text("99999999999"); }, Converter::kInt,
     "1215752191"},
    {"IntTruncatesDouble", [] { return ado::Value::Double(2.9); }, Converter::kInt, "2"},
    {"IntTruncatesNegativeDouble", [] { return ado::Value::Double(-2.9); }, Converter::kInt, "-2"},
    {"IntOfDoubleBeyondRange", [] { return ado::Value::Double(1e10); }, Converter::kInt, "-2147483648"},
    {"IntOfNaN", [] { return ado::Value::Double(std::nan("")); }, Converter::kInt, "-2147483648"},
    {"IntOfBigintLowBits", [] { return ado::Value::Int64(5000000000); }, Converter::kInt, "705032704"},
    {"IntOfWholeNegativeDecimal", [] { return ado::Value::Decimal("-120"); }, Converter::kInt, "-120"},
    {"IntOfBool", [] { return ado::Value::Bool(true); }, Converter::kInt, "1"},
    {"LongOfDoubleBeyondInt", [] { return ado::Value::Double(1e10); }, Converter::kLong, "1410065408"},
    {"LongOfDoubleBeyondInt64", [] { return ado::Value::Double(1e19); }, Converter::kLong, "0"},
    {"FloatRoundsDouble", [] { return ado::Value::Double(0.1); }, Converter::kFloat, "0.100000001"},
    {"DoubleOfDecimalText", [] { return ado::Value::Text("4.5"); }, Converter::kDouble, "4.5"},
    {"DoubleOfSignedText", [] { return ado::Value::Text("-4.5"); }, Converter::kDouble, "0"},
    {"DoubleOfPointAlone", [] { return ado::Value::Text("."); }, Converter::kDouble, "0"},
    {"DoubleOfDecimal", [] { return ado::Value::Decimal("-1.25"); }, Converter::kDouble, "-1.25"},
    {"DoubleOfDate", [] { return ado::Value::Date(2.5); }, Converter::kDouble, "2.5"},
    {"BoolOfZeroText", [] { return ado::Value::Text("0"); }, Converter::kBool, "false"},
    {"BoolOfEmptyText", [] { return ado::Value::Text(""); }, Converter::kBool, "false"},
    {"BoolOfLetterN", [] { return ado::Value::Text("N"); }, Converter::kBool, "true"},
    {"BoolOfWordFalse", [] { return ado::Value::Text("false"); }, Converter::kBool, "true"},
    {"BoolOfNaN", [] { return ado::Value::Double(std::nan("")); }, Converter::kBool, "true"},
    {"BoolOfZeroDecimal", [] { return ado::Value::Decimal("0.00"); }, Converter::kBool, "false"},
    {"BoolOfSmallNegativeDecimal", [] { return ado::Value::Decimal("-0.01"); }, Converter::kBool,
     "true"},
    {"BoolOfEmpty", [] { return ado::Value(); }, Converter::kBool, "false"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ValueConversion, ::testing::ValuesIn(kConversionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With type 11 a negative whole decimal still converts to the right result in each converter, but
// leaves warnings behind. The second half shows that a fraction, a positive number or type 12
// converts without any.
TEST(OracleIntegerCase, NegativeWholeDecimalReadsAsIntUnderOracleOdbc)
{
    ODBCDataAccess db(0);
    db.databaseType = 11;
    JobLog log(db);
    const ado::Value value = ado::Value::Decimal("-120");
    EXPECT_EQ("-120", ToStd(db.TranslateString(value)));
    EXPECT_EQ(-120, db.TranslateInt(value));
    EXPECT_EQ(-120.0, db.TranslateDouble(value));
    EXPECT_TRUE(db.TranslateBool(value));
    // Four conversions leave three lines, so the count notices a converter that starts or stops
    // warning. As an ASSERT it also protects the indexing below.
    ASSERT_EQ(3u, log.lines.size());
    EXPECT_EQ(4, log.lines[0].level);
    EXPECT_EQ("Possibly wrong type trying as Int", log.lines[0].message);
    EXPECT_EQ("ODBCDataAccess::TranslateInt", log.lines[0].method);

    // Not the case: a fraction, a positive value, or another type.
    JobLog quiet(db);
    EXPECT_EQ("-120.5", ToStd(db.TranslateString(ado::Value::Decimal("-120.5"))));
    EXPECT_EQ(120, db.TranslateInt(ado::Value::Decimal("120")));
    // The same value as above, now under type 12: same result, no warning.
    db.databaseType = 12;
    EXPECT_EQ(-120, db.TranslateInt(value));
    EXPECT_TRUE(quiet.lines.empty());
}

// -3000000000 lies below the smallest int, -2147483648. The int route raises an error here and
// does not keep the low bits, as it does for a large Int64 value in the table above.
TEST(OracleIntegerCase, BeyondIntFailsAsTheConversionDoes)
{
    ODBCDataAccess db(0);
    db.databaseType = 11;
    EXPECT_THROW(db.TranslateInt(ado::Value::Decimal("-3000000000")), ado::ComError);
    // The conversion to text fails as well, although text could hold the number: for this type it
    // is bound to the int range too.
    EXPECT_THROW(db.TranslateString(ado::Value::Decimal("-3000000000")), ado::ComError);
    // A double holds the value exactly, and this converter is not bound to the int range.
    EXPECT_EQ(-3e9, db.TranslateDouble(ado::Value::Decimal("-3000000000")));
}

}  // namespace
