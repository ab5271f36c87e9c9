/*
 * Pins the connection string that ODBCDataAccess builds for a database type, and the masking that
 * hides passwords in such a string. A job gets its databaseType before BuildConnectionString is
 * called, and where the log matters a JobLog is attached beforehand. Exact strings are compared
 * per type, unsupported types must throw, and strings built from hostile values are parsed again
 * by the ado layer to see that the settings stay apart. The masking tests run MaskPasswords over
 * built and hand-written strings, then MaskPassword for a single key.
 */
#include "dataaccess/ODBCDataAccess.h"

#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "JobLog.h"
#include "platform/ado/Connection.h"
#include "support/TestSupport.h"
#include "utility/XException.h"

namespace {

struct BuildCase {
    const char* name;
    int type;
    const char* typeName;
    const char* dataSource;
    const char* user;      // may be null
    const char* password;  // may be null
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing case would show as the raw bytes of the struct.
void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

class ConnectionStringBuild : public ::testing::TestWithParam<BuildCase> {};

TEST_P(ConnectionStringBuild, WritesTheTypesKeys)
{
    const BuildCase& c = GetParam();
    ODBCDataAccess db(0);
    db.databaseType = c.type;
    // Differs from the data source passed in, so a string shows which of the two it took. Type 1
    // is the row that expects BASEDSN although "DS" is passed.
    db.dsn = "BASEDSN";
    // Attached before the build, since lines[0] below must be the line that announces it.
    JobLog log(db);
    EXPECT_EQ(c.expected, ToStd(db.BuildConnectionString(c.dataSource, c.user, c.password)));
    EXPECT_EQ(c.typeName, std::string(db.DatabaseTypeName()));
    // Fatal on purpose: the next checks index lines[0], which an empty log does not have.
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(8, log.lines[0].level);
    EXPECT_EQ(std::string("Build Connection String for: ") + c.typeName, log.lines[0].message);
}

// Types differ on missing credentials: FoxPro and Postgres drop the keys on null, while MySQL
// writes "User Id=;Password=;". MSSQL splits its data source at the semicolon and trims the parts,
// so "SRV; DB1 " becomes Data Source=SRV and Database=DB1; with an empty user it writes
// Trusted_Connection=yes and drops the password. In the last row the special characters make the
// values quoted, and a quote inside is doubled: u"v becomes "u""v".
const BuildCase kBuildCases[] = {
    {"DBaseOdbcUsesTheBaseDsn", 1, "dBase IV (ODBC)", "DS", "U", "P",
     "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=BASEDSN;Extended Properties=dBASE IV;"},
    {"DBaseXBaseIsTheFolder", 2, "dBase IV (XBase)", "/data/dbf/", "U", "P", "/data/dbf/"},
    {"FoxPro", 3, "FoxPro (ODBC)", "DS", "U", "P",
     "Persist Security Info=False;Data Source=DS;Collating Sequence=machine;User ID=U;Password=P;"},
    {"FoxProWithoutCredentials", 3, "FoxPro (ODBC)", "DS", nullptr, nullptr,
     "Persist Security Info=False;Data Source=DS;Collating Sequence=machine;"},
    {"FoxProDbf", 4, "FoxPro (DBF)", "DS", "U", "P",
     "Provider=VFPOLEDB.1;Data Source=DS;Collating Sequence=MACHINE"},
    {"MssqlServerAndTrimmedDatabase", 5, "MSSQL", "SRV; DB1 ", "U", "P",
     "Provider=MSDASQL;Persist Security Info=False;Data Source=SRV;Database=DB1;User ID=U;"
     "Password=P;"},
    {"MssqlTrustedWithoutUser", 5, "MSSQL", "SRV", "", "P",
     "Provider=MSDASQL;Persist Security Info=False;Data Source=SRV;Trusted_Connection=yes;"},
    {"MssqlEmptyPasswordLeftOut", 5, "MSSQL", "SRV;DB", "U", "",
     "Provider=MSDASQL;Persist Security Info=False;Data Source=SRV;Database=DB;User ID=U;"},
    {"MySql", 6, "MySQL", "DS", "U", "P", "Data Source=DS;User Id=U;Password=P;"},
    {"MySqlWithoutCredentials", 6, "MySQL", "DS", nullptr, nullptr,
     "Data Source=DS;User Id=;Password=;"},
    {"Sqlite", 7, "SQLite", "/db/k.sqlite", "U", "P", "Database=/db/k.sqlite"},
    {"Db2", 8, "DB2", "DS", "U", "P", "Provider=DB2OLEDB;Data Source=DS;User ID=U;Password=P;"},
    {"Access", 9, "Access", "DS", "U", "P",
     "Persist Security Info=False;Data Source=DS;User ID=U;Password=P"},
    {"Postgres", 10, "Postgres", "DS", "U", "P", "DSN=DS;UID=U;PWD=P"},
    {"PostgresWithoutCredentials", 10, "Postgres", "DS", nullptr, nullptr, "DSN=DS"},
    {"OracleOdbc", 11, "Oracle (ODBC)", "DS", "U", "P",
     "Data Source=DS;User ID=U;Password=P;Persist Security Info=True;"},
    {"OracleOdbcEmptyCredentialsKeepTheKeys", 11, "Oracle (ODBC)", "DS", "", "",
     "Data Source=DS;User ID=;Password=;Persist Security Info=True;"},
    {"OracleOle", 12, "Oracle (OLE)", "DS", "U", "P",
     "Provider=OraOLEDB.Oracle;Data Source=DS;User ID=U;Password=P;Persist Security Info=True;"},
    {"OracleMsdaora", 13, "Oracle Microsoft OLE (MSDAORA)", "DS", "U", "P",
     "Provider=MSDAORA;Data Source=DS;User ID=U;Password=P;Persist Security Info=True;"},
    {"SybaseOle", 14, "Sybase (OLE)", "DS", "U", "P",
     "Provider=Sybase ASE OLE DB Provider;Data source=DS;User Id=U;Password=P;"},
    {"SybaseOdbc", 15, "Sybase ODBC", "DS", "U", "P", "DSN=DS;UID=U;PWD=P;"},
    {"Progress", 16, "Progress", "DS", "U", "P", "DSN=DS;UID=U;PWD=P"},
    {"Informix", 18, "Informix", "DS", "U", "P", "DSN=DS;UID=U;PWD=P;ISOLATIONLEVEL=1;"},
    {"InformixEmptyUserLeftOut", 18, "Informix", "DS", "", "P", "DSN=DS;PWD=P;ISOLATIONLEVEL=1;"},
    {"TopSpeed", 19, "Top Speed", "DS", "U", "P", "DSN=DS;UID=U;PWD=P"},
    {"LotusNotes", 20, "Lotus Notes", "DS", "U", "P", "DSN=DS;Uid=U;Pwd=P;"},
    {"CaDatacom", 21, "CA-Datacom", "DS", nullptr, nullptr, "DSN=DS;Uid=;Pwd=;"},
    {"HostileValuesQuoted", 11, "Oracle (ODBC)", "d;x=1", "u\"v", " p{}",
     "Data Source=\"d;x=1\";User ID=\"u\"\"v\";Password=\" p{}\";Persist Security Info=True;"},
};

// The row's name becomes part of the test name, so names must be unique within the table and hold
// just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectionStringBuild, ::testing::ValuesIn(kBuildCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    int type;
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class ConnectionStringRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ConnectionStringRefused, LogsAndThrows)
{
    const RefusedCase& c = GetParam();
    ODBCDataAccess db(0);
    db.databaseType = c.type;
    JobLog log(db);
    try {
        db.BuildConnectionString("DS", "U", "P");
        // FAIL returns from the test body at once, so the log check after the catch is not reached
        // when nothing was thrown.
        FAIL() << "no exception";
    } catch (const XException& e) {
        EXPECT_STREQ(c.message, e.what());
    }
    EXPECT_TRUE(log.Has(8, c.message));
}

// Type 0 has a message of its own. 17 is the gap between the supported 16 and 18, 22 lies one past
// the highest supported type, and -1 checks that a negative number ends in the same refusal.
const RefusedCase kRefusedCases[] = {
    {"NoType", 0, "Can't build connection string for unknown database type."},
    {"Mimer", 17, "Database type not yet defined for BuildConnectionString, please define."},
    {"BeyondTheTable", 22, "Database type not yet defined for BuildConnectionString, please define."},
    {"Negative", -1, "Database type not yet defined for BuildConnectionString, please define."},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConnectionStringRefused, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// No value given at run time may add or change a key: built with hostile
// values, the string reads back (as the ado layer reads it) into the same
// settings as the one built with placeholders, each placeholder replaced by
// its value.
struct InjectionCase {
    const char* name;
    int type;
    bool dataSourceIsOneValue;  // false for MSSQL's "server;database"
};

void PrintTo(const InjectionCase& c, std::ostream* os) { *os << c.name; }

class ConnectionStringValues : public ::testing::TestWithParam<InjectionCase> {};

// "DSN[..] UID[..] PWD[..] Key[..]", absent ones left out.
std::string Settings(const XString& text)
{
    const ado::ConnectionSettings settings = ado::ParseConnectionString(ToStd(text));
    std::string out;
    // An absent setting adds nothing while an empty one adds "KEY[] ", so a setting that goes
    // missing and one that turns empty both change the text.
    const auto add = [&](const std::string& key, const std::optional<std::string>& value) {
        if (value) {
            out += key + "[" + *value + "] ";
        }
    };
    add("DSN", settings.dsn);
    add("UID", settings.user);
    add("PWD", settings.password);
    for (const auto& [key, value] : settings.keys) {
        add(key, value);
    }
    return out;
}

TEST_P(ConnectionStringValues, CannotAddOrChangeAKey)
{
    const InjectionCase& c = GetParam();
    // MSSQL itself splits the data source at a semicolon, so a hostile value there would rightly
    // become two settings. That row passes the placeholder unchanged, and its test rests on user
    // and password.
    const std::string dataSource = c.dataSourceIsOneValue ? "d;UID=evil" : "@ds@";
    // Tries to close a double-quoted value, add a PWD key and open a single quote for the rest.
    // The password below adds braces and a trailing blank that must survive the round trip.
    const std::string user = "u\";PWD=evil;x='";
    const std::string password = "p'{;}Uid=evil\" ";
    ODBCDataAccess db(0);
    db.databaseType = c.type;

    // The placeholders are replaced after parsing, in the flat listing and not in the connection
    // string. UID[@user@] thus turns into UID[u";PWD=evil;x='], which is what the hostile string
    // must read back as. None of the values holds another one's placeholder, so the order of the
    // replacements does not matter.
    std::string expected = Settings(db.BuildConnectionString("@ds@", "@user@", "@pw@"));
    ReplaceAll(expected, "@ds@", dataSource);
    ReplaceAll(expected, "@user@", user);
    ReplaceAll(expected, "@pw@", password);

    const XString built = db.BuildConnectionString(dataSource.c_str(), user.c_str(), password.c_str());
    EXPECT_EQ(expected, Settings(built)) << ToStd(built);
}

const InjectionCase kInjectionCases[] = {
    {"FoxPro", 3, true},   {"Mssql", 5, false},   {"MySql", 6, true},      {"Sqlite", 7, true},
    {"Access", 9, true},   {"Postgres", 10, true}, {"OracleOdbc", 11, true}, {"SybaseOdbc", 15, true},
    {"Progress", 16, true}, {"Informix", 18, true}, {"TopSpeed", 19, true}, {"LotusNotes", 20, true},
    {"CaDatacom", 21, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConnectionStringValues, ::testing::ValuesIn(kInjectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every type that writes a password: once masked, no character of it is
// left, quoted or not, and neither its length nor whether it needed quotes;
// the other keys stay as they were.
class ConnectionStringMasked : public ::testing::TestWithParam<int> {};

TEST_P(ConnectionStringMasked, HidesTheWholePasswordAndItsLength)
{
    ODBCDataAccess db(0);
    db.databaseType = GetParam();
    const auto masked = [&db](const std::string& secret) {
        XString text = db.BuildConnectionString("ds", "usr", secret.c_str());
        MaskPasswords(text);
        return ToStd(text);
    };
    // The yardstick is the string built with the mask itself as the password. It works as long as
    // BuildConnectionString writes the mask without quotes: masking removes the quotes of a value,
    // so a quoted mask could not match.
    const std::string plain = ToStd(db.BuildConnectionString("ds", "usr", kPasswordMask));
    // One secret holds a PWD= of its own. Declaring the loop variable as std::string converts the
    // literals, which the additions below need.
    for (const std::string secret : {"#%~^", "#;%\"{~}'^ ", "#\"\"%;PWD=~;^", "#'%", "#{%", "#}%", "#\"%"}) {
        EXPECT_EQ(plain, masked(secret)) << secret;
        // Three copies give a longer password with its special characters in the middle; the
        // result has to be the same text as for one copy, or the length would show.
        EXPECT_EQ(plain, masked(secret + secret + secret)) << secret;
    }
}

// The supported types left out, 1, 2, 4 and 7, write no password according to kBuildCases.
INSTANTIATE_TEST_SUITE_P(Types, ConnectionStringMasked,
                         ::testing::Values(3, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21),
                         [](const auto& info) { return "Type" + std::to_string(info.param); });

struct MaskCase {
    const char* name;
    const char* text;
    const char* masked;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class MaskPasswordsCase : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskPasswordsCase, MasksTheOneValue)
{
    XString text(GetParam().text);
    MaskPasswords(text);
    EXPECT_EQ(GetParam().masked, ToStd(text));
}

// A key counts where a pair can start, also inside quoted or braced values, so in UID=xPWD= the
// letters are plain text. Letter case and blanks around the key do not matter: " pWd =de" becomes
// " pWd =********". Two levels down, A='B="C=1;PWD=xy";D=2';E=3 loses just xy, and the enclosing
// quotes and later pairs stay. An unclosed quote runs to the end of the string, so everything
// after PWD= is hidden.
const MaskCase kMaskCases[] = {
    {"OracleString", "Data Source=DS;User ID=U;Password=secret;Persist Security Info=True;",
     "Data Source=DS;User ID=U;Password=********;Persist Security Info=True;"},
    {"ValueAtTheEnd", "DSN=DS;UID=U;PWD=secret", "DSN=DS;UID=U;PWD=********"},
    {"EveryPasswordKey", "DSN=x;PWD=one;Password=two", "DSN=x;PWD=********;Password=********"},
    {"ShortAndLongValuesAlike", "DSN=x;PWD=a;Password=abcdefghijklmnopqrstuvwxyz",
     "DSN=x;PWD=********;Password=********"},
    {"UpperCaseKey", "DSN=x;PASSWORD=abc;", "DSN=x;PASSWORD=********;"},
    {"MixedCaseKey", "DSN=x;Uid=u;Pwd=abc;", "DSN=x;Uid=u;Pwd=********;"},
    {"AnyLetterCaseAndBlanksAsAdoReadsKeys", "DSN=d;password=abc; pWd =de", "DSN=d;password=********; pWd =********"},
    // The quotes go with the value: the mask has one shape.
    {"QuotedValueWithItsQuotes", "Password=\"a;b\"\"c\";X=1", "Password=********;X=1"},
    {"SingleQuotedValue", "PWD='a\"b';X=1", "PWD=********;X=1"},
    {"BracedValue", "PWD={a;b}};c};X=1", "PWD=********;X=1"},
    {"TextAfterTheClosingQuote", "PWD=\"a;b\"c ;X=1", "PWD=********;X=1"},
    {"UnclosedQuote", "DSN=d;PWD=\"a;b", "DSN=d;PWD=********"},
    {"WholeStringInQuotes", "\"DSN=x;PWD=abc\"", "\"DSN=x;PWD=********"},
    {"KeyLettersInsideAnotherValue", "DSN=d;UID=xPWD=;PWD=secret", "DSN=d;UID=xPWD=;PWD=********"},
    {"PasswordBehindAPasswordInAQuotedUser", "DSN=K;UID=\"x;PWD=evil\";PWD=tiger",
     "DSN=K;UID=\"x;PWD=********\";PWD=********"},
    {"InsideQuotedExtendedProperties", "Provider=MSDASQL;Extended Properties=\"DSN=x;UID=u;PWD=secret\"",
     "Provider=MSDASQL;Extended Properties=\"DSN=x;UID=u;PWD=********\""},
    {"InsideBracedValue", "DSN=d;Opts={a=1;Password=abc};X=1", "DSN=d;Opts={a=1;Password=********};X=1"},
    {"TwoLevelsDeep", "A='B=\"C=1;PWD=xy\";D=2';E=3", "A='B=\"C=1;PWD=********\";D=2';E=3"},
    // A nested value in doubled quotes is masked to the end of what holds it.
    {"NestedQuotedPasswordMaskedToItsEnclosingEnd", "X=\"DSN=d;PWD=\"\"a;b\"\"\";Y=1",
     "X=\"DSN=d;PWD=********\";Y=1"},
    // What that mask covers holds more pairs, a password among them.
    {"PairsInsideAMaskedNestedValue", "X=\"DSN=d;PWD=\"\"a;b\"\";PWD=c;U=u\";Y=1",
     "X=\"DSN=d;PWD=********\";Y=1"},
    // Even an empty password shows as the mask: no length is told.
    {"EmptyValue", "DSN=d;PWD=;X=1", "DSN=d;PWD=********;X=1"},
    {"NoPassword", "DSN=d;UID=u", "DSN=d;UID=u"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MaskPasswordsCase, ::testing::ValuesIn(kMaskCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MaskPassword, AnswersWhetherTheKeyWasFound)
{
    XString text("DSN=d;PWD=abc");
    // The key is passed with its equals sign. Not finding it leaves the text as it was, so a
    // caller can try another spelling on the same string.
    EXPECT_FALSE(MaskPassword("Password=", text));
    EXPECT_EQ("DSN=d;PWD=abc", ToStd(text));
    EXPECT_TRUE(MaskPassword("PWD=", text));
    EXPECT_EQ("DSN=d;PWD=********", ToStd(text));
}

struct MaskKeyCase {
    const char* name;
    const char* key;
    const char* text;
    bool found;
    const char* masked;
};

void PrintTo(const MaskKeyCase& c, std::ostream* os) { *os << c.name; }

class MaskPasswordKey : public ::testing::TestWithParam<MaskKeyCase> {};

TEST_P(MaskPasswordKey, MasksThatKeyAtAnyDepth)
{
    const MaskKeyCase& c = GetParam();
    XString text(c.text);
    EXPECT_EQ(c.found, MaskPassword(c.key, text));
    EXPECT_EQ(c.masked, ToStd(text));
}

// Unlike MaskPasswords, MaskPassword takes letter case literally: key "PWD=" does not match
// "pwd=abc" and the answer is false. One call masks all matches, so Pwd=a;X="Pwd=bc" has both its
// outer and its nested value replaced.
const MaskKeyCase kMaskKeyCases[] = {
    {"InsideQuotedValue", "PWD=", "Extended Properties=\"DSN=x;PWD=ab\";Mode=1", true,
     "Extended Properties=\"DSN=x;PWD=********\";Mode=1"},
    {"KeyCaseMatters", "PWD=", "DSN=d;pwd=abc", false, "DSN=d;pwd=abc"},
    {"EveryOccurrence", "Pwd=", "Pwd=a;X=\"Pwd=bc\"", true, "Pwd=********;X=\"Pwd=********\""},
    {"KeyLettersInsideAnotherValue", "PWD=", "UID=xPWD=ab", false, "UID=xPWD=ab"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MaskPasswordKey, ::testing::ValuesIn(kMaskKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
