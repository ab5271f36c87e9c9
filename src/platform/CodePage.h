#pragma once
// Conversions between Windows-1252, the 8-bit text of the whole system, and
// Unicode (UTF-8 for the operating system and ODBC, UTF-16 where the design
// speaks wide characters). Never depends on the process locale. A character
// that Windows-1252 lacks becomes '?', as the Windows default character does;
// a malformed UTF-8 or UTF-16 sequence becomes one '?' as well.

#include <string>
#include <string_view>

namespace platform {

std::string Utf8FromCp1252(std::string_view text);
std::string Cp1252FromUtf8(std::string_view text);
std::u16string Utf16FromCp1252(std::string_view text);
std::string Cp1252FromUtf16(std::u16string_view text);

// The Windows-1252 byte of a Unicode code point, or -1 when there is none.
int Cp1252ByteOf(char32_t codePoint);
// The Unicode code point of a Windows-1252 byte. The five bytes that
// Windows-1252 leaves unassigned map to the C1 control of the same value.
char32_t UnicodeOfCp1252(unsigned char byte);

}  // namespace platform
