/*
 * Puts a Value into one line of text, its kind and then its content, so a failed comparison shows
 * both; PrintTo in the header passes it to GoogleTest.
 */
#include "AdoTestSupport.h"

#include <sstream>

std::string Describe(const ado::Value& value)
{
    std::ostringstream text;
    // Seventeen significant digits tell any two different doubles apart, so two unequal dates
    // never print alike.
    text.precision(17);
    switch (value.Kind()) {
    case ado::ValueKind::kEmpty: return "Empty";
    case ado::ValueKind::kNull: return "Null";
    // Text leaves the switch here and gets its content and closing quote from the loop below.
    case ado::ValueKind::kText: text << "Text(" << value.AsText().size() << " bytes: \""; break;
    case ado::ValueKind::kDecimal: return "Decimal(" + value.AsText() + ")";
    case ado::ValueKind::kBytes: return "Bytes(" + std::to_string(value.AsText().size()) + ")";
    case ado::ValueKind::kInt32: return "Int32(" + std::to_string(value.AsInt32()) + ")";
    case ado::ValueKind::kInt64: return "Int64(" + std::to_string(value.AsInt64()) + ")";
    case ado::ValueKind::kDouble: text << "Double(" << value.AsDouble() << ")"; return text.str();
    case ado::ValueKind::kBool: return value.AsBool() ? "Bool(true)" : "Bool(false)";
    case ado::ValueKind::kDate: text << "Date(" << value.AsOleDate() << ")"; return text.str();
    }
    // Text: printable ASCII as it is, other bytes in hex, at most 60 of them.
    const std::string& bytes = value.AsText();
    for (std::size_t i = 0; i < bytes.size() && i < 60; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F) {
            text << c;
        } else {
            // The cast makes the stream print a number, not a character; std::dec then restores
            // the base. Byte 0xE9 prints as \xe9.
            text << "\\x" << std::hex << static_cast<int>(c) << std::dec;
        }
    }
    text << (bytes.size() > 60 ? "...\")" : "\")");
    return text.str();
}
