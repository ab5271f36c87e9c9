/*
 * Checks conversion between Windows-1252 and both UTF-8 and UTF-16: a table of UTF-8 inputs with
 * their expected bytes, a round trip over the byte values, and surrogates in UTF-16.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

using platform::Cp1252FromUtf16;
using platform::Cp1252FromUtf8;
using platform::Utf16FromCp1252;
using platform::Utf8FromCp1252;

struct Utf8Case {
    const char* name;
    const char* utf8;
    const char* cp1252;
};

void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class CodePageUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(CodePageUtf8, ConvertsToWindows1252)
{
    EXPECT_EQ(GetParam().cp1252, Cp1252FromUtf8(GetParam().utf8));
}

const Utf8Case kUtf8Cases[] = {
    {"Ascii", "Plain text;123", "Plain text;123"},
    {"Latin1", "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xFC\xDF" "e"},
    {"EuroAndQuotes", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D", "\x80 \x93x\x94"},
    {"CyrillicBecomesQuestionMarks", "\xD0\x98\xD0\xB2", "??"},
    {"EmojiIsOneQuestionMark", "a\xF0\x9F\x98\x80" "b", "a?b"},
    {"MalformedByteIsOneQuestionMark", "a\xC3(b", "a?(b"},
    {"TruncatedSequence", "a\xE2\x82", "a??"},
    {"Empty", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, CodePageUtf8, ::testing::ValuesIn(kUtf8Cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodePage, EveryByteSurvivesTheRoundTripThroughUtf8AndUtf16)
{
    std::string all;
    // The range includes bytes such as 0x81 to which Windows-1252 assigns no character; they must
    // come back unchanged too.
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(all, Cp1252FromUtf8(Utf8FromCp1252(all)));
    EXPECT_EQ(all, Cp1252FromUtf16(Utf16FromCp1252(all)));
}

TEST(CodePage, SurrogatePairIsOneQuestionMarkAndLoneSurrogateAnother)
{
    // D83D DE00 is a valid pair and gives the first question mark; DC00 has no high half before it
    // and gives the second.
    const std::u16string text = {u'x', 0xD83D, 0xDE00, 0xDC00, u'y'};
    EXPECT_EQ("x??y", Cp1252FromUtf16(text));
}

}  // namespace
