#include "bridge/PasswordDecoder.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    const char* name;
    QString encoded;
    QString plain;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class PasswordDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PasswordDecode, TurnsLetterPairsIntoCharacters)
{
    EXPECT_EQ(GetParam().plain, LetterPairDecode(GetParam().encoded));
}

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

TEST(PasswordDecoder, LetterValues)
{
    EXPECT_EQ(0, LetterValue('A'));
    EXPECT_EQ(15, LetterValue('P'));
    EXPECT_EQ(3, LetterValue('a'));
    EXPECT_EQ(-1, LetterValue('\0'));
}

}  // namespace
