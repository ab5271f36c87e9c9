// Incremental runs publish exactly what a first run sends: after every run,
// a host that applied every update file of the folder in name order holds
// the attendance of a first run into an empty folder from the same source,
// on both drivers. Each scenario is a sequence of source edits and runs on
// the tests' day (2026-03-16); the stored date less the overlap, 2026-03-02,
// is where the second run's windows begin.
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/RunFolder.h"
#include "engine/support/SampleRun.h"
#include "support/TestSupport.h"

namespace {

struct Scenario {
    const char* name;
    std::vector<const char*> edits;  // one run after each ("" for none)
};

// Records entered weeks before their day, whose change dates lie before the
// second run's first window: a daily absence three days ago (13/03, inside
// the overlap) with a class on the same day, one on a school day after today
// (20/03) with a class, and one for today entered before the school year
// began.
const char kEnteredInAdvance[] =
    "INSERT INTO SCHOOL_CALENDAR VALUES (11009, 101, '2026-03-20', 1, 'A', 10001);"
    "INSERT INTO STU_ATTENDANCE VALUES (9201, 3002, 11005, 18006, '2026-02-04');"
    "INSERT INTO STU_SCHEDULE_DETAIL VALUES (16201, 15002, 9201);"
    "INSERT INTO STU_CLASS_ATTENDANCE VALUES (17201, 16201, 12002, '2026-02-04');"
    "INSERT INTO STU_ATTENDANCE VALUES (9202, 3001, 11009, 18006, '2026-02-04');"
    "INSERT INTO STU_SCHEDULE_DETAIL VALUES (16202, 15001, 9202);"
    "INSERT INTO STU_CLASS_ATTENDANCE VALUES (17202, 16202, 12001, '2026-02-04');"
    "INSERT INTO STU_ATTENDANCE VALUES (9203, 3003, 11006, 18006, '2025-08-20');";

// Codes changed today: the tardy of 13/03 and today's class.
const char kChangedToday[] =
    "UPDATE STU_ATTENDANCE SET FK_ATTENDANCE_CODE = 18003, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 9103;"
    "UPDATE STU_CLASS_ATTENDANCE SET FK_CUT_CODE = 12001, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 17004;";

// Records deleted inside the overlap: the tardy of 13/03 and today's class.
// A class changed today gives the period fill a row to meet, without which
// the period section waits for a run that meets one.
const char kDeletedInTheOverlap[] =
    "DELETE FROM STU_ATTENDANCE WHERE PK_ID = 9103;"
    "DELETE FROM STU_CLASS_ATTENDANCE WHERE PK_ID = 17004;"
    "UPDATE STU_CLASS_ATTENDANCE SET FK_CUT_CODE = 12001, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 17002;";

// Every calendar of the school ended ten days ago; the year is still the
// current one.
const char kYearEndedTenDaysAgo[] = "UPDATE SCHOOL_CALENDAR_NO SET END_DATE = '2026-03-06' WHERE FK_SCHOOL = 1;";

// Corrections made today to records of the year that ended.
const char kCorrectedAfterTheYear[] =
    "UPDATE STU_ATTENDANCE SET FK_ATTENDANCE_CODE = 18003, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 9101;"
    "UPDATE STU_CLASS_ATTENDANCE SET FK_CUT_CODE = 12002, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 17001;";

const Scenario kScenarios[] = {
    {"EnteredInAdvance", {kEnteredInAdvance, "", ""}},
    {"ChangedToday", {"", kChangedToday, ""}},
    {"DeletedInTheOverlap", {"", kDeletedInTheOverlap, ""}},
    {"CorrectedAfterTheYearEnded", {kYearEndedTenDaysAgo, kCorrectedAfterTheYear, ""}},
};

struct ScenarioCase {
    TestDriver driver;
    Scenario scenario;
};

void PrintTo(const ScenarioCase& c, std::ostream* os)
{
    *os << TestDriverName(c.driver) << c.scenario.name;
}

class IncrementalAttendance : public ::testing::TestWithParam<ScenarioCase> {};

TEST_P(IncrementalAttendance, HostHoldsWhatAFirstRunSends)
{
    const ScenarioCase& c = GetParam();
    auto sample = MakeEngine({c.driver, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    SampleRun run(*sample);
    std::map<std::string, std::string> expected;
    int runs = 0;
    std::size_t published = 0;
    std::size_t compared = 0;
    for (std::size_t i = 0; i < c.scenario.edits.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i + 1));
        const std::string edits = c.scenario.edits[i];
        if (!edits.empty()) {
            sample->db.Run(edits);
        }
        const ProgramResult result = run.Run();
        ++runs;
        ASSERT_EQ(0, result.exitCode) << result.out << result.err;
        const std::vector<std::string> rows = UpdateFileRows(run.Folder() + "/" + UpdateFileNames(run.Folder()).back());
        published += rows.size();
        if (i > 0 && edits.empty()) {
            EXPECT_EQ(std::vector<std::string>(), rows) << "a run after no change";
        }
        if (i == 0 || !edits.empty()) {
            SampleRun fresh(*sample);
            const ProgramResult first = fresh.Run();
            ++runs;
            ASSERT_EQ(0, first.exitCode) << first.out << first.err;
            expected = HostAttendance(fresh.Folder());
        }
        const std::map<std::string, std::string> held = HostAttendance(run.Folder());
        EXPECT_EQ(expected, held);
        compared += expected.size();
    }
    RecordProperty("Runs", runs);
    RecordProperty("LinesPublished", static_cast<int>(published));
    RecordProperty("RecordsCompared", static_cast<int>(compared));
}

std::vector<ScenarioCase> AllCases()
{
    std::vector<ScenarioCase> cases;
    for (const TestDriver driver : {TestDriver::kSqlite, TestDriver::kPostgres}) {
        for (const Scenario& scenario : kScenarios) {
            cases.push_back({driver, scenario});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, IncrementalAttendance, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<ScenarioCase>& info) {
                             return std::string(TestDriverName(info.param.driver)) + info.param.scenario.name;
                         });

}  // namespace
