#pragma once
// XString is the 8-bit text of the whole system: Windows-1252 bytes with an
// exact length in a heap block whose byte at the length is always 0. A copy
// keeps embedded 0 bytes; every other operation reads the text as a C string.
// Allocation failures throw XException ("Failed to allocate memory." or
// "Failed to reallocate memory.", code 0).
//
// Beside it stand the plain C-string helpers of the family. Case and
// character classes are ASCII only and numbers are printed in the C locale,
// whatever locale the process has adopted.

#include <cstddef>
#include <cstdint>

class XString final {
public:
    XString();
    XString(const XString& other);
    XString(const char* text);  // null gives the empty text
    explicit XString(char c);
    explicit XString(std::int64_t value);
    explicit XString(std::int32_t value);
    XString(float value, int decimals);   // printf "%.<decimals>f" in the C locale
    XString(double value, int decimals);
    ~XString();

    XString& operator=(const XString& other);
    XString& operator=(const char* text);

    int Length() const { return length; }
    const char* CStr() const { return buffer; }
    // For callers that fill the text themselves after Allocate.
    char* Buffer() { return buffer; }

    // Frees the block and allocates n + 1 bytes; the first n are undefined.
    void Allocate(int n);
    // Resizes to n, keeping the first min(old length, n) bytes.
    void SetLength(int n);

    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    bool operator==(const XString& other) const;
    bool operator!=(const XString& other) const { return !(*this == other); }
    XString& operator+=(const char* text);
    XString& operator+=(const XString& other);
    // 0 when equal ignoring ASCII case, else the signed difference of the
    // first differing pair of upper-cased bytes.
    int CompareNoCase(const char* other) const;

    XString Left(int n) const;
    XString Mid(int pos) const;
    // Position of the first ';', or the length when there is none.
    int Find() const;
    void Insert(int pos, const XString& s);

    XString DoubleQuoted() const;
    // One well-formed SQL string literal: inner apostrophes are doubled.
    XString SingleQuoted() const;
    // printf-style, the result cut to maxLen - 1 characters; maxLen 0 gives "".
    void Format(int maxLen, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool IsDigits() const;

    void RemoveChars(const char* set);
    // Removes every byte c with lo <= c <= hi, bytes compared as signed.
    void RemoveRange(char lo, char hi);
    void TrimRight(const char* set);
    // Removes pattern repeatedly, also where a removal joins a new one.
    void RemoveAll(const char* pattern);
    XString& Trim();
    XString ToUpper() const;
    XString ToLower() const;

    // The text with its terminator as UTF-16 in the caller's buffer; throws
    // "XString::WinToWChar error" when it does not fit in capacity units.
    void WinToWChar(char16_t* out, int capacity) const;
    // Replaces the text by count UTF-16 units (-1: up to the terminator) in
    // the given code page. Only the ANSI code page (kAnsiCodePage, or its
    // number 1252) is supported; any other gives the empty text.
    void FromWide(const char16_t* source, int count, int codePage);

    static constexpr int kAnsiCodePage = 0;

private:
    XString(const char* bytes, int n);
    void AssignBytes(const char* bytes, int n);
    // Makes room for n bytes and the terminator, reallocating to wanted
    // bytes when the block holds fewer than n.
    void Reserve(int n, int wanted);

    std::int32_t length;
    // The bytes the block holds before its last one.
    std::int32_t capacity;
    char* buffer;
};

XString operator+(const XString& a, const XString& b);

// ASCII-only character classes and case, independent of the process locale.
inline bool AsciiIsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool AsciiIsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool AsciiIsAlnum(char c) { return AsciiIsDigit(c) || AsciiIsAlpha(c); }
inline bool AsciiIsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// An unquoted SQL name: a letter or '_', then letters, digits, '_', '$'
// and '#'.
inline bool IsSqlNameStart(char c) { return AsciiIsAlpha(c) || c == '_'; }
inline bool IsSqlNamePart(char c) { return AsciiIsAlnum(c) || c == '_' || c == '$' || c == '#'; }
inline char AsciiToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
inline char AsciiToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
// A value from 0 to 99 as two digits, as "%02d" writes it; returns the end.
inline char* WriteTwoDigits(char* out, int value)
{
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

// What a password is shown as wherever it would appear (log lines, messages,
// connection strings): one fixed text, so that not even its length shows.
inline constexpr char kPasswordMask[] = "********";

bool IsAllDigits(const char* text);
// Digits with at most one '.'; true for "" and ".".
bool IsDecimalNumber(const char* text);
int StrCompareNoCase(const char* a, const char* b);
// 0 when prefix begins text, ignoring ASCII case.
int ComparePrefixNoCase(const char* text, const char* prefix);
// Decimal text of value into out, which holds at least 100 bytes.
void Int64ToText(std::int64_t value, char* out);
// printf "%.<decimals>f" of value in the C locale into out, cut to fit
// outSize bytes with the terminator; returns the length written.
int FormatDouble(double value, int decimals, char* out, std::size_t outSize);
// printf-style into out, cut to fit outSize bytes with the terminator, in
// the C locale; returns the length written.
int FormatToBuffer(char* out, std::size_t outSize, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
