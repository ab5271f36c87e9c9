/*
 * Implements a string that owns a malloc'd block of capacity + 1 bytes, plus free functions for
 * comparing and formatting text. Constructors and assignments copy into a fresh block, while
 * appends and SetLength go through Reserve, which grows the block with realloc. The text is kept
 * zero-terminated, and many methods read up to the first zero byte and not up to length. Number
 * formatting uses to_chars or a C locale scope, so the user's locale does not change the decimal
 * point.
 */
#include "utility/XString.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "platform/CodePage.h"
#include "platform/Locale.h"
#include "utility/XException.h"

namespace {

[[noreturn]] void ThrowAllocate()
{
    throw XException("Failed to allocate memory.", 0);
}

[[noreturn]] void ThrowReallocate()
{
    throw XException("Failed to reallocate memory.", 0);
}

// Returns room for n characters plus the terminator. The characters before the terminator are
// uninitialized, and the block must be released with free.
char* NewBlock(int n)
{
    auto* block = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (block == nullptr) {
        ThrowAllocate();
    }
    block[n] = '\0';
    return block;
}

// Whether plain char is signed depends on the platform. The cast fixes one order everywhere: byte
// 0xE9 counts as -23.
int SignedByte(char c)
{
    return static_cast<signed char>(c);
}

// Enough for any double in fixed notation with up to kMaxDecimals decimals.
constexpr int kMaxDecimals = 100;
// The largest double has 309 digits before the point; with a sign that is 310, then the point, the
// decimals and one spare byte.
constexpr size_t kDoubleTextSize = 310 + 1 + kMaxDecimals + 1;

// The fixed-notation text of value, as printf "%.Nf" prints it in the C locale.
std::string FixedText(double value, int decimals)
{
    if (decimals < 0) {
        decimals = 0;
    } else if (decimals > kMaxDecimals) {
        decimals = kMaxDecimals;
    }
    char text[kDoubleTextSize];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // to_chars writes no terminator, so the end comes from result.ptr. On an error the text is
    // empty.
    return std::string(text, result.ec == std::errc() ? result.ptr : text);
}

std::string DecimalText(std::int64_t value)
{
    char text[100];
    Int64ToText(value, text);
    return text;
}

}  // namespace

// Even an empty string owns a one-byte block, so buffer can be read as "" without a null test.
XString::XString() : length(0), capacity(0), buffer(NewBlock(0)) {}

XString::XString(const XString& other) : XString(other.buffer ? other.buffer : "", other.buffer ? other.length : 0) {}

XString::XString(const char* text) : XString(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0) {}

// Copies exactly n bytes, which need no terminator.
XString::XString(const char* bytes, int n) : length(0), capacity(0), buffer(nullptr)
{
    buffer = NewBlock(n);
    capacity = n;
    std::memcpy(buffer, bytes, static_cast<size_t>(n));
    length = n;
}

XString::XString(char c) : length(1), capacity(1), buffer(NewBlock(1))
{
    buffer[0] = c;
}

XString::XString(std::int64_t value) : XString(DecimalText(value).c_str()) {}

XString::XString(std::int32_t value) : XString(static_cast<std::int64_t>(value)) {}

XString::XString(float value, int decimals) : XString(static_cast<double>(value), decimals) {}

XString::XString(double value, int decimals) : XString(FixedText(value, decimals).c_str()) {}

XString::~XString()
{
    std::free(buffer);
    buffer = nullptr;
    length = 0;
    capacity = 0;
}

XString& XString::operator=(const XString& other)
{
    if (this != &other) {
        AssignBytes(other.buffer ? other.buffer : "", other.buffer ? other.length : 0);
    }
    return *this;
}

XString& XString::operator=(const char* text)
{
    // Assigning the string's own text changes nothing, and empty to empty saves an allocation.
    if (text == buffer || (length == 0 && (text == nullptr || *text == '\0'))) {
        return *this;
    }
    AssignBytes(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0);
    return *this;
}

// Copies before freeing, because bytes may lie inside the current block, as when a string is
// assigned its own tail. If the allocation throws, the old text is intact.
void XString::AssignBytes(const char* bytes, int n)
{
    char* block = NewBlock(n);
    std::memcpy(block, bytes, static_cast<size_t>(n));
    std::free(buffer);
    buffer = block;
    capacity = n;
    length = n;
}

// Discards the old text and sets length to n although the characters are not yet written; the
// caller must fill them.
void XString::Allocate(int n)
{
    std::free(buffer);
    // Cleared before NewBlock, which may throw: the destructor would otherwise free the old block
    // a second time.
    buffer = nullptr;
    length = 0;
    capacity = 0;
    buffer = NewBlock(n);
    capacity = n;
    length = n;
}

// Shrinking keeps the block. Growing exposes uninitialized characters between the old end and n.
void XString::SetLength(int n)
{
    Reserve(n, n);
    buffer[n] = '\0';
    length = n;
}

// Compares n with the capacity but allocates wanted, so wanted must be at least n. If realloc
// fails, the old block stays valid and owned.
void XString::Reserve(int n, int wanted)
{
    if (n <= capacity) {
        return;
    }
    auto* block = static_cast<char*>(std::realloc(buffer, static_cast<size_t>(wanted) + 1));
    if (block == nullptr) {
        ThrowReallocate();
    }
    buffer = block;
    capacity = wanted;
}

// Null compares as the empty text.
bool XString::operator==(const char* text) const
{
    return std::strcmp(buffer, text ? text : "") == 0;
}

bool XString::operator==(const XString& other) const
{
    return std::strcmp(buffer, other.buffer) == 0;
}

XString& XString::operator+=(const char* text)
{
    if (text == nullptr || *text == '\0') {
        return *this;
    }
    const int old = static_cast<int>(std::strlen(buffer));
    const int added = static_cast<int>(std::strlen(text));
    // The text may lie in this block, which the resize can move.
    const bool inside = std::greater_equal<const char*>()(text, buffer) &&
                        std::less_equal<const char*>()(text, buffer + capacity);
    // Kept as an offset because the pointer would dangle after the block moves. Appending "ab" to
    // itself has offset 0 and copies two bytes to position 2, giving "abab".
    const std::ptrdiff_t offset = inside ? text - buffer : 0;
    const int n = old + added;
    // Appends grow the block by half again, so a text built piece by piece
    // is not copied once per piece.
    const std::int64_t grown =
        std::min<std::int64_t>(std::int64_t{capacity} + capacity / 2, std::numeric_limits<int>::max() - 1);
    // A full block of 100 that gets one more character grows to 150, not 101. The growth is
    // computed in 64 bits and capped, so it cannot overflow int.
    Reserve(n, std::max(n, static_cast<int>(grown)));
    std::memmove(buffer + old, inside ? buffer + offset : text, static_cast<size_t>(added));
    buffer[n] = '\0';
    length = n;
    return *this;
}

XString& XString::operator+=(const XString& other)
{
    return *this += other.buffer;
}

XString operator+(const XString& a, const XString& b)
{
    XString result(a);
    result += b;
    return result;
}

int XString::CompareNoCase(const char* other) const
{
    return StrCompareNoCase(buffer, other);
}

XString XString::Left(int n) const
{
    // The unsigned comparison also catches a negative n, which becomes huge: Left(-1) returns the
    // whole text, as does any n from length up.
    if (static_cast<unsigned>(n) >= static_cast<unsigned>(length)) {
        return *this;
    }
    XString result;
    result.AssignBytes(buffer, n);
    return result;
}

XString XString::Mid(int pos) const
{
    // A negative pos or one at or past the end gives an empty string.
    if (static_cast<unsigned>(pos) >= static_cast<unsigned>(length)) {
        return XString();
    }
    return XString(buffer + pos);
}

// Returns the index of the first ';', or length if there is none, so Left(Find()) is the text
// before it or the whole text.
int XString::Find() const
{
    const char* semicolon = std::strchr(buffer, ';');
    return semicolon ? static_cast<int>(semicolon - buffer) : length;
}

// Built in a separate string, so s may be this very one. In "abc", position 1 with "X" gives
// "aXbc"; a position out of range appends, because Left then returns everything and Mid nothing.
void XString::Insert(int pos, const XString& s)
{
    XString result = Left(pos);
    result += s;
    result += Mid(pos);
    *this = result;
}

XString XString::DoubleQuoted() const
{
    XString result("\"");
    result += *this;
    result += "\"";
    return result;
}

XString XString::SingleQuoted() const
{
    std::string quoted = "'";
    for (const char* p = buffer; *p; ++p) {
        quoted += *p;
        // A quote inside the text is doubled: it's becomes 'it''s'.
        if (*p == '\'') {
            quoted += '\'';
        }
    }
    quoted += '\'';
    return XString(quoted.c_str());
}

// maxLen counts the terminator: with 4, the text "abcdef" is cut to "abc". The old block is freed
// before formatting, so no argument may point into this string.
void XString::Format(int maxLen, const char* format, ...)
{
    if (maxLen <= 0) {
        Allocate(0);
        return;
    }
    Allocate(maxLen);
    int printed;
    {
        platform::CLocaleScope cLocale;
        va_list arguments;
        va_start(arguments, format);
        printed = std::vsnprintf(buffer, static_cast<size_t>(maxLen), format, arguments);
        va_end(arguments);
    }
    // vsnprintf answers the length it wanted; only maxLen - 1 bytes are there.
    if (printed < 0) {
        printed = 0;
        buffer[0] = '\0';
    } else if (printed > maxLen - 1) {
        printed = maxLen - 1;
    }
    SetLength(printed);
}

bool XString::IsDigits() const
{
    return IsAllDigits(buffer);
}

void XString::RemoveChars(const char* set)
{
    // Most texts hold none of the set: they are only searched.
    char* out = std::strpbrk(buffer, set);
    if (out == nullptr) {
        return;
    }
    // Compacts in place: out never passes in, so no unread character is overwritten. "a-b-c"
    // without "-" becomes "abc".
    for (const char* in = out; *in; ++in) {
        if (std::strchr(set, *in) == nullptr) {
            *out++ = *in;
        }
    }
    *out = '\0';
    length = static_cast<int>(out - buffer);
}

// Bounds are compared as signed bytes, so 0x80 to 0x1F means -128 to 31 and removes the bytes
// above 0x7F together with the control characters. A low bound above the high one removes nothing.
void XString::RemoveRange(char lo, char hi)
{
    const int low = SignedByte(lo);
    const int high = SignedByte(hi);
    char* out = buffer;
    for (const char* in = buffer; *in; ++in) {
        const int c = SignedByte(*in);
        if (c < low || c > high) {
            *out++ = *in;
        }
    }
    *out = '\0';
    length = static_cast<int>(out - buffer);
}

void XString::TrimRight(const char* set)
{
    int n = static_cast<int>(std::strlen(buffer));
    // The test for n comes first, so an empty text, or one made up wholly of characters from set,
    // never reads before the buffer.
    while (n > 0 && std::strchr(set, buffer[n - 1]) != nullptr) {
        --n;
    }
    SetLength(n);
}

void XString::RemoveAll(const char* pattern)
{
    if (pattern == nullptr || *pattern == '\0') {
        return;
    }
    const size_t patternLength = std::strlen(pattern);
    // Searches from the start again after each removal, so a match formed by closing the gap goes
    // too: "aabb" without "ab" becomes "ab" and then empty.
    for (char* hit = std::strstr(buffer, pattern); hit; hit = std::strstr(buffer, pattern)) {
        std::memmove(hit, hit + patternLength, std::strlen(hit + patternLength) + 1);
    }
    length = static_cast<int>(std::strlen(buffer));
}

XString& XString::Trim()
{
    const char* start = buffer;
    while (AsciiIsSpace(*start)) {
        ++start;
    }
    int n = static_cast<int>(std::strlen(start));
    while (n > 0 && AsciiIsSpace(start[n - 1])) {
        --n;
    }
    // Source and target overlap when leading spaces were skipped, hence memmove.
    std::memmove(buffer, start, static_cast<size_t>(n));
    buffer[n] = '\0';
    length = n;
    return *this;
}

XString XString::ToUpper() const
{
    XString result(buffer);
    for (char* p = result.buffer; *p; ++p) {
        *p = AsciiToUpper(*p);
    }
    return result;
}

XString XString::ToLower() const
{
    XString result(buffer);
    for (char* p = result.buffer; *p; ++p) {
        *p = AsciiToLower(*p);
    }
    return result;
}

void XString::WinToWChar(char16_t* out, int capacity) const
{
    const std::u16string wide = platform::Utf16FromCp1252(buffer);
    // capacity includes the terminator: "abc" needs 4. On failure nothing has been written to out.
    if (out == nullptr || capacity < 0 || wide.size() + 1 > static_cast<size_t>(capacity)) {
        throw XException("XString::WinToWChar error", ERANGE);
    }
    std::memcpy(out, wide.data(), wide.size() * sizeof(char16_t));
    out[wide.size()] = u'\0';
}

// A negative count means source is zero-terminated. A null source or an unsupported code page
// leaves the string empty and reports nothing.
void XString::FromWide(const char16_t* source, int count, int codePage)
{
    if (source == nullptr || (codePage != kAnsiCodePage && codePage != 1252)) {
        Allocate(0);
        return;
    }
    const std::u16string_view wide =
        count < 0 ? std::u16string_view(source) : std::u16string_view(source, static_cast<size_t>(count));
    const std::string narrow = platform::Cp1252FromUtf16(wide);
    AssignBytes(narrow.data(), static_cast<int>(narrow.size()));
}

// An empty text passes, as no character fails the test; callers that need a digit must check for
// that.
bool IsAllDigits(const char* text)
{
    for (; *text; ++text) {
        if (!AsciiIsDigit(*text)) {
            return false;
        }
    }
    return true;
}

// Accepts at most one point and no sign: "1.5" passes, "1.2.3" and "-1" do not. The empty text and
// a lone "." pass as well.
bool IsDecimalNumber(const char* text)
{
    bool point = false;
    for (; *text; ++text) {
        if (*text == '.' && !point) {
            point = true;
        } else if (!AsciiIsDigit(*text)) {
            return false;
        }
    }
    return true;
}

// Null counts as empty. The result is the difference of the first unequal characters, compared as
// signed bytes, so bytes above 0x7F sort before ASCII.
int StrCompareNoCase(const char* a, const char* b)
{
    a = a ? a : "";
    b = b ? b : "";
    for (;; ++a, ++b) {
        const int ca = SignedByte(AsciiToUpper(*a));
        const int cb = SignedByte(AsciiToUpper(*b));
        if (ca != cb) {
            return ca - cb;
        }
        if (*a == '\0') {
            return 0;
        }
    }
}

// Returns 0 when text starts with prefix, and an empty prefix fits any text. A shorter text stops
// at its terminator, which differs from the prefix character there, so nothing beyond it is read.
int ComparePrefixNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix) {
        const int ct = SignedByte(AsciiToUpper(*text));
        const int cp = SignedByte(AsciiToUpper(*prefix));
        if (ct != cp) {
            return ct - cp;
        }
    }
    return 0;
}

// out must have room for 100 bytes, the size the callers' buffers are built on: up to 99 for the
// number and one for the terminator.
void Int64ToText(std::int64_t value, char* out)
{
    const auto result = std::to_chars(out, out + 99, value);
    *result.ptr = '\0';
}

// Cuts the text to fit and returns the length stored: 3.14159 with 2 decimals in 4 bytes stores
// "3.1" and returns 3. With outSize 0 nothing is written.
int FormatDouble(double value, int decimals, char* out, std::size_t outSize)
{
    if (outSize == 0) {
        return 0;
    }
    const std::string text = FixedText(value, decimals);
    const size_t n = text.size() < outSize - 1 ? text.size() : outSize - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<int>(n);
}

int FormatToBuffer(char* out, std::size_t outSize, const char* format, ...)
{
    if (outSize == 0) {
        return 0;
    }
    int printed;
    {
        platform::CLocaleScope cLocale;
        va_list arguments;
        va_start(arguments, format);
        printed = std::vsnprintf(out, outSize, format, arguments);
        va_end(arguments);
    }
    if (printed < 0) {
        out[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length it wanted; the caller gets what was stored. 12345 in 4 bytes
    // wants 5, stores "123" and returns 3.
    return printed < static_cast<int>(outSize) ? printed : static_cast<int>(outSize) - 1;
}
