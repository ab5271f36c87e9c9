#pragma once
// ado::Value stands in for the OLE automation VARIANT that an ADO field gives:
// a small tagged value that owns its text or bytes. Accessors of the wrong
// kind give the kind's zero (0, "", false) and never throw; what a caller does
// with each kind (conversion rules) is the caller's business.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ado/AdoTypes.h"

namespace ado {

enum class ValueKind : std::uint8_t {
    kEmpty,    // VT_EMPTY: no value at all (a default Value)
    kNull,     // VT_NULL: the database's NULL
    kText,     // VT_BSTR: Windows-1252 bytes
    kInt32,    // VT_I4: TINYINT, SMALLINT, INTEGER
    kInt64,    // VT_I8: BIGINT
    kDouble,   // VT_R8: REAL, FLOAT, DOUBLE PRECISION
    kDecimal,  // VT_DECIMAL: NUMERIC and DECIMAL, kept as the driver's text
    kBool,     // VT_BOOL: BIT and BOOLEAN
    kDate,     // VT_DATE: DATE, TIME, TIMESTAMP as an OLE automation date
    kBytes,    // VT_ARRAY | VT_UI1: BINARY, VARBINARY, LONGVARBINARY
};

class Value {
public:
    Value() = default;  // kEmpty

    static Value Null();
    static Value Text(std::string cp1252);
    static Value Int32(std::int32_t value);
    static Value Int64(std::int64_t value);
    static Value Double(double value);
    // Decimal text as the driver writes it: an optional '-', digits, an
    // optional '.' and digits, possibly an exponent ("1E+20").
    static Value Decimal(std::string text);
    static Value Bool(bool value);
    static Value Date(double oleDate);
    static Value Bytes(std::string bytes);

    ValueKind Kind() const { return kind_; }
    // The VARIANT type code of the kind (VT_ARRAY | VT_UI1 for bytes).
    std::uint16_t VarType() const;
    bool IsNull() const { return kind_ == ValueKind::kNull; }
    bool IsEmpty() const { return kind_ == ValueKind::kEmpty; }

    std::int32_t AsInt32() const { return kind_ == ValueKind::kInt32 ? int32_ : 0; }
    std::int64_t AsInt64() const { return kind_ == ValueKind::kInt64 ? int64_ : 0; }
    double AsDouble() const { return kind_ == ValueKind::kDouble ? double_ : 0.0; }
    bool AsBool() const { return kind_ == ValueKind::kBool && bool_; }
    double AsOleDate() const { return kind_ == ValueKind::kDate ? double_ : 0.0; }
    // Text (Windows-1252), decimal text or bytes; "" for every other kind.
    // A temporary Value hands its text over, so no reference dangles.
    const std::string& AsText() const&;
    std::string AsText() &&;

    // VT_DECIMAL's parts, read from the decimal text (all 0/false for
    // another kind): the value as a double (locale-free), the number of
    // digits after the point (negative exponents add to it, positive ones
    // take from it, never below 0), whether a '-' leads, and whether some
    // digit of the mantissa is not 0.
    double DecimalAsDouble() const;
    int DecimalScale() const;
    bool DecimalIsNegative() const;
    bool DecimalIsNonZero() const;

    friend bool operator==(const Value& a, const Value& b);
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

private:
    bool HasText() const;

    ValueKind kind_ = ValueKind::kEmpty;
    union {
        std::int32_t int32_;
        std::int64_t int64_ = 0;
        double double_;
        bool bool_;
    };
    std::string text_;  // kText, kDecimal, kBytes
};

// OLE automation dates: days since 30 December 1899, the time of day as the
// fraction. Before that day the whole part counts back and the fraction still
// adds the time of day (-1.25 is 29 December 1899, 06:00). The date must be a
// real calendar date (month 1-12, day within the month); seconds may carry a
// fraction in nanoseconds.
double OleDateFromParts(int year, int month, int day, int hour = 0, int minute = 0,
                        int second = 0, std::uint32_t nanoseconds = 0);
// True when year, month and day name a real day of the proleptic Gregorian
// calendar and the time lies within the day.
bool IsValidDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                     int second = 0);

}  // namespace ado
