/*
 * Pins down the string class: copying and appending from its own buffer, number formatting,
 * searching, editing in place, quoting, bounded formatting, comparison, and conversion between
 * Windows-1252 and UTF-16. Results are mostly turned into std::string by ToStd and compared whole.
 * Edits and quoting are driven by tables, where each row becomes a test of its own, named by its
 * first column. Several free helpers that work on plain character buffers are covered at the end.
 */
#include "utility/XString.h"

#include <clocale>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "utility/XException.h"

namespace {

TEST(XString, EmptyFromNullAndFromEmptyAreTerminated)
{
    const XString fromNull(static_cast<const char*>(nullptr));
    const XString fromEmpty("");
    EXPECT_EQ(0, fromNull.Length());
    EXPECT_EQ(0, fromEmpty.Length());
    // Even a string made from null gives a readable pointer, so callers can use CStr() without a
    // null check.
    EXPECT_EQ('\0', fromNull.CStr()[0]);
    EXPECT_TRUE(fromNull == static_cast<const char*>(nullptr));
    EXPECT_TRUE(fromNull == fromEmpty);
}

TEST(XString, CopyKeepsEmbeddedZeroBytes)
{
    XString text;
    text.Allocate(3);
    // Allocate(3) sets the length as well, so the three bytes can be filled in directly through
    // Buffer.
    std::memcpy(text.Buffer(), "a\0b", 3);
    const XString copy(text);
    ASSERT_EQ(3, copy.Length());
    // Four bytes are compared, to include the terminator after the embedded zero and the 'b'.
    EXPECT_EQ(0, std::memcmp(copy.CStr(), "a\0b", 4));
}

TEST(XString, AssignmentToItselfAndAppendOfItselfAreSafe)
{
    XString text("ab");
    // The source lies inside the string's own buffer; releasing or overwriting that before the
    // copy would destroy the text.
    text = text.CStr();
    EXPECT_EQ("ab", ToStd(text));
    text += text;
    EXPECT_EQ("abab", ToStd(text));
    // The source is the tail "bab" of "abab", which gives "ababbab". If the append moves the
    // block, the pointer must still be read correctly.
    text += text.CStr() + 1;
    EXPECT_EQ("ababbab", ToStd(text));
}

// A text built by appends has room to spare: pieces of itself appended to
// it, with and without a move of its block, and cuts that leave the room.
TEST(XString, TextBuiltPieceByPieceAppendsItsOwnPieces)
{
    XString text;
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        const std::string piece = std::to_string(i) + ",";
        text += piece.c_str();
        expected += piece;
        // Offsets run from 0 to 6. At i = 1 the text is "0,0,1," and the piece from offset 1 is
        // ",0,1,".
        const int from = i % 7;
        text += text.CStr() + from;
        expected += expected.substr(static_cast<std::size_t>(from));
        // Each pass about doubles the text, so 40 passes without this cut would run out of memory.
        if (expected.size() > 2000) {
            text.SetLength(100);
            expected.resize(100);
        }
        ASSERT_EQ(expected, ToStd(text)) << "after piece " << i;
        ASSERT_EQ(static_cast<int>(expected.size()), text.Length());
    }
}

TEST(XString, NumbersPrintInDecimal)
{
    EXPECT_EQ("-42", ToStd(XString(-42)));
    // The braces select the 64-bit constructor; the value is one above the smallest 64-bit
    // integer.
    EXPECT_EQ("-9223372036854775807", ToStd(XString(std::int64_t{-9223372036854775807})));
    EXPECT_EQ("2.50", ToStd(XString(2.5, 2)));
    EXPECT_EQ("2", ToStd(XString(2.5f, 0)));  // printf rounds an exact tie to even
}

TEST(XString, HugeDoubleIsPrintedWhole)
{
    const XString text(1e50, 2);
    // 1e50 has 51 digits before the point; with the point and two decimals that makes 54, and
    // ".00" starts at index 51.
    EXPECT_EQ(54, text.Length());
    EXPECT_EQ(".00", ToStd(text).substr(51));
}

TEST(XString, NumbersIgnoreACommaLocale)
{
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
        // setlocale gives null and changes nothing when a locale is not installed, so the skip
        // below leaves nothing to restore.
        if (std::setlocale(LC_ALL, name)) {
            comma = name;
            break;
        }
    }
    if (comma == nullptr) {
        GTEST_SKIP() << "this machine has no locale with a decimal comma";
    }
    XString formatted;
    formatted.Format(20, "%.2f", 2.5);
    const XString constructed(2.5, 2);
    // The locale belongs to the whole process, so it is put back before the checks; both strings
    // were already made under the comma locale.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ("2.50", ToStd(formatted));
    EXPECT_EQ("2.50", ToStd(constructed));
}

TEST(XString, LeftMidAndFind)
{
    const XString abc("abc");
    EXPECT_EQ("abc", ToStd(abc.Left(5)));
    EXPECT_EQ("ab", ToStd(abc.Left(2)));
    EXPECT_EQ("abc", ToStd(abc.Left(-1)));  // compared unsigned
    EXPECT_EQ("c", ToStd(abc.Mid(2)));
    // A start at the end or beyond it gives an empty string, not an error.
    EXPECT_EQ("", ToStd(abc.Mid(3)));
    EXPECT_EQ("", ToStd(abc.Mid(10)));
    // Without an argument the search stops at the ';'. When there is none, the result is the
    // length, also 3 here, and not -1.
    EXPECT_EQ(3, XString("abc;de").Find());
    EXPECT_EQ(3, abc.Find());
}

TEST(XString, InsertSplicesAtThePosition)
{
    XString text("abef");
    text.Insert(2, "cd");
    EXPECT_EQ("abcdef", ToStd(text));
    // A position past the end is taken as the end.
    text.Insert(99, "!");
    EXPECT_EQ("abcdef!", ToStd(text));
}

// One row of the edit table. The lambdas capture nothing, so they convert to the plain function
// pointer. The name becomes part of the test's name and must be unique, with only letters and
// digits.
struct EditCase {
    const char* name;
    const char* text;
    void (*edit)(XString&);
    const char* expected;
};

// GoogleTest finds this by argument lookup; without it a failing row would be shown as raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class XStringEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(XStringEdit, EditsInPlace)
{
    XString text(GetParam().text);
    GetParam().edit(text);
    EXPECT_EQ(GetParam().expected, ToStd(text));
    // An edit in place must move the terminator and the stored length together; this catches one
    // updated without the other.
    EXPECT_EQ(std::strlen(text.CStr()), static_cast<size_t>(text.Length()));
}

// RemoveAll also removes matches that its own cuts create: "aabb" loses the inner "ab", and the
// "ab" that then joins goes too. The order of the two TrimRight calls matters: "7.000" becomes
// "7." and then "7", while trimming the point first would find nothing. RemoveRange includes both
// bounds, as the last row loses '[' (0x5B) and '`' (0x60).
const EditCase kEditCases[] = {
    {"RemoveAllJoinedOccurrence", "aabb", [](XString& s) { s.RemoveAll("ab"); }, ""},
    {"RemoveAllEmptyPattern", "aabb", [](XString& s) { s.RemoveAll(""); }, "aabb"},
    {"RemoveAllKeepsOthers", "xabyab", [](XString& s) { s.RemoveAll("ab"); }, "xy"},
    {"TrimRightZeros", "000", [](XString& s) { s.TrimRight("0"); }, ""},
    {"TrimRightZerosThenPoint", "12.500", [](XString& s) { s.TrimRight("0"); s.TrimRight("."); }, "12.5"},
    {"TrimRightWholeNumber", "7.000", [](XString& s) { s.TrimRight("0"); s.TrimRight("."); }, "7"},
    {"TrimBothEnds", "  \ta b \r\n", [](XString& s) { s.Trim(); }, "a b"},
    {"TrimOnlySpaces", "   ", [](XString& s) { s.Trim(); }, ""},
    {"TrimLeavesHighBytes", "\xA0x\xA0", [](XString& s) { s.Trim(); }, "\xA0x\xA0"},
    {"RemoveChars", "O'Brien's", [](XString& s) { s.RemoveChars("'"); }, "OBriens"},
    {"RemoveCharsOfASet", "\tJo'e\t", [](XString& s) { s.RemoveChars("\t'"); }, "Joe"},
    {"RemoveCharsNoneThere", "Joe Doe", [](XString& s) { s.RemoveChars("\t'"); }, "Joe Doe"},
    {"RemoveRangePunctuation", "St. Mary-Ann (2)", [](XString& s) { s.RemoveRange(0x20, 0x40); }, "StMaryAnn"},
    {"RemoveRangeKeepsHighBytes", "Jos\xE9!", [](XString& s) { s.RemoveRange(0x20, 0x40); }, "Jos\xE9"},
    {"RemoveRangeBrackets", "a[b]_c`", [](XString& s) { s.RemoveRange(0x5B, 0x60); }, "abc"},
};

INSTANTIATE_TEST_SUITE_P(Cases, XStringEdit, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The expected results for one text in both quoting styles. Apostrophes inside are doubled in the
// single-quoted form only.
struct QuoteCase {
    const char* name;
    const char* text;
    const char* single;
    const char* dbl;
};

void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.name; }

class XStringQuoted : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(XStringQuoted, MakesOneLiteral)
{
    EXPECT_EQ(GetParam().single, ToStd(XString(GetParam().text).SingleQuoted()));
    EXPECT_EQ(GetParam().dbl, ToStd(XString(GetParam().text).DoubleQuoted()));
}

// For two apostrophes the single-quoted form has six: each is doubled to make four, and the
// enclosing pair is added.
const QuoteCase kQuoteCases[] = {
    {"Plain", "042", "'042'", "\"042\""},
    {"InnerApostrophe", "O'X", "'O''X'", "\"O'X\""},
    {"OnlyApostrophes", "''", "''''''", "\"''\""},
    {"Empty", "", "''", "\"\""},
};

INSTANTIATE_TEST_SUITE_P(Cases, XStringQuoted, ::testing::ValuesIn(kQuoteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XString, FormatIsBoundedByMaxLen)
{
    XString text("old");
    text.Format(10, "%02d", 5);
    EXPECT_EQ("05", ToStd(text));
    EXPECT_EQ(2, text.Length());
    // A limit of 0 empties the string instead of leaving the earlier "05".
    text.Format(0, "%d", 5);
    EXPECT_EQ(0, text.Length());
    // The limit counts the terminator, so 5 leaves room for four characters.
    text.Format(5, "%s", "abcdefgh");
    EXPECT_EQ("abcd", ToStd(text));
    EXPECT_EQ(4, text.Length());
}

TEST(XString, ComparisonsIgnoreAsciiCaseOnly)
{
    EXPECT_EQ(0, XString("abc").CompareNoCase("ABC"));
    EXPECT_LT(XString("abc").CompareNoCase("ABD"), 0);
    // 0xE9 and 0xC9 are the two cases of one accented letter in Windows-1252, and they stay
    // different.
    EXPECT_NE(0, XString("\xE9").CompareNoCase("\xC9"));
    EXPECT_LT(XString("ab").CompareNoCase("abc"), 0);
    // The second argument is the prefix. In the next line the first text ends before the prefix
    // does, so they differ.
    EXPECT_EQ(0, ComparePrefixNoCase("January", "jan"));
    EXPECT_NE(0, ComparePrefixNoCase("Jan", "January"));
    EXPECT_EQ(0, StrCompareNoCase("Straße", "STRAßE"));
    EXPECT_EQ("ABC\xE9", ToStd(XString("abc\xE9").ToUpper()));
    EXPECT_EQ("abc\xC9", ToStd(XString("ABC\xC9").ToLower()));
}

TEST(XString, DigitTests)
{
    // Empty text passes both tests, and a lone point passes as a number, so a caller that needs a
    // digit has to check for one.
    EXPECT_TRUE(XString("").IsDigits());
    EXPECT_TRUE(XString("0123").IsDigits());
    EXPECT_FALSE(XString("12a").IsDigits());
    EXPECT_FALSE(XString("-1").IsDigits());
    EXPECT_TRUE(IsDecimalNumber("1.5"));
    EXPECT_TRUE(IsDecimalNumber("."));
    EXPECT_TRUE(IsDecimalNumber(""));
    EXPECT_FALSE(IsDecimalNumber("1.2.3"));
}

TEST(XString, BufferHelpersNeverOverrun)
{
    char small[8];
    // The result is the number of characters stored, not the number needed: seven and a terminator
    // fill the eight bytes.
    EXPECT_EQ(7, FormatDouble(1e50, 2, small, sizeof small));
    EXPECT_EQ("1000000", std::string(small));
    EXPECT_EQ(4, FormatDouble(2.5, 2, small, sizeof small));
    EXPECT_EQ("2.50", std::string(small));
    EXPECT_EQ(7, FormatToBuffer(small, sizeof small, "%s", "overlong text"));
    EXPECT_EQ("overlon", std::string(small));
    char digits[100];
    // No size is passed, so the buffer must be large enough; a 64-bit value takes up to 20
    // characters with its sign, plus the terminator.
    Int64ToText(-1234567890123LL, digits);
    EXPECT_EQ("-1234567890123", std::string(digits));
}

TEST(XString, WideConversionsUseWindows1252)
{
    char16_t wide[8];
    XString("\x80\xE9").WinToWChar(wide, 8);
    EXPECT_EQ(u'\u20AC', wide[0]);
    EXPECT_EQ(u'\u00E9', wide[1]);
    EXPECT_EQ(u'\0', wide[2]);
    try {
        // The size counts the terminator, so three characters need room for four.
        XString("abc").WinToWChar(wide, 3);
        FAIL() << "no room for the terminator";
    } catch (const XException& e) {
        EXPECT_STREQ("XString::WinToWChar error", e.what());
    }

    XString narrow;
    // A length of -1 reads up to the terminator. U+0416 has no place in Windows-1252 and becomes
    // '?'.
    narrow.FromWide(u"\u20ACx\u0416", -1, XString::kAnsiCodePage);
    EXPECT_EQ("\x80x?", ToStd(narrow));
    narrow.FromWide(u"abcdef", 2, 1252);
    EXPECT_EQ("ab", ToStd(narrow));
    // Null clears the "ab" left by the call before.
    narrow.FromWide(nullptr, -1, XString::kAnsiCodePage);
    EXPECT_EQ("", ToStd(narrow));
}

}  // namespace
