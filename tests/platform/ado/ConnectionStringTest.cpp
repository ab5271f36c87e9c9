/*
 * Checks how an ADO connection string is taken apart into settings, and how settings without a
 * data source name are put together again as text for an ODBC driver. Both tables run without a
 * database: a row holds the input and the expected text, or null where the text must be refused.
 * Refusals and unknown providers must surface as ComError before a driver is involved, and a
 * Connection whose Open fails that way must stay closed.
 */
#include "platform/ado/Connection.h"

#include <gtest/gtest.h>

namespace {

using ado::ComError;
using ado::ParseConnectionString;

// The settings in one line: "DSN[x] UID[u] PWD[p] Key[v]", absent ones left
// out, so a row shows at once what reaches SQLConnect and what does not.
std::string Describe(const ado::ConnectionSettings& settings)
{
    std::string text;
    // The blank goes before each pair but the first, so the expected texts in the table need no
    // trailing blank.
    const auto add = [&](const std::string& key, const std::string& value) {
        text += (text.empty() ? "" : " ") + key + "[" + value + "]";
    };
    // Presence is tested, not length: "User ID=" shows as UID[], while a string without a user
    // shows nothing.
    if (settings.dsn) {
        add("DSN", *settings.dsn);
    }
    if (settings.user) {
        add("UID", *settings.user);
    }
    if (settings.password) {
        add("PWD", *settings.password);
    }
    // The remaining keys come last, wherever they stood in the input: the braced case names Driver
    // first, yet its row expects PWD before Driver.
    for (const auto& [key, value] : settings.keys) {
        add(key, value);
    }
    return text;
}

struct ParseCase {
    const char* name;
    const char* ado;
    const char* settings;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the struct's raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class AdoConnectionString : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AdoConnectionString, TakesApartAsAdoReadsIt)
{
    EXPECT_EQ(GetParam().settings, Describe(ParseConnectionString(GetParam().ado)));
}

// Different spellings of one setting compete, and the first counts: in " user id = u ;
// PASSWORD=p;uid=v;Pwd=q" the later uid and Pwd are dropped, leaving UID[u] PWD[p]. Other keys
// keep the spelling they came with. Inside braces a doubled closing brace stands for one, so
// {p;q}}r} gives p;q}r.
const ParseCase kParseCases[] = {
    {"OracleOdbcString", "Data Source=SIS;User ID=scott;Password=tiger;Persist Security Info=True;",
     "DSN[SIS] UID[scott] PWD[tiger]"},
    {"EmptyUserAndPasswordKept", "Data Source=SIS;User ID=;Password=;Persist Security Info=True;",
     "DSN[SIS] UID[] PWD[]"},
    {"OdbcKeysKept", "DSN=SIS;UID=u;PWD=p;ISOLATIONLEVEL=1;", "DSN[SIS] UID[u] PWD[p] ISOLATIONLEVEL[1]"},
    {"MsdasqlProviderDropped",
     "Provider=MSDASQL;Persist Security Info=False;Data Source=srv;Database=db;User ID=u;Password=p;",
     "DSN[srv] UID[u] PWD[p] Database[db]"},
    {"KeysIgnoreCaseAndBlanksFirstCounts", " user id = u ; PASSWORD=p;uid=v;Pwd=q;database=a;DATABASE=b",
     "UID[u] PWD[p] database[a]"},
    {"AdoOnlyKeysDropped", "Data Source=x;Extended Properties=dBASE IV;Collating Sequence=machine", "DSN[x]"},
    {"DoubleQuotedSemicolonStaysInsideValue", "Data Source=SIS;Password=\"a;DSN=evil\";User ID=u",
     "DSN[SIS] UID[u] PWD[a;DSN=evil]"},
    {"SingleQuotesWithDoubledQuote", "Password='it''s'", "PWD[it's]"},
    {"BracesInsideQuotes", "Password='x}y;UID=root'", "PWD[x}y;UID=root]"},
    {"OdbcBracedValueReadWhole", "Driver={SQLite3 ODBC Driver};Password={p;q}}r}",
     "PWD[p;q}r] Driver[SQLite3 ODBC Driver]"},
    {"PieceWithoutKeySkipped", "junk;Data Source=x;=y;", "DSN[x]"},
    {"Empty", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, AdoConnectionString, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a data source name the keys go to the driver as text: a value the
// driver could split into more keys is refused before any driver is asked.
struct DriverStringCase {
    const char* name;
    const char* ado;
    const char* odbc;  // null: refused
};

void PrintTo(const DriverStringCase& c, std::ostream* os) { *os << c.name; }

class AdoDriverConnectString : public ::testing::TestWithParam<DriverStringCase> {};

TEST_P(AdoDriverConnectString, PassesOnlyPlainValues)
{
    const DriverStringCase& c = GetParam();
    const ado::ConnectionSettings settings = ParseConnectionString(c.ado);
    // An accepted string ends here; what follows checks a refusal.
    if (c.odbc != nullptr) {
        EXPECT_EQ(c.odbc, ado::DriverConnectString(settings));
        return;
    }
    try {
        ado::DriverConnectString(settings);
        // ADD_FAILURE records the failure without leaving the test, so Open is still checked
        // below.
        ADD_FAILURE() << "passed on";
    } catch (const ComError& error) {
        EXPECT_EQ(ado::kHrConnectFailed, error.Error());
        ASSERT_EQ(1, error.Errors().Count());
        EXPECT_EQ("HY024", error.Errors().Item(0).SqlState);
    }
    // Open refuses the same way and stays closed.
    ado::Connection connection;
    EXPECT_THROW(connection.Open(c.ado), ComError);
    EXPECT_EQ(ado::adStateClosed, connection.State());
    // The refusal is also left in the connection's own Errors, where a caller that dropped the
    // exception can still find it.
    EXPECT_EQ(1, connection.Errors().Count());
}

// Parsing removes the quotes or braces, so "/a;LoadExt=/x.so" arrives as a bare value; written out
// after Database= it would read as two keys. Blanks inside a value pass, as in "/tmp/a b.db", but
// a leading one is refused. Accepted text ends each pair with a semicolon, the last included.
const DriverStringCase kDriverStringCases[] = {
    {"PlainKeysInOrder", "Driver=SQLite3;Database=/tmp/a b.db;StepAPI=1",
     "Driver=SQLite3;Database=/tmp/a b.db;StepAPI=1;"},
    {"SemicolonInQuotes", "Driver=SQLite3;Database=\"/a;LoadExt=/x.so\"", nullptr},
    {"SemicolonInBraces", "Driver=SQLite3;Database={/a;LoadExt=/x.so}", nullptr},
    {"ClosingBrace", "Driver=SQLite3;Database='a}'", nullptr},
    {"OuterBlanks", "Driver=SQLite3;Database=\" a\"", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, AdoDriverConnectString, ::testing::ValuesIn(kDriverStringCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdoConnectionStringProvider, OleDbProviderFailsAsWhenNotInstalled)
{
    for (const char* text : {"Provider=OraOLEDB.Oracle;Data Source=x;User ID=u;Password=p;",
                             "Provider=MSDAORA;Data Source=x", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x"}) {
        try {
            ParseConnectionString(text);
            ADD_FAILURE() << text;
        } catch (const ComError& error) {
            // The literal is too large for a signed 32-bit integer, so it is cast to the negative
            // number that Error() returns.
            EXPECT_EQ(static_cast<std::int32_t>(0x800A0E7A), error.Error()) << text;
            EXPECT_EQ("Provider cannot be found. It may not be properly installed.", error.Description());
            // No ODBC driver was asked, so there are no diagnostic records to hold.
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
