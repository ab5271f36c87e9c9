#include "utility/XTextFile.h"

#include <cstring>

#include "utility/ScopeExit.h"

namespace {

constexpr int kTokenGrowth = 255;

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// TAB, 0x20 to 0x7F and 0x80 to 0xFE; every other byte is dropped.
bool IsKeptByte(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte == '\t' || (byte >= 0x20 && byte <= 0xFE);
}

// A 0 byte counts as a delimiter: it matches the terminator of the set.
bool IsDelimiter(const char* delimiters, char c)
{
    return std::strchr(delimiters, c) != nullptr;
}

// c within the text's bytes; a 0 byte never matches the terminator.
const char* Find(const XString& text, char c)
{
    return static_cast<const char*>(
        std::memchr(text.CStr(), c, static_cast<std::size_t>(text.Length())));
}

// The token grows in steps, as the reader stores one byte at a time; the
// text's own reallocation reports a failure.
class TokenBuilder {
public:
    void Add(char c)
    {
        if (used_ == text_.Length()) {
            text_.SetLength(used_ + kTokenGrowth);
        }
        text_.Buffer()[used_++] = c;
    }
    XString Take()
    {
        text_.SetLength(used_);
        return text_;
    }

private:
    XString text_;
    int used_ = 0;
};

}  // namespace

XTextFile::XTextFile(const char* opening, char fieldSeparator, const char* closing,
                     const char* noQuote)
    : line(1), separator(fieldSeparator), openQuotes(opening), closeQuotes(closing),
      noQuoteChars(noQuote), atLineStart(true)
{
}

void XTextFile::Open(const XFileSpec& fileSpec, int openMode, bool buffered)
{
    pendingLine.clear();
    atLineStart = true;
    XFile::Open(fileSpec, openMode, buffered);
}

void XTextFile::Open(const XFileSpec& fileSpec)
{
    line = 0;
    XFile::Open(fileSpec, kModeRead, true);
}

void XTextFile::WriteField(const XString& text)
{
    if (!atLineStart) {
        pendingLine += separator;
    }
    pendingLine.append(text.CStr(), static_cast<std::size_t>(text.Length()));
    atLineStart = false;
}

void XTextFile::EndLine()
{
    pendingLine += "\r\n";
    atLineStart = true;
    // Written or not, the line is done with: a failed write is not repeated
    // by the next line.
    const auto clear = [this] { pendingLine.clear(); };
    const ScopeExit<decltype(clear)> done(clear);
    WriteBytes(pendingLine.data(), static_cast<std::uint32_t>(pendingLine.size()));
}

bool XTextFile::ReadByte(char& c)
{
    std::uint32_t count = 1;
    Read(&c, count);
    return count == 1;
}

bool XTextFile::MatchQuote(char c, bool allowNoQuoteChars, char& open, char& close) const
{
    const char* found = Find(openQuotes, c);
    if (found == nullptr || (!allowNoQuoteChars && Find(noQuoteChars, c))) {
        return false;
    }
    const int index = static_cast<int>(found - openQuotes.CStr());
    open = c;
    // A missing partner reads as 0, which no kept byte matches: the run
    // then ends only at a line end or the end of the file.
    close = index < closeQuotes.Length() ? closeQuotes.CStr()[index] : '\0';
    return true;
}

bool XTextFile::ReadToken(const char* delimiters, XString& token, char& delimiter)
{
    if (!std::strchr(delimiters, ' ')) {
        SkipSpaces();
    }
    char c = 0;
    if (!ReadByte(c)) {
        return false;
    }
    TokenBuilder text;
    bool result = true;
    bool quoting = false;
    char open = 0;
    char close = 0;
    if (IsDelimiter(delimiters, c)) {
        // An empty token.
    } else if (IsLineEnd(c)) {
        StepBack();
        result = false;
    } else {
        if (IsKeptByte(c)) {
            if (MatchQuote(c, true, open, close)) {
                quoting = true;
            } else {
                text.Add(c);
            }
        }
        while (ReadByte(c)) {
            if (!quoting) {
                if (IsDelimiter(delimiters, c)) {
                    break;
                }
                if (MatchQuote(c, false, open, close)) {
                    quoting = true;
                    continue;
                }
            }
            if (IsLineEnd(c)) {
                StepBack();
                break;
            }
            if (!IsKeptByte(c)) {
                continue;
            }
            if (quoting && c == close) {
                quoting = false;
            } else {
                text.Add(c);
            }
        }
    }
    token = text.Take();
    delimiter = c;
    if (separator == 0) {
        separator = c;
    }
    return result;
}

int XTextFile::SkipSpaces()
{
    int skipped = 0;
    char c = 0;
    while (ReadByte(c)) {
        if (c != ' ') {
            StepBack();
            break;
        }
        ++skipped;
    }
    return skipped;
}

int XTextFile::SkipToLineEnd()
{
    int skipped = 0;
    char c = 0;
    while (ReadByte(c)) {
        if (IsLineEnd(c) || static_cast<unsigned char>(c) == 0xFF) {
            StepBack();
            break;
        }
        ++skipped;
    }
    SkipLineEnds();
    return skipped;
}

int XTextFile::SkipLineEnds()
{
    int passed = 0;
    char c = 0;
    while (ReadByte(c)) {
        if (c == '\n') {
            ++passed;
        } else if (c == '\r') {
            ++passed;
            char next = 0;
            if (ReadByte(next) && next != '\n') {
                StepBack();
            }
        } else {
            StepBack();
            break;
        }
    }
    line += passed;
    return passed;
}
