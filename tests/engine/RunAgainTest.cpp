// Ordinary runs, as users make them: for each combination of attendance,
// layout, driver and data source settings, runs into one folder with
// nothing changed between them, also with one kind of attendance left out
// for a run. A later run resets nothing (it keeps the working folders a
// reset would delete), writes the same import files as the first and an
// update file without rows.
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/RunFolder.h"
#include "engine/support/SampleRun.h"
#include "support/TestSupport.h"
#include "utility/ScopeExit.h"

namespace fs = std::filesystem;

namespace {

// A data source as a school's staff may write it.
struct DataSource {
    const char* name;
    TestDriver driver;
    // StepAPI=1 or UseDeclareFetch=1: the driver hands rows over as they
    // are read.
    bool streaming;
    // LongNames=1 (SQLite): the driver names each column with its table.
    bool longNames = false;
};

const DataSource kDataSources[] = {
    {"SqliteDefaults", TestDriver::kSqlite, false},
    {"SqliteStepApi", TestDriver::kSqlite, true},
    {"SqliteLongNames", TestDriver::kSqlite, false, true},
    {"SqliteStepApiLongNames", TestDriver::kSqlite, true, true},
    {"PostgresDefaults", TestDriver::kPostgres, false},
    {"PostgresDeclareFetch", TestDriver::kPostgres, true},
};

// The attendance the runs read, one set of switches per run after the
// first; the older layout reads none either way.
enum class AttendanceRuns { kNone, kBoth, kOneKindLeftOut };

struct AgainCase {
    DataSource source;
    SampleLayout layout;
    AttendanceRuns attendance;
};

std::string AgainCaseName(const AgainCase& c)
{
    const char* attendance = c.attendance == AttendanceRuns::kBoth             ? "WithAttendance"
                             : c.attendance == AttendanceRuns::kOneKindLeftOut ? "WithOneKindLeftOutForARun"
                                                                               : "";
    return std::string(c.source.name) + (c.layout == SampleLayout::kNew ? "NewLayout" : "OldLayout") + attendance;
}

const std::vector<std::string> kBothKinds = {};
const std::vector<std::string> kNoAttendance = {"--filterdaily=false", "--filterperiod=false"};

// The switches of the runs after the first.
std::vector<std::vector<std::string>> LaterRuns(AttendanceRuns attendance)
{
    switch (attendance) {
    case AttendanceRuns::kBoth:
        return {kBothKinds};
    case AttendanceRuns::kOneKindLeftOut:
        return {{"--filterperiod=false"}, {"--filterdaily=false"}, kBothKinds};
    case AttendanceRuns::kNone:
        break;
    }
    // Without attendance a run makes no cache, and each later one still
    // finds none: one more run shows that none starts over.
    return {kNoAttendance, kNoAttendance};
}

void PrintTo(const AgainCase& c, std::ostream* os) { *os << AgainCaseName(c); }

std::vector<AgainCase> AgainCases()
{
    std::vector<AgainCase> cases;
    for (const DataSource& source : kDataSources) {
        cases.push_back({source, SampleLayout::kNew, AttendanceRuns::kBoth});
        cases.push_back({source, SampleLayout::kNew, AttendanceRuns::kNone});
        cases.push_back({source, SampleLayout::kOld, AttendanceRuns::kNone});
        if (source.streaming && !source.longNames) {
            cases.push_back({source, SampleLayout::kNew, AttendanceRuns::kOneKindLeftOut});
        }
    }
    return cases;
}

// What a reset deletes once its set stands.
const char* const kWorkingFolders[] = {"PAT", "DAT", "AATP1"};

class OrdinaryRuns : public ::testing::TestWithParam<AgainCase> {};

TEST_P(OrdinaryRuns, ResetNothingAndWriteTheSameFilesAgain)
{
    const AgainCase& c = GetParam();
    auto sample = MakeEngine({c.source.driver, c.layout});
    if (!sample) {
        return;
    }
    const TestDatabase& db = sample->db;
    db.SetStreaming(c.source.streaming);
    db.SetLongNames(c.source.longNames);
    const ScopeExit settingsAgain([&db] {
        db.SetStreaming(true);
        db.SetLongNames(false);
    });
    SampleRun run(*sample);
    const ProgramResult first =
        run.Run(kSampleToday, c.attendance == AttendanceRuns::kNone ? kNoAttendance : kBothKinds);
    ASSERT_EQ(0, first.exitCode) << first.out << first.err;
    const std::map<std::string, std::string> firstFiles = run.ImportFiles();
    for (const char* folder : kWorkingFolders) {
        fs::create_directory(run.Folder() + "/" + folder);
    }
    const std::vector<std::vector<std::string>> laterRuns = LaterRuns(c.attendance);
    for (std::size_t later = 1; later <= laterRuns.size(); ++later) {
        SCOPED_TRACE("run " + std::to_string(later + 1));
        const std::size_t updateFiles = UpdateFileNames(run.Folder()).size();
        const ProgramResult again = run.Run(kSampleToday, laterRuns[later - 1]);
        ASSERT_EQ(0, again.exitCode) << again.out << again.err;
        EXPECT_NE(std::string::npos, again.out.find("Bridge Configuration Did Not Change.")) << again.out;
        EXPECT_EQ(std::string::npos, again.out.find("sends all attendance anew")) << again.out;
        for (const char* folder : kWorkingFolders) {
            EXPECT_TRUE(fs::is_directory(run.Folder() + "/" + folder)) << folder << " deleted";
        }
        EXPECT_EQ(firstFiles, run.ImportFiles());
        const std::vector<std::string> names = UpdateFileNames(run.Folder());
        ASSERT_EQ(c.layout == SampleLayout::kNew ? updateFiles + 1 : updateFiles, names.size());
        if (!names.empty()) {
            EXPECT_EQ(std::vector<std::string>(), UpdateFileRows(run.Folder() + "/" + names.back()));
        }
        ExpectCleanFolder(run.Folder());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OrdinaryRuns, ::testing::ValuesIn(AgainCases()),
                         [](const ::testing::TestParamInfo<AgainCase>& info) { return AgainCaseName(info.param); });

}  // namespace
