// A database that keeps the Korvadel tables under a prefix: a schema on
// PostgreSQL ("KV."), prefixed table names on SQLite ("KV_"). The probes
// ask for the table the statements read, and the statements name it.
#include <string>

#include <gtest/gtest.h>

#include "engine/support/EngineOnSample.h"
#include "dataaccess/JobLog.h"
#include "dataaccess/SISPickList.h"
#include "support/TestSupport.h"
#include "utility/LUTEntry.h"
#include "utility/XVector.h"

namespace {

// Runs the engine against a database whose tables were moved under a prefix. Each case lists the
// schools first, which sets the prefix and the layout version on the engine, then prepares a run
// for one school and builds the lookup tables. A single log covers all of it.
struct PrefixRunCase {
    const char* name;
    TestDriver driver;
    const char* prefix;
    const char* statement;  // a level-9 statement the school list runs
};

void PrintTo(const PrefixRunCase& c, std::ostream* os) { *os << c.name; }

class PrefixedTables : public ::testing::TestWithParam<PrefixRunCase> {};

TEST_P(PrefixedTables, AreListedAndLookedUp)
{
    const PrefixRunCase& c = GetParam();
    auto sample = MakeEngine({c.driver, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    // Must come before the engine's first read, so that a statement naming a table without its
    // prefix finds nothing.
    sample->db.MoveTablesUnderPrefix(c.prefix);
    ExpEngine& engine = sample->engine;
    JobLog log(engine);

    XVector list(5, CompareByText);
    EXPECT_TRUE(engine.LoadSchoolList(&list, sample->Dsn(), sample->User(), sample->Password(), "", c.prefix));
    EXPECT_EQ(3, list.Count());
    // The entries are freed separately, through this helper, before the list goes out of scope.
    DeleteSchoolListEntries(&list);
    EXPECT_TRUE(engine.usePrefix);
    EXPECT_EQ(c.prefix, ToStd(engine.dbPrefix));
    EXPECT_EQ("new_1", ToStd(engine.schemaVersion));
    EXPECT_TRUE(log.Mentions(c.statement)) << c.statement;

    ASSERT_TRUE(sample->PrepareRun("042", c.prefix));
    EXPECT_EQ("'25'", ToStd(engine.schoolYear));
    engine.BuildLUTs();
    // A builder that left out the prefix would be skipped with such a line instead of throwing, so
    // the log has to be asked.
    EXPECT_FALSE(log.Mentions("Problem Creating"));
    EXPECT_TRUE(engine.includedStudentsLUT.Contains("1001"));
    EXPECT_EQ("Dr. Eleanor May Whitfield", ToStd(engine.staffLUT.Lookup("4001")));
    EXPECT_EQ("12: North loop route: R1; 07:40 : Elm Street (S1); distance: 2.5; rotation A",
              ToStd(engine.busRouteLUT.Lookup("8101")));
}

// The prefix carries its own separator, "." or "_", and is put straight before the table name:
// "KV." and "STU_SCHOOL" give "KV.STU_SCHOOL".
const PrefixRunCase kPrefixRunCases[] = {
    {"SchemaOnPostgres", TestDriver::kPostgres, "KV.",
     "FROM KV.STU_SCHOOL stuSchool INNER JOIN KV.SCH_BASE schoolBase"},
    {"TableNamePrefixOnSqlite", TestDriver::kSqlite, "KV_",
     "FROM KV_STU_SCHOOL stuSchool INNER JOIN KV_SCH_BASE schoolBase"},
};

INSTANTIATE_TEST_SUITE_P(Sample, PrefixedTables, ::testing::ValuesIn(kPrefixRunCases),
                         [](const ::testing::TestParamInfo<PrefixRunCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
