// The run's own logic in-process: its failure paths, guards, masks, echo
// lines and progress total, on the sample database.
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <QObject>
#include <gtest/gtest.h>

#include "dataaccess/JobLog.h"
#include "engine/support/EngineOnSample.h"
#include "support/TestSupport.h"

namespace {

using Lines = std::vector<std::pair<int, std::string>>;

// One row of the table of runs: what is set up, what the run is given, and what must be seen
// afterwards. Rows are filled in by position, so a new field goes at the end with a default, as
// reason does, or every row has to change.
struct RunCase {
    const char* name;
    SampleLayout layout;
    const char* setup;  // SQL run on the sample first, or null
    const char* school;
    // Bit 1 selects the import files and bit 2 the attendance, so 3 runs both and 0 neither.
    int mask;
    // This and period are passed on as text. Only the exact "true" turns a step on: the row with
    // "TRUE" and "1" expects both steps to be skipped.
    const char* daily;
    const char* period;
    bool succeeds;
    Lines logged;                      // (level, message) lines the run logs
    std::vector<std::string> absent;   // messages it must not log
    // The entry "Update" is no file name here: it stands for any update file, as HasUpdateFile
    // finds it.
    std::vector<std::string> written;  // files it writes
    std::vector<std::string> unwritten;
    // Null leaves the reason unchecked, even for a run that fails.
    const char* reason = nullptr;  // how the reason for the status begins, for a run that fails
};

// GoogleTest finds this by the argument's type and prints the row's name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

// Looks for a name beginning with "Update ", since the rest of it varies from run to run. The
// folder must exist: directory_iterator throws on a missing one, which fails the test.
bool HasUpdateFile(const std::string& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("Update ", 0) == 0) {
            return true;
        }
    }
    return false;
}

constexpr SampleLayout kNew = SampleLayout::kNew;
constexpr SampleLayout kOld = SampleLayout::kOld;

// The level of a logged line does not decide the outcome. Without school dates the run logs at 3
// and still succeeds, while without a school year it logs at 3 and fails. Likewise a missing
// CUT_CODE costs only its own file, but a missing PERIOD ends the run with no main file.
const RunCase kRunCases[] = {
    {"SchoolNotValid", kNew, nullptr, "999", 3, "true", "true", false,
     {{5, "Failed to validate the School Number."}}, {"Starting TDE Writer"}, {}, {"Korvadel.TDE", "SchoolConfig.xml"}},
    {"NoCurrentSchoolYear", kNew, "UPDATE SCHOOL_YEAR SET CURRENT_YEAR = 'N'", "042", 3, "true", "true", false,
     {{3, "Failed to get the School Year, failing"}}, {"Starting TDE Writer"}, {}, {"Korvadel.TDE", "SchoolConfig.xml"},
     "Failed to get the School Year, failing"},
    // The status says why the year could not be read.
    {"SchoolYearTableMissing", kNew, "DROP TABLE SCHOOL_YEAR", "042", 3, "true", "true", false,
     {{3, "Failed to get the School Year, failing"}}, {"Starting TDE Writer"}, {}, {"Korvadel.TDE", "SchoolConfig.xml"},
     "Failed to get the School Year, failing Table does not exist : SCHOOL_YEAR (or the database user may not read "
     "it)"},
    {"NoSchoolDates", kNew, "DELETE FROM SCHOOL_CALENDAR_NO", "042", 1, "true", "true", true,
     {{3, "Failed to set the School start end dates"}, {7, "Execute: School Start Date is "}}, {},
     {"Korvadel.TDE"}, {}},
    {"GuardedStepFailsRunGoesOn", kNew, "DROP TABLE CUT_CODE", "042", 1, "true", "true", true,
     {{2, "Table does not exist : CUT_CODE"}, {7, "Problem CreateCutCodes, skipping..."}}, {},
     {"Korvadel.TDE", "AttCodes.tef"}, {"CutCodes.tef"}},
    {"UnguardedStepFailsRunEnds", kNew, "DROP TABLE PERIOD", "042", 1, "true", "true", false,
     {{2, "Table does not exist : PERIOD"}}, {"Export complete."}, {}, {"Korvadel.TDE", "Periods.tef"}},
    {"ImportOnly", kNew, nullptr, "042", 1, "true", "true", true, {{5, "Export complete."}},
     {"Skipping Student Daily Attendance..."}, {"Korvadel.TDE", "AttCodes.tef", "SchoolConfig.xml"}, {"Update"}},
    // The readers fill the code and calendar lookups without writing files.
    {"AttendanceOnly", kNew, nullptr, "042", 2, "true", "true", true, {{8, "Daily Attendance Finished"}}, {},
     {"Update", "SchoolConfig.xml"}, {"Korvadel.TDE", "AttCodes.tef", "ReasonCodes.tef", "Calendar.tef"}},
    {"NeitherPart", kNew, nullptr, "042", 0, "true", "true", true, {{5, "Export complete."}}, {},
     {"SchoolConfig.xml"}, {"Korvadel.TDE", "Update"}},
    {"AttendanceOnOlderLayoutSkipped", kOld, nullptr, "042", 2, "true", "true", true, {},
     {"Skipping Student Daily Attendance...", "Skipping Student Period Attendance..."}, {}, {"Update"}},
    {"FlagsOtherThanTrueSkipTheirStep", kNew, nullptr, "042", 2, "TRUE", "1", true,
     {{5, "Skipping Student Daily Attendance..."}, {5, "Skipping Student Period Attendance..."},
      {7, "Execute: Including Daily Attendance: No"}},
     {"Reading Cached Daily Attendance..."}, {"Update"}, {}},
    {"EchoesItsSettings", kNew, nullptr, "042", 0, "true", "false", true,
     {{7, "Execute: Including Daily Attendance: Yes"},
      {7, "Execute: Including Period Attendance: No"},
      {7, "Execute: School Year: '25'"},
      {7, "Execute: School Number: '042'"},
      {7, "Execute: School Start Date is 03/09/2025"},
      {7, "Execute: School End Date is 19/06/2026"},
      {7, "Execute: Version is new_1"},
      {9, "Execute: InactiveDate: 01/02/2026"}},
     {}, {}, {}},
    {"OlderLayoutEchoes", kOld, nullptr, "042", 0, "true", "true", true,
     {{7, "Execute: School Year: '2025'"}, {7, "Execute: Version is old_1"}}, {}, {}, {}},
};

// Both parameters come from Combine, so each row runs once per driver: 13 rows on 2 drivers make
// 26 tests.
class RunSteps : public ::testing::TestWithParam<std::tuple<TestDriver, RunCase>> {};

TEST_P(RunSteps, FollowsTheRunsRules)
{
    const auto& [driver, c] = GetParam();
    // Each test makes its own sample, so a row that drops a table or deletes rows cannot disturb
    // another.
    auto sample = MakeEngine({driver, c.layout});
    if (!sample) {
        return;
    }
    if (c.setup != nullptr) {
        sample->db.Run(c.setup);
    }
    ScopedTempDir dir;
    ValuesMap values;
    // The test names this folder but does not create it; the run has to.
    values.insert("path", QString::fromStdString(dir / "out"));
    values.insert("dsn", QString::fromStdString(sample->db.Dsn()));
    values.insert("user", QString::fromStdString(sample->db.User()));
    values.insert("pwd", QString::fromStdString(sample->db.Password()));
    values.insert("school", c.school);
    // The same for each row; EchoesItsSettings expects this very text back in the log.
    values.insert("inactivedate", "01/02/2026");
    values.insert("filterdaily", c.daily);
    values.insert("filterperiod", c.period);
    // What the framework adds for the writer: the main file's name.
    values.insert("bridgeShortName_", "Korvadel");
    ExpEngine& engine = sample->engine;
    // Attached before Execute, so that it also holds the lines logged at the start of the run.
    JobLog log(engine);
    EXPECT_EQ(c.succeeds, engine.Execute(values, c.mask));

    // A wanted line needs the same level and a message that begins with the given text; order and
    // repeats are not checked. So "Execute: School Start Date is " passes whatever date follows,
    // while the row that spells out 03/09/2025 checks the date too.
    for (const auto& [level, message] : c.logged) {
        bool found = false;
        for (const JobLog::Line& line : log.lines) {
            found = found || (line.level == level && line.message.rfind(message, 0) == 0);
        }
        EXPECT_TRUE(found) << level << " " << message;
    }
    for (const std::string& message : c.absent) {
        EXPECT_FALSE(log.Mentions(message)) << message;
    }
    // rfind from position 0 gives 0 only if the reason begins with the text, and npos otherwise.
    if (c.reason != nullptr) {
        EXPECT_EQ(0u, engine.FailureReason().toStdString().rfind(c.reason, 0)) << engine.FailureReason().toStdString();
    }
    // With no password there is nothing to look for.
    if (!sample->db.Password().empty()) {
        EXPECT_FALSE(log.Mentions(sample->db.Password())) << "the password reaches no log line";
    }
    const std::string out = dir / "out";
    for (const std::string& file : c.written) {
        EXPECT_TRUE(file == "Update" ? HasUpdateFile(out) : std::filesystem::exists(out + "/" + file)) << file;
    }
    for (const std::string& file : c.unwritten) {
        EXPECT_FALSE(file == "Update" ? HasUpdateFile(out) : std::filesystem::exists(out + "/" + file)) << file;
    }
}

// The rows expect the same messages from both drivers, including "Table does not exist :
// CUT_CODE", so the wording may not depend on the database.
constexpr TestDriver kDrivers[] = {TestDriver::kSqlite, TestDriver::kPostgres};

INSTANTIATE_TEST_SUITE_P(Sample, RunSteps, ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(kRunCases)),
                         [](const ::testing::TestParamInfo<std::tuple<TestDriver, RunCase>>& info) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores. The driver's name keeps the two runs of a row apart,
                             // and a row's name may hold no spaces.
                             return std::string(std::get<1>(info.param).name) + "On" +
                                    TestDriverName(std::get<0>(info.param));
                         });

// Setup, lookups, the import steps and one unit per attendance step per six
// days since the last update (the school year's September without one),
// plus one each.
TEST(RunProgress, CountsEveryPartOfTheRun)
{
    auto sample = MakeEngine({TestDriver::kSqlite, kNew});
    if (!sample) {
        return;
    }
    ScopedTempDir dir;
    ValuesMap values;
    values.insert("path", QString::fromStdString(dir / "out"));
    values.insert("dsn", QString::fromStdString(sample->db.Dsn()));
    values.insert("school", "042");
    values.insert("filterdaily", "true");
    values.insert("filterperiod", "true");
    // Stays -1 if the run never announces a total, which then fails the comparison.
    int total = -1;
    QObject::connect(&sample->engine, &TaskBase::writeProgress, [&](const QString& type, int value) {
        if (type == "start_progress") {
            total = value;
        }
    });
    // Mask 3 with both flags "true" makes both attendance steps count. The result is not checked,
    // only the total.
    sample->engine.Execute(values, 3);
    // Whole division: 194 / 6 is 32, and one more makes 33 units for each attendance step. The
    // total is then 2 + 25 + 2 + 46 + 66 = 141. The days depend on the dates in the sample, so
    // changing those changes this number.
    const int sinceSeptember = (194 / 6) + 1;  // 2025-09-03 to 2026-03-16
    EXPECT_EQ(2 + 25 + 2 + 46 + 2 * sinceSeptember, total);
}

}  // namespace
