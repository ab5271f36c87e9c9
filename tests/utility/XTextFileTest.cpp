/*
 * Tests the text reader that splits a file into tokens under a configurable set of quotes, along
 * with its line counting and the matching writer. Most read tests check two things: what a call
 * returned, and where it left the file, which Rest shows by reading everything that remains. That
 * position matters because each call continues where the last one stopped, and a line end stops
 * ReadToken until SkipLineEnds passes it. Tokens, quoted runs and line ends are covered by tables,
 * the rest by single tests.
 */
#include "utility/XTextFile.h"

#include <string>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

class XTextFileTest : public ::testing::Test {
protected:
    // Writes content and opens it for reading with the given configuration.
    void OpenWith(XTextFile& file, const std::string& content)
    {
        WriteFileBytes(dir / "in.txt", content);
        file.Open(XFileSpec((dir / "in.txt").c_str()));
    }

    // What is left unread.
    static std::string Rest(XTextFile& file)
    {
        std::string rest;
        char byte = 0;
        // Read takes the wanted size in count and puts the number of bytes read back into it, so
        // anything but 1 is the end of the file.
        std::uint32_t count = 1;
        for (file.Read(&byte, count); count == 1; file.Read(&byte, count)) {
            rest += byte;
        }
        return rest;
    }

    ScopedTempDir dir;
};

// content and rest are std::string, not pointers, so that a row can hold a zero byte.
struct TokenCase {
    const char* name;
    std::string content;
    const char* delimiters;
    bool result;
    const char* token;    // the token before the call is "old"
    char delimiter;       // the delimiter before the call is '#'
    std::string rest;
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class XTextFileReadToken : public XTextFileTest, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(XTextFileReadToken, ReadsOneToken)
{
    const TokenCase& c = GetParam();
    XTextFile file("\"", ' ', "\"", "");  // the tag file's configuration
    OpenWith(file, c.content);
    // The preset token and delimiter show whether a call touched them: at the end of the file both
    // stay, while a CR at the start empties the token and is stored as the delimiter.
    XString token("old");
    char delimiter = '#';
    EXPECT_EQ(c.result, file.ReadToken(c.delimiters, token, delimiter));
    EXPECT_EQ(c.token, ToStd(token));
    EXPECT_EQ(c.delimiter, delimiter);
    EXPECT_EQ(c.rest, Rest(file));
}

// An ordinary delimiter is consumed, but a line end is put back, as rest shows. Quotes are dropped
// and what they enclose is joined on, so "ab" followed directly by "cd" gives abcd. An unclosed
// quote ends at the CR. When the file ends inside a token, the delimiter holds the last character
// read, 'c' for "abc". The literals with \x01 and \xFF are split because the letters after them
// are hex digits.
const TokenCase kTokenCases[] = {
    {"NameBeforeEquals", " name=\"a b\"/>", "=", true, "name", '=', "\"a b\"/>"},
    {"QuotedValueKeepsSpace", "\"a b\"/>", " />", true, "a b", '/', ">"},
    {"DelimitersInsideQuotesAreKept", "\"a/b>c d\" x", " />", true, "a/b>c d", ' ', "x"},
    {"CrAtStartIsPutBack", "\r\nx", "<", false, "", '\r', "\r\nx"},
    {"LfEndsTokenAndIsPutBack", "ab\nc", " ", true, "ab", '\n', "\nc"},
    {"FirstCharacterIsDelimiter", "=x", "=", true, "", '=', "x"},
    {"ControlBytesDropped", "a\x01" "b\xFF" "c d", " ", true, "abc", ' ', "d"},
    {"TabKeptWhenNoDelimiter", "a\tb c", " ", true, "a\tb", ' ', "c"},
    {"QuotedRunEndsAtCrLf", "\"ab c\r\nx", " ", true, "ab c", '\r', "\r\nx"},
    {"FileEndsMidToken", "abc", " ", true, "abc", 'c', ""},
    {"QuotedPiecesJoin", "ab\"cd\"ef x", " ", true, "abcdef", ' ', "x"},
    {"DoubledQuoteStandsForNothing", "\"ab\"\"cd\" x", " ", true, "abcd", ' ', "x"},
    {"ZeroByteIsADelimiter", std::string("ab\0cd", 5), "=", true, "ab", '\0', "cd"},
    {"LeadingSpacesSkipped", "   x=1", "=", true, "x", '=', "1"},
    {"SpaceDelimiterKeepsLeadingSpace", " x", " ", true, "", ' ', "x"},
    {"EmptyFile", "", " ", false, "old", '#', ""},
    {"OnlySpacesToTheEnd", "    ", "=", false, "old", '#', ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, XTextFileReadToken, ::testing::ValuesIn(kTokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(XTextFileTest, CrAtTokenStartIsPassedBySkipLineEnds)
{
    XTextFile file("\"", ' ', "\"", "");
    OpenWith(file, "\r\nnext");
    XString token;
    char delimiter = 0;
    EXPECT_FALSE(file.ReadToken("<", token, delimiter));
    // The CR was put back, so without this call ReadToken would stop at it again. CR LF counts as
    // one line end.
    EXPECT_EQ(1, file.SkipLineEnds());
    EXPECT_TRUE(file.ReadToken("<", token, delimiter));
    EXPECT_EQ("next", ToStd(token));
}

TEST_F(XTextFileTest, SeparatorZeroIsLearntFromTheFirstDelimiter)
{
    // A separator of 0 means not yet known. The ';' after "a" fills it in, and the ',' after "b"
    // no longer changes it.
    XTextFile file("", 0, "", "");
    OpenWith(file, "a;b,c");
    XString token;
    char delimiter = 0;
    ASSERT_TRUE(file.ReadToken(";,", token, delimiter));
    EXPECT_EQ(';', file.GetSeparator());
    ASSERT_TRUE(file.ReadToken(";,", token, delimiter));
    EXPECT_EQ(';', file.GetSeparator()) << "learnt once";
}

TEST_F(XTextFileTest, NoQuoteCharactersQuoteOnlyAtTokenStart)
{
    // Opening and closing quotes pair up by position, so '[' closes with ']'. The last argument
    // lists the quotes that count only at the start of a token.
    XTextFile file("'[", ' ', "']", "'");
    char open = 0;
    char close = 0;
    EXPECT_TRUE(file.MatchQuote('[', false, open, close));
    EXPECT_EQ(']', close);
    EXPECT_FALSE(file.MatchQuote('\'', false, open, close));
    EXPECT_TRUE(file.MatchQuote('\'', true, open, close));
    EXPECT_FALSE(file.MatchQuote('"', true, open, close));

    OpenWith(file, "'a b' it's [x y]z");
    XString token;
    char delimiter = 0;
    ASSERT_TRUE(file.ReadToken(" ", token, delimiter));
    EXPECT_EQ("a b", ToStd(token));
    // The apostrophe in "it's" is inside the token and is kept as text.
    ASSERT_TRUE(file.ReadToken(" ", token, delimiter));
    EXPECT_EQ("it's", ToStd(token));
    // '[' still opens a quoted run, which protects the space, and the 'z' behind the bracket joins
    // the same token.
    ASSERT_TRUE(file.ReadToken(" ", token, delimiter));
    EXPECT_EQ("x yz", ToStd(token));
}

TEST_F(XTextFileTest, LongTokensGrowPastTheStep)
{
    XTextFile file("", '\t', "", "");
    const std::string longToken(3000, 'x');
    OpenWith(file, longToken + "\tshort");
    XString token;
    char delimiter = 0;
    ASSERT_TRUE(file.ReadToken("\t", token, delimiter));
    EXPECT_EQ(longToken, ToStd(token));
    // The token string is used again, so this also shows that nothing of the 3000 characters is
    // left in it.
    ASSERT_TRUE(file.ReadToken("\t", token, delimiter));
    EXPECT_EQ("short", ToStd(token));
}

struct LineEndCase {
    const char* name;
    const char* content;
    int passed;
    const char* rest;
};

void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }

class XTextFileSkipLineEnds : public XTextFileTest,
                              public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(XTextFileSkipLineEnds, CountsLineEnds)
{
    const LineEndCase& c = GetParam();
    XTextFile file("", '\t', "", "");
    // The line number is 1 before a file is opened, and Open sets it to 0.
    EXPECT_EQ(1, file.GetLine());
    OpenWith(file, c.content);
    EXPECT_EQ(0, file.GetLine());
    EXPECT_EQ(c.passed, file.SkipLineEnds());
    EXPECT_EQ(c.passed, file.GetLine());
    EXPECT_EQ(c.rest, Rest(file));
}

// CR LF is one line end, but LF CR is two, since only a CR directly followed by an LF forms a
// pair. A CR at the end of the file counts as well.
const LineEndCase kLineEndCases[] = {
    {"CrLfCrLf", "\r\n\r\n", 2, ""},
    {"LfCr", "\n\r", 2, ""},
    {"LoneCrAtEnd", "\r", 1, ""},
    {"CrCrLf", "\r\r\n", 2, ""},
    {"StopsBeforeText", "\r\nx\r\n", 1, "x\r\n"},
    {"NoLineEnd", "x", 0, "x"},
};

INSTANTIATE_TEST_SUITE_P(Cases, XTextFileSkipLineEnds, ::testing::ValuesIn(kLineEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(XTextFileTest, SkipToLineEndAndSkipSpaces)
{
    XTextFile file("", '\t', "", "");
    OpenWith(file, "abc\r\n\r\n  \tx\xFFy\r\n");
    // The result counts only the three characters of "abc", although both line ends behind them
    // are passed and raise the line number to 2.
    EXPECT_EQ(3, file.SkipToLineEnd());
    EXPECT_EQ(2, file.GetLine());
    // Only the two spaces are passed; the tab stays and is counted with the 'x' by the next call.
    EXPECT_EQ(2, file.SkipSpaces());
    EXPECT_EQ(2, file.SkipToLineEnd()) << "stops before 0xFF";
    EXPECT_EQ("\xFFy\r\n", Rest(file));
}

TEST_F(XTextFileTest, WritesFieldsAndLines)
{
    XTextFile file("", '\t', "", "");
    file.Open(XFileSpec((dir / "out.txt").c_str()), XFile::kModeWrite, false);
    file.WriteField("A");
    file.WriteField("B");
    file.WriteField("C");
    file.EndLine();
    // A single empty field writes nothing, so the line is blank. With two empty fields the
    // separator between them is written.
    file.WriteField("");
    file.EndLine();
    file.WriteField("");
    file.WriteField("");
    file.EndLine();
    // The three lines take 7, 2 and 3 bytes with their CR LF, which makes 12.
    EXPECT_EQ(12u, file.GetPosition());
    EXPECT_EQ(12u, file.GetEnd());
    file.Close();
    EXPECT_EQ("A\tB\tC\r\n\r\n\t\r\n", ReadFileBytes(dir / "out.txt"));
}

}  // namespace
