#include "platform/ado/Connection.h"

#include <gtest/gtest.h>

namespace {

using ado::ComError;
using ado::TranslateConnectionString;

struct TranslateCase {
    const char* name;
    const char* ado;
    const char* odbc;
};

void PrintTo(const TranslateCase& c, std::ostream* os) { *os << c.name; }

class AdoConnectionString : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(AdoConnectionString, BecomesOdbcString)
{
    EXPECT_EQ(GetParam().odbc, TranslateConnectionString(GetParam().ado));
}

const TranslateCase kTranslateCases[] = {
    {"OracleOdbcString", "Data Source=SIS;User ID=scott;Password=tiger;Persist Security Info=True;",
     "DSN=SIS;UID=scott;PWD=tiger;"},
    {"EmptyUserAndPasswordKept", "Data Source=SIS;User ID=;Password=;Persist Security Info=True;",
     "DSN=SIS;UID=;PWD=;"},
    {"OdbcKeysPassUnchanged", "DSN=SIS;UID=u;PWD=p;ISOLATIONLEVEL=1;", "DSN=SIS;UID=u;PWD=p;ISOLATIONLEVEL=1;"},
    {"MsdasqlProviderDropped",
     "Provider=MSDASQL;Persist Security Info=False;Data Source=srv;Database=db;User ID=u;Password=p;",
     "DSN=srv;Database=db;UID=u;PWD=p;"},
    {"KeysIgnoreCaseAndBlanks", " user id = u ; PASSWORD=p;uid=v;Pwd=q", "UID=u;PWD=p;UID=v;PWD=q;"},
    {"AdoOnlyKeysDropped", "Data Source=x;Extended Properties=dBASE IV;Collating Sequence=machine",
     "DSN=x;"},
    {"DoubleQuotedSemicolonStaysInsideValue", "Data Source=SIS;Password=\"a;DSN=evil\";User ID=u",
     "DSN=SIS;PWD={a;DSN=evil};UID=u;"},
    {"SingleQuotesWithDoubledQuote", "Password='it''s'", "PWD=it's;"},
    {"ClosingBraceDoubledInsideBraces", "Password='x}y;UID=root'", "PWD={x}}y;UID=root};"},
    {"OpeningBraceQuoted", "Password=\"{abc\"", "PWD={{abc};"},
    {"OdbcBracedValueReadWhole", "Driver={SQLite3 ODBC Driver};Password={p;q}}r}", "Driver=SQLite3 ODBC Driver;PWD={p;q}}r};"},
    {"PieceWithoutKeySkipped", "junk;Data Source=x;=y;", "DSN=x;"},
    {"Empty", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, AdoConnectionString, ::testing::ValuesIn(kTranslateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdoConnectionStringProvider, OleDbProviderFailsAsWhenNotInstalled)
{
    for (const char* text : {"Provider=OraOLEDB.Oracle;Data Source=x;User ID=u;Password=p;",
                             "Provider=MSDAORA;Data Source=x", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x"}) {
        try {
            TranslateConnectionString(text);
            ADD_FAILURE() << text;
        } catch (const ComError& error) {
            EXPECT_EQ(static_cast<std::int32_t>(0x800A0E7A), error.Error()) << text;
            EXPECT_EQ("Provider cannot be found. It may not be properly installed.", error.Description());
            EXPECT_EQ(0, error.Errors().Count());
        }
    }
}

TEST(AdoConnectionStringProvider, OpenWithOleDbProviderLeavesConnectionClosed)
{
    ado::Connection connection;
    EXPECT_THROW(connection.Open("Provider=OraOLEDB.Oracle;Data Source=x;"), ComError);
    EXPECT_EQ(ado::adStateClosed, connection.State());
}

}  // namespace
