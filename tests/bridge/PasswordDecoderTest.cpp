/*
 * Checks the decoding of passwords written as letter pairs, the test for well-formed pairs and the
 * value of single letters. Two tables feed two parameterized tests, and a plain test covers the
 * letter values. The decoder still gives a result for malformed text that the well-formedness
 * check refuses, so a caller needs the check to tell the two apart.
 */
#include "bridge/PasswordDecoder.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    const char* name;
    QString encoded;
    QString plain;
};

// GoogleTest finds this function through the namespace of its argument, so it must stay beside
// DecodeCase; without it a failure prints the parameter as raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class PasswordDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PasswordDecode, TurnsLetterPairsIntoCharacters)
{
    EXPECT_EQ(GetParam().plain, LetterPairDecode(GetParam().encoded));
}

// The first letter of a pair is the high half: E is 4 and F is 5, so EF gives 0x45, 'E'. In EFG
// the lone G is 6 and the absent letter counts 15, which gives 0x6F, 'o'.
const DecodeCase kDecodeCases[] = {
    {"Empty", QString(), QString()},
    {"TwoCharacters", QStringLiteral("EFGH"), QStringLiteral("Eg")},
    {"HighLatin1", QStringLiteral("OJ"), QString(QChar(0xE9))},
    {"LetterOutsideTheAlphabetCountsThree", QStringLiteral("zB"), QString(QChar(0x31))},
    {"OddLengthPairsWithFifteen", QStringLiteral("EFG"), QStringLiteral("Eo")},
    {"BeyondLatin1CountsFifteen", QString(QChar(0x20AC)) + QStringLiteral("A"), QString(QChar(0xF0))},
};

INSTANTIATE_TEST_SUITE_P(Cases, PasswordDecode, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct EncodedCase {
    const char* name;
    QString encoded;
    bool wellFormed;
};

void PrintTo(const EncodedCase& c, std::ostream* os) { *os << c.name; }

class PasswordEncoding : public ::testing::TestWithParam<EncodedCase> {};

// What the host's encoder makes is accepted; the rest would decode into
// another password than the user's.
TEST_P(PasswordEncoding, IsAcceptedOnlyAsPairsOfTheAlphabet)
{
    EXPECT_EQ(GetParam().wellFormed, IsLetterPairEncoded(GetParam().encoded));
}

const EncodedCase kEncodedCases[] = {
    {"EveryLetterOfTheAlphabet", QStringLiteral("ABCDEFGHIJKLMNOP"), true},
    {"Empty", QString(), true},
    {"OddLength", QStringLiteral("HDG"), false},
    {"LetterAfterTheAlphabet", QStringLiteral("HDGQ"), false},
    {"LowerCaseLetter", QStringLiteral("HDgF"), false},
    {"Digit", QStringLiteral("HD01"), false},
    {"Blank", QStringLiteral("HD F"), false},
    {"Latin1Letter", QStringLiteral("HD") + QChar(0xC4) + QStringLiteral("A"), false},
    {"BeyondLatin1", QStringLiteral("HD") + QChar(0x20AC) + QStringLiteral("A"), false},
    // A NUL byte would cut the password short.
    {"PairForANulByte", QStringLiteral("HDAAGF"), false},
    {"OnlyANulByte", QStringLiteral("AA"), false},
    {"FirstLetterBesideAnother", QStringLiteral("ABBA"), true},
};

INSTANTIATE_TEST_SUITE_P(Cases, PasswordEncoding, ::testing::ValuesIn(kEncodedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PasswordDecoder, LetterValues)
{
    EXPECT_EQ(0, LetterValue('A'));
    EXPECT_EQ(15, LetterValue('P'));
    EXPECT_EQ(3, LetterValue('a'));
    // The low four bits of -1 are 15, the number the decode cases expect for an absent letter and
    // for one beyond Latin-1.
    EXPECT_EQ(-1, LetterValue('\0'));
}

}  // namespace
