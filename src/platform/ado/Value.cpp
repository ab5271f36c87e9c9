/*
 * Builds the tagged values and answers questions about them, with the kind tag deciding which
 * stored member may be read. Decimals stay as text: the scale and non-zero queries rescan it
 * through ShapeOf, while the double query parses it directly. Calendar parts become OLE dates
 * through a day count from 1970 shifted to the 1899 epoch; that conversion checks nothing itself,
 * so IsValidDateTime has to accept the parts first.
 */
#include "platform/ado/Value.h"

#include <charconv>

namespace ado {

namespace {

// AsText returns a reference, so the empty answer for kinds without text needs an object that
// outlives the call.
const std::string kNoText;

// The mantissa's digits after the point and the exponent of decimal text.
struct DecimalShape {
    int fractionDigits = 0;
    long exponent = 0;
    bool nonZero = false;
};

// Scans once, left to right, and stops at the exponent or the first character that fits no
// decimal. "-1.25E-3" gives two fraction digits, exponent -3 and nonZero true. Exponent digits
// never affect nonZero, so "0E5" still counts as zero.
DecimalShape ShapeOf(const std::string& text)
{
    DecimalShape shape;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    bool afterPoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            shape.nonZero = shape.nonZero || c != '0';
            shape.fractionDigits += afterPoint ? 1 : 0;
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == 'e' || c == 'E') {
            const char* first = text.data() + i + 1;
            // from_chars accepts a leading '-' but not '+', so the plus of "1E+20" must be
            // skipped. The bounds test comes first because the text may end at the 'E'.
            if (first < text.data() + text.size() && *first == '+') {
                ++first;
            }
            std::from_chars(first, text.data() + text.size(), shape.exponent);
            break;
        } else {
            break;
        }
    }
    return shape;
}

// Days from 1 January 1970 in the proleptic Gregorian calendar.
long long DaysFromCivil(long long year, unsigned month, unsigned day)
{
    // Years are counted from March, which puts the leap day last; January and February therefore
    // belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted to round down: year -1 falls
    // in era -1 as yearOfEra 399.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // With March as month 0, (153 * m + 2) / 5 gives the days before month m: 0 for March, 31 for
    // April, 61 for May.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days. For 1 January 1970 the sum is 4 * 146097 + 135080 =
    // 719468, so the result is 0.
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

constexpr long long kOleEpochFrom1970 = 25569;  // 1970-01-01 minus 1899-12-30

}  // namespace

Value Value::Null()
{
    Value v;
    v.kind_ = ValueKind::kNull;
    return v;
}

Value Value::Text(std::string cp1252)
{
    Value v;
    v.kind_ = ValueKind::kText;
    v.text_ = std::move(cp1252);
    return v;
}

Value Value::Int32(std::int32_t value)
{
    Value v;
    v.kind_ = ValueKind::kInt32;
    v.int32_ = value;
    return v;
}

Value Value::Int64(std::int64_t value)
{
    Value v;
    v.kind_ = ValueKind::kInt64;
    v.int64_ = value;
    return v;
}

Value Value::Double(double value)
{
    Value v;
    v.kind_ = ValueKind::kDouble;
    v.double_ = value;
    return v;
}

Value Value::Decimal(std::string text)
{
    Value v;
    v.kind_ = ValueKind::kDecimal;
    v.text_ = std::move(text);
    return v;
}

Value Value::Bool(bool value)
{
    Value v;
    v.kind_ = ValueKind::kBool;
    v.bool_ = value;
    return v;
}

Value Value::Date(double oleDate)
{
    Value v;
    v.kind_ = ValueKind::kDate;
    v.double_ = oleDate;
    return v;
}

Value Value::Bytes(std::string bytes)
{
    Value v;
    v.kind_ = ValueKind::kBytes;
    v.text_ = std::move(bytes);
    return v;
}

std::uint16_t Value::VarType() const
{
    switch (kind_) {
    case ValueKind::kEmpty: return VT_EMPTY;
    case ValueKind::kNull: return VT_NULL;
    case ValueKind::kText: return VT_BSTR;
    case ValueKind::kInt32: return VT_I4;
    case ValueKind::kInt64: return VT_I8;
    case ValueKind::kDouble: return VT_R8;
    case ValueKind::kDecimal: return VT_DECIMAL;
    case ValueKind::kBool: return VT_BOOL;
    case ValueKind::kDate: return VT_DATE;
    case ValueKind::kBytes: return VT_ARRAY | VT_UI1;
    }
    return VT_EMPTY;
}

bool Value::HasText() const
{
    return kind_ == ValueKind::kText || kind_ == ValueKind::kDecimal || kind_ == ValueKind::kBytes;
}

const std::string& Value::AsText() const&
{
    return HasText() ? text_ : kNoText;
}

std::string Value::AsText() &&
{
    // Moving leaves text_ unspecified while the kind stays, which is acceptable only because the
    // Value is expiring.
    return HasText() ? std::move(text_) : std::string();
}

double Value::DecimalAsDouble() const
{
    if (kind_ != ValueKind::kDecimal || text_.empty()) {
        return 0.0;
    }
    const char* first = text_.data();
    const char* last = first + text_.size();
    // from_chars rejects a leading '+'. When nothing can be parsed it leaves value at 0.0.
    if (*first == '+') {
        ++first;
    }
    double value = 0.0;
    std::from_chars(first, last, value);
    return value;
}

int Value::DecimalScale() const
{
    if (kind_ != ValueKind::kDecimal) {
        return 0;
    }
    const DecimalShape shape = ShapeOf(text_);
    // "1.25E-3" gives 2 + 3 = 5; "1E+20" gives -20, which is raised to 0. The upper bound is 1000.
    const long scale = shape.fractionDigits - shape.exponent;
    return scale < 0 ? 0 : static_cast<int>(scale > 1000 ? 1000 : scale);
}

bool Value::DecimalIsNegative() const
{
    return kind_ == ValueKind::kDecimal && !text_.empty() && text_[0] == '-';
}

bool Value::DecimalIsNonZero() const
{
    return kind_ == ValueKind::kDecimal && ShapeOf(text_).nonZero;
}

bool operator==(const Value& a, const Value& b)
{
    // Kinds must match before any union member is read, so Int32 1 and Int64 1 differ.
    if (a.kind_ != b.kind_) {
        return false;
    }
    switch (a.kind_) {
    case ValueKind::kEmpty:
    case ValueKind::kNull: return true;
    case ValueKind::kInt32: return a.int32_ == b.int32_;
    case ValueKind::kInt64: return a.int64_ == b.int64_;
    case ValueKind::kDouble:
    case ValueKind::kDate: return a.double_ == b.double_;
    case ValueKind::kBool: return a.bool_ == b.bool_;
    case ValueKind::kText:
    case ValueKind::kDecimal:
    // Decimals compare as text, not by number: "1.0" and "1.00" are unequal.
    case ValueKind::kBytes: return a.text_ == b.text_;
    }
    return false;
}

bool IsValidDateTime(int year, int month, int day, int hour, int minute, int second)
{
    static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table.
    if (month < 1 || month > 12 || day < 1) {
        return false;
    }
    // Century years are leap only when divisible by 400: 2000 is, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days = kDaysInMonth[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= days && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 &&
           second < 60;
}

double OleDateFromParts(int year, int month, int day, int hour, int minute, int second,
                        std::uint32_t nanoseconds)
{
    const long long days = DaysFromCivil(year, static_cast<unsigned>(month),
                                         static_cast<unsigned>(day)) + kOleEpochFrom1970;
    const double fraction =
        (hour * 3600.0 + minute * 60.0 + second + nanoseconds / 1e9) / 86400.0;
    // Before the epoch the fraction still counts forward from midnight.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

}  // namespace ado
