/*
 * Checks how phone numbers are laid out for output, and when a warning is given. The table drives
 * FormatPhoneNumber, which picks a layout by the number of digits and splits off an extension
 * first. The last tests cover the helpers that put a number together from its parts and leave out
 * separators next to empty ones.
 */
#include "writer/PhoneNumber.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

struct PhoneCase {
    const char* name;
    const char* text;
    const char* formatted;
    bool warns;
};

void PrintTo(const PhoneCase& c, std::ostream* os) { *os << c.name; }

class PhoneNumberFormat : public ::testing::TestWithParam<PhoneCase> {};

TEST_P(PhoneNumberFormat, GroupsDigitsByTheirCount)
{
    const PhoneCase& c = GetParam();
    // The old text must be replaced even when nothing is wrong, so a row without a warning expects
    // an empty string.
    XString warning("stale");

    EXPECT_EQ(c.formatted, ToStd(FormatPhoneNumber(c.text, warning)));
    if (c.warns) {
        EXPECT_EQ(std::string("Phone number: ") + c.text
                      + ", cannot parse into right format.  This means that the phone number in your database is "
                        "not in phone number format.",
                  ToStd(warning));
    } else {
        EXPECT_EQ("", ToStd(warning));
    }
}

// From ten digits up, the last ten are area, exchange and number, and what precedes them is the
// country code: 445551234567 gives +44 555 123-4567. Eight and nine digits pass unchanged without
// a warning, but five or fifteen digits, or letters that mark no extension, come back as given
// with one.
const PhoneCase kPhoneCases[] = {
    {"Empty", "", "", false},
    {"SevenDigits", "5551234", "555-1234", false},
    {"EightDigitsUnchanged", "12345678", "12345678", false},
    {"NineDigitsUnchanged", "123456789", "123456789", false},
    {"TenDigitsWithPunctuation", "(555) 123-4567", "555 123-4567", false},
    {"ElevenDigits", "15551234567", "+1-555-123-4567", false},
    {"TwelveDigits", "445551234567", "+44 555 123-4567", false},
    {"ThirteenDigits", "4415551234567", "+441 555 123-4567", false},
    {"FourteenDigits", "44155551234567", "+4415 555 123-4567", false},
    {"ExtensionMarkerExt", "5551234 ext 12", "555-1234 x12", false},
    {"ExtensionMarkerUpperExt", "5551234Ext12", "555-1234 x12", false},
    {"ExtensionMarkerX", "555-1234 x 9", "555-1234 x9", false},
    {"FiveDigitsWarn", "12345", "12345", true},
    {"FifteenDigitsWarn", "123456789012345", "123456789012345", true},
    {"LettersComeBackAsGiven", "Fax 5551234", "Fax 5551234", true},
    {"UnparsableKeepsItsOwnExtension", "12345 ext 12", "12345 ext 12", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, PhoneNumberFormat, ::testing::ValuesIn(kPhoneCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhoneNumber, ComposeLeavesOutEmptyParts)
{
    EXPECT_EQ("+44 20 7946-0018", ToStd(ComposePhoneNumber("20", "7946", "0018", "", "44")));
    // With the exchange empty, the area code is joined to the number by the dash that otherwise
    // follows the exchange.
    EXPECT_EQ("555-1234 x12", ToStd(ComposePhoneNumber("555", "", "1234", "12", "")));
    EXPECT_EQ("1234", ToStd(ComposePhoneNumber("", "", "1234", "", "")));
}

TEST(PhoneNumber, JoinUsesTheSeparatorOnlyBetweenTwoTexts)
{
    EXPECT_EQ("a-b", ToStd(JoinWithSeparator("a", "-", "b")));
    EXPECT_EQ("b", ToStd(JoinWithSeparator("", "-", "b")));
    EXPECT_EQ("a", ToStd(JoinWithSeparator("a", "-", "")));
    EXPECT_EQ("", ToStd(JoinWithSeparator("", "-", "")));
}

}  // namespace
