// Connection and school validation against real data sources: the attempts
// with their database types and prefix settings, and what they settle.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/EngineOnSample.h"
#include "dataaccess/JobLog.h"
#include "support/TestSupport.h"

namespace {

constexpr TestDriver kDrivers[] = {TestDriver::kSqlite, TestDriver::kPostgres};

// Picks the "Trying ..." lines out of the log in the order they were written, which lets a test
// compare the whole sequence of attempts. It also checks that each came from ValidateDBConnection;
// a mismatch fails the test without stopping the collection.
std::vector<std::string> Attempts(const JobLog& log)
{
    std::vector<std::string> attempts;
    for (const JobLog::Line& line : log.lines) {
        if (line.message.rfind("Trying ", 0) == 0) {
            EXPECT_EQ("ExpEngine::ValidateDBConnection", line.method);
            attempts.push_back(line.message);
        }
    }
    return attempts;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own engine and
// database and sees no prefix, type or failure reason from another.
class Validation : public ::testing::TestWithParam<TestDriver> {
protected:
    void SetUp() override { sample = MakeEngine({GetParam(), SampleLayout::kNew}); }

    std::unique_ptr<EngineOnSample> sample;
};

// When nothing answers, all four database types are tried with the prefix and then all four
// without it. Each attempt must log its own failure, and the validation as a whole must report
// one.
TEST_P(Validation, TriesEightTimesOnADataSourceThatIsNotThere)
{
    if (!sample) {
        return;
    }
    ExpEngine& engine = sample->engine;
    JobLog log(engine);
    const XString dsn = UnreachableDsn(GetParam()).c_str();
    EXPECT_FALSE(engine.ValidateSchoolNumber(dsn, sample->User(), sample->Password(), "042", ""));
    // The prefix given is empty, so the table name is the same in both halves and only "with" or
    // "without" tells them apart. Two of the four types log the same text, which is why a line
    // appears twice in each half.
    const std::vector<std::string> expected = {
        "Trying Oracle (ODBC), Table: SCH_BASE with prefix.",
        "Trying Oracle (OLE), Table: SCH_BASE with prefix.",
        "Trying Oracle Microsoft OLE (MSDAORA), Table: SCH_BASE with prefix.",
        "Trying Oracle Microsoft OLE (MSDAORA), Table: SCH_BASE with prefix.",
        "Trying Oracle (ODBC), Table: SCH_BASE without prefix.",
        "Trying Oracle (OLE), Table: SCH_BASE without prefix.",
        "Trying Oracle Microsoft OLE (MSDAORA), Table: SCH_BASE without prefix.",
        "Trying Oracle Microsoft OLE (MSDAORA), Table: SCH_BASE without prefix.",
    };
    EXPECT_EQ(expected, Attempts(log));
    int failures = 0;
    // Counts one connection failure for each of the eight attempts and checks that each is logged
    // at level 3.
    for (const JobLog::Line& line : log.lines) {
        if (line.message.rfind("Validate Connection Failed: Failed to connect to data source", 0) == 0) {
            EXPECT_EQ(3, line.level);
            ++failures;
        }
    }
    EXPECT_EQ(8, failures);
    EXPECT_TRUE(log.Has(7, "Validating Connection with db prefix..."));
    EXPECT_TRUE(log.Has(7, "Validating Connection without db prefix..."));
    EXPECT_TRUE(log.Has(4, "Validate School Number Failed..."));
    // The type left on the engine after the last failed attempt; a success on the first attempt
    // leaves 11 instead.
    EXPECT_EQ(13, engine.databaseType);
    // The password must not show up in the log. An empty password would be found in any line, so a
    // control character that no message is expected to hold is searched for instead.
    EXPECT_FALSE(log.Mentions(sample->db.Password().empty() ? "\x01" : sample->db.Password()));
}

// An empty prefix still counts as the attempt with prefix: usePrefix ends up true while dbPrefix
// is empty. No school is given, so the logged query has no WHERE clause.
TEST_P(Validation, SucceedsOnTheFirstAttemptWithTheEmptyPrefix)
{
    if (!sample) {
        return;
    }
    ExpEngine& engine = sample->engine;
    JobLog log(engine);
    EXPECT_TRUE(engine.ValidateConnection(sample->Dsn(), sample->User(), sample->Password(), "", ""));
    EXPECT_EQ(std::vector<std::string>{"Trying Oracle (ODBC), Table: SCH_BASE with prefix."}, Attempts(log));
    EXPECT_TRUE(log.Has(5, "Validate Connection Successful, using Oracle (ODBC) with prefix."));
    EXPECT_TRUE(log.Has(9, "SELECT SCHOOL FROM SCH_BASE ;"));
    EXPECT_EQ(11, engine.databaseType);
    EXPECT_TRUE(engine.usePrefix);
    EXPECT_EQ("", ToStd(engine.dbPrefix));
}

// Without the doubled quote, the one in O'B would end the SQL literal early. The logged statement
// shows the text as it was sent.
TEST_P(Validation, SendsASchoolNumberWithItsQuoteDoubled)
{
    if (!sample) {
        return;
    }
    ExpEngine& engine = sample->engine;
    JobLog log(engine);
    EXPECT_TRUE(engine.ValidateSchoolNumber(sample->Dsn(), sample->User(), sample->Password(), "O'B", ""));
    EXPECT_TRUE(log.Has(9, "SELECT SCHOOL FROM SCH_BASE WHERE SCHOOL = 'O''B' ;"));
}

// The sample has no XX_SCH_BASE, so the four attempts with the prefix fail and the fifth, the
// first without it, succeeds. The engine must then drop the prefix, or later queries would go on
// asking for XX_ tables.
TEST_P(Validation, FallsBackToNoPrefixWhenThePrefixedTableIsMissing)
{
    if (!sample) {
        return;
    }
    ExpEngine& engine = sample->engine;
    JobLog log(engine);
    EXPECT_TRUE(engine.ValidateConnection(sample->Dsn(), sample->User(), sample->Password(), "", "XX_"));
    const std::vector<std::string> attempts = Attempts(log);
    // Stops the test here if the count is wrong, because attempts[4] below would otherwise read
    // past the end.
    ASSERT_EQ(5u, attempts.size());
    EXPECT_EQ("Trying Oracle (ODBC), Table: XX_SCH_BASE with prefix.", attempts[0]);
    EXPECT_EQ("Trying Oracle (ODBC), Table: SCH_BASE without prefix.", attempts[4]);
    EXPECT_TRUE(log.Has(7, "ValidateDBConnection Failed: Connection possibly successful but SCH_BASE Table "
                           "Doesn't Exist"));
    EXPECT_TRUE(log.Has(5, "Validate Connection Successful, using Oracle (ODBC) without prefix."));
    EXPECT_FALSE(engine.usePrefix);
    EXPECT_EQ("", ToStd(engine.dbPrefix));
}

// The prefix becomes part of the SQL text as a name and cannot be quoted like a value, so a
// malformed one must be refused before any connection is tried. The same sentence has to reach the
// log and ValidationFailure.
TEST_P(Validation, RefusesAPrefixThatIsNotOneName)
{
    if (!sample) {
        return;
    }
    ExpEngine& engine = sample->engine;
    for (const char* prefix : {"KV;DROP TABLE SCH_BASE;--", "KV .", "1KV_", "KV..", "KV.X", "K'V"}) {
        // A new log for each prefix, so a refusal logged for an earlier one cannot satisfy the
        // checks for this one.
        JobLog log(engine);
        EXPECT_FALSE(engine.ValidateConnection(sample->Dsn(), sample->User(), sample->Password(), "", prefix))
            << prefix;
        EXPECT_TRUE(Attempts(log).empty()) << prefix;
        const std::string refusal = "The database prefix \"" + std::string(prefix) + "\" was refused: it must start "
                                    "with a letter or '_', hold only letters, digits, '_', '$' and '#', and may end "
                                    "in one '.'.";
        EXPECT_TRUE(log.Has(3, refusal.c_str())) << prefix;
        EXPECT_EQ(refusal, ToStd(engine.ValidationFailure()));
    }
}

// The first failure says why for the whole validation; a success says
// nothing is wrong, even after a failed attempt.
TEST_P(Validation, KeepsTheReasonOfTheFirstFailedAttemptUntilOneSucceeds)
{
    if (!sample) {
        return;
    }
    ExpEngine& engine = sample->engine;
    // Several attempts fail in this call, and the reason reported is that of the first. The same
    // engine is used again below, so the later success has to clear this text.
    EXPECT_FALSE(engine.ValidateConnection("korvadel_no_such_dsn", sample->User(), sample->Password(), "", ""));
    EXPECT_EQ("[IM002] [unixODBC][Driver Manager]Data source name not found and no default driver specified",
              ToStd(engine.ValidationFailure()));
    // The prefix attempt finds no KV_SCH_BASE; the attempt without it succeeds.
    EXPECT_TRUE(engine.ValidateConnection(sample->Dsn(), sample->User(), sample->Password(), "", "KV_"));
    EXPECT_EQ("", ToStd(engine.ValidationFailure()));
}

INSTANTIATE_TEST_SUITE_P(Drivers, Validation, ::testing::ValuesIn(kDrivers),
                         [](const ::testing::TestParamInfo<TestDriver>& info) {
                             return std::string(TestDriverName(info.param));
                         });

struct PrefixCase {
    const char* name;
    const char* prefix;
    bool valid;
};

void PrintTo(const PrefixCase& c, std::ostream* os) { *os << c.name; }

class PrefixForm : public ::testing::TestWithParam<PrefixCase> {};

// IsValidDbPrefix is static and looks only at the text, so these cases need neither an engine nor
// a database.
TEST_P(PrefixForm, IsOneNameWithAnOptionalDot)
{
    EXPECT_EQ(GetParam().valid, ExpEngine::IsValidDbPrefix(GetParam().prefix));
}

// The empty prefix is valid and means none. One dot is accepted at the very end, so KV. passes
// while KV.. and KV.X fail. The byte 0xC4 is a letter in some code pages, but only ASCII letters
// count here.
const PrefixCase kPrefixCases[] = {
    {"Empty", "", true},
    {"Schema", "KV.", true},
    {"TablePrefix", "KV_", true},
    {"OracleNameCharacters", "K$V#1_", true},
    {"LeadingUnderscore", "_kv.", true},
    {"LeadingDigit", "1KV", false},
    {"Blank", "KV ", false},
    {"TwoDots", "KV..", false},
    {"SchemaAndTable", "KV.X", false},
    {"Quote", "K'V", false},
    {"Semicolon", "KV;", false},
    {"Comment", "KV--", false},
    {"NonAscii", "K\xC4V", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, PrefixForm, ::testing::ValuesIn(kPrefixCases),
                         [](const ::testing::TestParamInfo<PrefixCase>& info) { return std::string(info.param.name); });

}  // namespace
