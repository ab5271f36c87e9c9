// ODBCDataAccess: the field readers of the current row and the converters
// that turn an ado value into the system's types. A null field or the dBase IV
// (XBase) type gives the reader's null result; a failed read becomes the
// field-status XException.

#include "dataaccess/ODBCDataAccess.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// Reads fields of the current row and converts them in two stages. The GetField methods mostly go
// through ReadField, which finds the ado field, fetches its value and turns driver errors into
// exceptions; a Translate method then converts the value according to its Kind. The text readers
// build on one another, from GetFieldRaw through GetFieldString to the variants that blank out
// line breaks or placeholder texts. GetFieldByteArray repeats ReadField's steps itself because it
// may fetch the value as a chunk. The Translate methods depend on databaseType as well as on the
// value.
constexpr int kDBaseXBase = 2;
constexpr int kOracleODBC = 11;

// The value printed with four decimals, then trailing zeros and a trailing
// point removed: 2.5 gives 2.5, 3.0 gives 3, -0.00001 gives -0.
XString NumberText(double value)
{
    // The four decimals guarantee a point that stops the removal of zeros: 100 becomes 100.0000,
    // then 100. with its point, then 100. Trimming in the other order would leave the point
    // behind. Digits past the fourth decimal are lost, so 1.00004 gives 1.
    XString text(value, 4);
    text.TrimRight("0");
    text.TrimRight(".");
    return text;
}

XString DateText(double oleDate)
{
    return XDateTime::FromOleDate(oleDate).Format("YYYY/MM/DD HH:NN:SS");
}

// Truncated toward zero; NaN and values beyond 32 bits give the minimum.
std::int32_t TruncateToInt(double value)
{
    const double t = std::trunc(value);
    // Written as a negated range test because NaN fails both comparisons and so lands here too.
    // Casting such a value would be undefined behaviour. The test follows the truncation, so
    // 2147483647.9 still fits.
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(t);
}

// Keeps the lower half of the value by way of unsigned types, where dropping the upper bits is
// well defined: 4294967301, which is 2^32 + 5, gives 5.
std::int32_t LowBits(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// Truncated toward zero into 64 bits (beyond them: the 64-bit minimum), then
// the low 32 bits.
std::int32_t TruncateToLong(double value)
{
    const double t = std::trunc(value);
    // The upper bound is exclusive because 2^63 itself does not fit into 64 bits and the 64-bit
    // maximum has no exact double. The minimum's low 32 bits are all zero, so NaN and values out
    // of range give 0 here, unlike in TruncateToInt.
    if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0)) {
        return LowBits(std::numeric_limits<std::int64_t>::min());
    }
    return LowBits(static_cast<std::int64_t>(t));
}

// The C library's atoi of a text of digits only, without its undefined
// overflow: the digits saturate at the 64-bit maximum, then the low 32 bits,
// as glibc's atoi gives them.
std::int32_t IntegerReading(const XString& text)
{
    if (!text.IsDigits()) {
        return 0;
    }
    std::int64_t value = 0;
    for (const char* p = text.CStr(); *p != '\0'; ++p) {
        const int digit = *p - '0';
        // Checked before multiplying, so the sum never overflows. At 922337203685477580 a next
        // digit 7 still fits and gives the maximum exactly, while 8 makes the limit one smaller
        // and saturates. The low 32 bits of the saturated value are all ones, which reads as -1.
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
            value = std::numeric_limits<std::int64_t>::max();
            break;
        }
        value = value * 10 + digit;
    }
    return LowBits(value);
}

// atof of digits with at most one point, in the C locale; 0 otherwise.
double DecimalReading(const XString& text)
{
    if (!IsDecimalNumber(text.CStr())) {
        return 0.0;
    }
    // Set beforehand because from_chars leaves the variable untouched when it fails, for instance
    // on a number too large for a double; the result is then 0.
    double value = 0.0;
    const char* begin = text.CStr();
    std::from_chars(begin, begin + text.Length(), value);
    return value;
}

}  // namespace

// Picks out decimals such as -42 with scale 0. Other decimals, 42 or -4.5 among them, take the
// ordinary kDecimal branch of the converters.
bool ODBCDataAccess::IsOracleInteger(const ado::Value& value) const
{
    return databaseType == kOracleODBC && value.Kind() == ado::ValueKind::kDecimal &&
           value.DecimalIsNegative() && value.DecimalScale() == 0;
}

// The Oracle integer case converted to a 32-bit integer; a value beyond it
// fails as the platform's conversion does.
std::int64_t ODBCDataAccess::OracleInteger(const ado::Value& value)
{
    const double number = std::nearbyint(value.DecimalAsDouble());
    if (!(number >= -2147483648.0 && number <= 2147483647.0)) {
        // Thrown as a ComError so that it takes the same route as a driver's error: under
        // ReadField it becomes the field-status exception. An ordinary decimal beyond 32 bits
        // raises nothing and is truncated by the caller instead.
        throw ado::ComError::Layer(ado::kHrDataOverflow, "ODBCDataAccess::TranslateInt");
    }
    Log(4, "Possibly wrong type trying as Int", "ODBCDataAccess::TranslateInt");
    return static_cast<std::int64_t>(number);
}

// Decimals go through a double, so very long numbers lose their last digits and fractions end at
// the fourth decimal. Kinds without a case of their own, null among them, give an empty string.
XString ODBCDataAccess::TranslateString(const ado::Value& value)
{
    if (IsOracleInteger(value)) {
        return XString(static_cast<std::int64_t>(OracleInteger(value)));
    }
    switch (value.Kind()) {
    case ado::ValueKind::kText:
        return XString(value.AsText().c_str());
    case ado::ValueKind::kInt32:
        return XString(value.AsInt32());
    case ado::ValueKind::kInt64:
        return XString(value.AsInt64());
    case ado::ValueKind::kDouble:
        return NumberText(value.AsDouble());
    case ado::ValueKind::kDecimal:
        return NumberText(value.DecimalAsDouble());
    case ado::ValueKind::kBool:
        return XString(value.AsBool() ? "True" : "False");
    case ado::ValueKind::kDate:
        return DateText(value.AsOleDate());
    default:
        return XString();
    }
}

// Differs from TranslateLong on large numbers: a double of 3000000000 is out of range here and
// gives the 32-bit minimum, while a 64-bit integer is cut to its low 32 bits. Text counts only
// when it consists of digits; anything else reads as 0.
int ODBCDataAccess::TranslateInt(const ado::Value& value)
{
    if (IsOracleInteger(value)) {
        return static_cast<int>(OracleInteger(value));
    }
    switch (value.Kind()) {
    case ado::ValueKind::kText:
        return IntegerReading(XString(value.AsText().c_str()));
    case ado::ValueKind::kInt32:
        return value.AsInt32();
    case ado::ValueKind::kInt64:
        return LowBits(value.AsInt64());
    case ado::ValueKind::kDouble:
        return TruncateToInt(value.AsDouble());
    case ado::ValueKind::kDecimal:
        return TruncateToInt(value.DecimalAsDouble());
    case ado::ValueKind::kBool:
        return value.AsBool() ? 1 : 0;
    case ado::ValueKind::kDate:
        return TruncateToInt(value.AsOleDate());
    default:
        return 0;
    }
}

// Large doubles and decimals are cut to their low 32 bits, so 3000000000 gives -1294967296. Going
// through a double also rounds 64-bit integers beyond 2^53: 9007199254740993 becomes
// 9007199254740992 and gives 0, where TranslateInt gives 1.
std::int32_t ODBCDataAccess::TranslateLong(const ado::Value& value)
{
    if (IsOracleInteger(value)) {
        return static_cast<std::int32_t>(OracleInteger(value));
    }
    switch (value.Kind()) {
    case ado::ValueKind::kText:
        return IntegerReading(XString(value.AsText().c_str()));
    case ado::ValueKind::kInt32:
        return value.AsInt32();
    case ado::ValueKind::kInt64:
        // Through a double and back, as the platform's conversion does.
        return TruncateToLong(static_cast<double>(value.AsInt64()));
    case ado::ValueKind::kDouble:
        return TruncateToLong(value.AsDouble());
    case ado::ValueKind::kDecimal:
        return TruncateToLong(value.DecimalAsDouble());
    case ado::ValueKind::kBool:
        return value.AsBool() ? 1 : 0;
    case ado::ValueKind::kDate:
        return TruncateToLong(value.AsOleDate());
    default:
        return 0;
    }
}

float ODBCDataAccess::TranslateFloat(const ado::Value& value)
{
    // Handled here and not left to TranslateDouble, but with the same log entry and the same value
    // before narrowing. No 32-bit range applies, so a large negative number is converted and does
    // not raise the overflow error of OracleInteger.
    if (IsOracleInteger(value)) {
        Log(4, "Possibly wrong type trying as Int", "ODBCDataAccess::TranslateInt");
        return static_cast<float>(value.DecimalAsDouble());
    }
    return static_cast<float>(TranslateDouble(value));
}

double ODBCDataAccess::TranslateDouble(const ado::Value& value)
{
    if (IsOracleInteger(value)) {
        Log(4, "Possibly wrong type trying as Int", "ODBCDataAccess::TranslateInt");
        return value.DecimalAsDouble();
    }
    switch (value.Kind()) {
    case ado::ValueKind::kText:
        return DecimalReading(XString(value.AsText().c_str()));
    case ado::ValueKind::kInt32:
        return value.AsInt32();
    case ado::ValueKind::kInt64:
        return static_cast<double>(value.AsInt64());
    case ado::ValueKind::kDouble:
        return value.AsDouble();
    case ado::ValueKind::kDecimal:
        return value.DecimalAsDouble();
    case ado::ValueKind::kBool:
        return value.AsBool() ? 1.0 : 0.0;
    case ado::ValueKind::kDate:
        // An OLE date is a count of days from 1899-12-30 with the time of day as the fraction, so
        // 1.5 stands for noon on 1899-12-31.
        return value.AsOleDate();
    default:
        return 0.0;
    }
}

bool ODBCDataAccess::TranslateBool(const ado::Value& value)
{
    switch (value.Kind()) {
    case ado::ValueKind::kText:
        // Text is false only when it is empty or exactly "0"; the comparison is with the
        // characters, not a number, so "00" is true.
        return !value.AsText().empty() && value.AsText() != "0";
    case ado::ValueKind::kInt32:
        return value.AsInt32() != 0;
    case ado::ValueKind::kInt64:
        return value.AsInt64() != 0;
    case ado::ValueKind::kDouble:
        return value.AsDouble() != 0.0;  // NaN counts as not zero
    case ado::ValueKind::kDecimal:
        return value.DecimalIsNonZero();
    case ado::ValueKind::kBool:
        return value.AsBool();
    case ado::ValueKind::kDate:
        return value.AsOleDate() != 0.0;
    default:
        return false;
    }
}

// The common steps of the readers that read a value: the null result for a
// null field or the XBase type, the ado field (a failure to find it passes
// unchanged), then the value read and converted under the field-status guard.
template <class Result, class Convert>
Result ODBCDataAccess::ReadField(DataAccessField* field, Result nullResult, bool dateReader,
                                 Convert convert)
{
    if (field == nullptr || databaseType == kDBaseXBase) {
        return nullResult;
    }
    // The cast is unchecked, so the field passed in has to be an ODBCField.
    std::optional<ado::Field> adoField = GetAdoField(static_cast<ODBCField*>(field));
    if (!adoField) {
        return nullResult;
    }
    try {
        // The conversion runs inside the guard too, so an overflow raised by OracleInteger is
        // reported like a failed read.
        return convert(adoField->GetValue());
    } catch (const ado::ComError& error) {
        // For the date, date-time and time readers, a date the provider reports as out of range
        // counts as no date and does not end the reading of the row. The other readers pass false
        // and get the exception.
        if (dateReader && adoField->Status() == ado::adFieldDataOverflow) {
            return nullResult;
        }
        throw MakeFieldStatusException(connection.get(), error, *adoField);
    }
}

XString ODBCDataAccess::GetFieldRaw(DataAccessField* field)
{
    return ReadField(field, XString(), false,
                     [this](const ado::Value& value) { return TranslateString(value); });
}

XString ODBCDataAccess::GetFieldString(DataAccessField* field)
{
    XString text = GetFieldRaw(field);
    text.Trim();
    // Tabs inside the text are deleted, not replaced by spaces, so A, tab, B becomes AB.
    text.RemoveChars("\t");
    return text;
}

namespace {

// Replaces one character by one space in place, so the length does not change and a carriage
// return with line feed becomes two spaces.
void BlankLineBreaks(XString& text)
{
    char* p = text.Buffer();
    for (int i = 0; i < text.Length(); ++i) {
        if (p[i] == '\t' || p[i] == '\r' || p[i] == '\n') {
            p[i] = ' ';
        }
    }
}

}  // namespace

XString ODBCDataAccess::GetFieldText(DataAccessField* field)
{
    // The qualified call always uses this class's own GetFieldString, whatever a derived class may
    // define.
    XString text = ODBCDataAccess::GetFieldString(field);
    text.Trim();
    BlankLineBreaks(text);
    return text;
}

XString ODBCDataAccess::GetFieldStringNoZero(DataAccessField* field)
{
    XString text = ODBCDataAccess::GetFieldString(field);
    // The comparison comes after the number has become text: a numeric 0.0 is already "0" by then
    // and gives the empty string, while a text column holding "0.00" keeps its value.
    return text == "0" ? XString() : text;
}

XString ODBCDataAccess::GetFieldStringNoNA(DataAccessField* field)
{
    XString text = ODBCDataAccess::GetFieldString(field);
    return text == "N/A" ? XString() : text;
}

XString ODBCDataAccess::GetFieldTextNoZero(DataAccessField* field)
{
    XString text = ODBCDataAccess::GetFieldString(field);
    text.Trim();
    BlankLineBreaks(text);
    // A line break left at either end has just become a space, so the text is trimmed again;
    // otherwise a zero next to such a break would not equal "0".
    text.Trim();
    return text == "0" ? XString() : text;
}

XDate ODBCDataAccess::GetFieldDate(DataAccessField* field)
{
    return ReadField(field, XDate(), true, [](const ado::Value& value) {
        // The value must already be a date. Text that merely looks like one is not parsed and
        // gives the empty date; the date-time and time readers do the same.
        return value.Kind() == ado::ValueKind::kDate ? XDate::FromOleDate(value.AsOleDate())
                                                     : XDate();
    });
}

XDate ODBCDataAccess::GetFieldDateOrNone(DataAccessField* field)
{
    const XDate date = GetFieldDate(field);
    // A stored first of January 1900 is treated as no date, so it cannot be told apart from a null
    // field.
    return date.DayNumber() == XDate::kFirstOf1900 ? XDate() : date;
}

XDateTime ODBCDataAccess::GetFieldDateTime(DataAccessField* field)
{
    return ReadField(field, XDateTime(), true, [](const ado::Value& value) {
        return value.Kind() == ado::ValueKind::kDate ? XDateTime::FromOleDate(value.AsOleDate())
                                                     : XDateTime();
    });
}

XTime ODBCDataAccess::GetFieldTime(DataAccessField* field)
{
    return ReadField(field, XTime(), true, [](const ado::Value& value) {
        return value.Kind() == ado::ValueKind::kDate ? XTime::FromOleDate(value.AsOleDate())
                                                     : XTime();
    });
}

int ODBCDataAccess::GetFieldInt(DataAccessField* field)
{
    return ReadField(field, 0, false,
                     [this](const ado::Value& value) { return TranslateInt(value); });
}

std::int32_t ODBCDataAccess::GetFieldLong(DataAccessField* field)
{
    return ReadField(field, std::int32_t{0}, false,
                     [this](const ado::Value& value) { return TranslateLong(value); });
}

float ODBCDataAccess::GetFieldFloat(DataAccessField* field)
{
    return ReadField(field, 0.0f, false,
                     [this](const ado::Value& value) { return TranslateFloat(value); });
}

double ODBCDataAccess::GetFieldDouble(DataAccessField* field)
{
    return ReadField(field, 0.0, false,
                     [this](const ado::Value& value) { return TranslateDouble(value); });
}

bool ODBCDataAccess::GetFieldBool(DataAccessField* field)
{
    return ReadField(field, false, false,
                     [this](const ado::Value& value) { return TranslateBool(value); });
}

XString ODBCDataAccess::GetFieldBoolText(DataAccessField* field)
{
    if (field == nullptr) {
        return XString();
    }
    // Answers "0" here, while a null field pointer gives an empty string. A null in the database
    // also ends as "0", because TranslateBool turns it into false.
    if (databaseType == kDBaseXBase) {
        return XString("0");
    }
    return XString(GetFieldBool(field) ? "1" : "0");
}

bool ODBCDataAccess::IsFieldNull(DataAccessField* field)
{
    if (field == nullptr) {
        return true;
    }
    // The null result passed on is false, so the XBase type and a field without an ado field are
    // reported as not null; only a null pointer answers true above.
    return ReadField(field, false, false,
                     [](const ado::Value& value) { return value.VarType() == ado::VT_NULL; });
}

XByteBuffer ODBCDataAccess::GetFieldByteArray(DataAccessField* field)
{
    if (field == nullptr || databaseType == kDBaseXBase) {
        return XByteBuffer();
    }
    std::optional<ado::Field> adoField = GetAdoField(static_cast<ODBCField*>(field));
    if (!adoField) {
        return XByteBuffer();
    }
    try {
        ado::Value value;
        // Fields flagged as long are fetched as a single chunk of their full reported size, the
        // others by GetValue.
        if ((adoField->Attributes() & ado::adFldLong) != 0) {
            try {
                // A failure of the chunk read is caught right here, logged and answered with an
                // empty buffer. It does not reach the outer handler, which throws for the other
                // driver errors, such as one from GetValue.
                value = adoField->GetChunk(adoField->ActualSize());
            } catch (const std::exception&) {
                Log(8, XString("Could not read ByteArray Field value from ") + field->GetName(),
                    XString());
                return XByteBuffer();
            }
        } else {
            value = adoField->GetValue();
        }
        const std::uint16_t type = value.VarType();
        if ((type & ado::VT_ARRAY) != 0 || type == ado::VT_BSTR) {
            // Never past the end of the value, whatever the size says.
            const std::string& bytes = value.AsText();
            long size = adoField->ActualSize();
            // With 6 bytes held and a reported size of 10 or -1, 6 bytes are copied; a reported
            // size of 4 copies just 4.
            if (size < 0 || static_cast<std::size_t>(size) > bytes.size()) {
                size = static_cast<long>(bytes.size());
            }
            return XByteBuffer(bytes.data(), static_cast<std::int32_t>(size));
        }
        return XByteBuffer();
    } catch (const ado::ComError& error) {
        throw MakeFieldStatusException(connection.get(), error, *adoField);
    }
}
