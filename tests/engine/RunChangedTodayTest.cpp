// Attendance changed during the day reaches the next run's update file, on
// both drivers: the last window takes its whole last day, whatever time of
// day a change carries, and nothing of the day after.
#include <string>

#include <gtest/gtest.h>

#include "engine/support/SampleRun.h"
#include "support/TestSupport.h"

namespace {

// One change after a first run on the fixed day (2026-03-16), stamped with a
// time of day relative to it.
struct TimedChange {
    const char* name;
    const char* sql;
    const char* line;  // the start of the changed record's line
    bool sentToday;    // else by the first run of the next day
};

const TimedChange kChanges[] = {
    {"DailyThisMorning",
     "UPDATE STU_ATTENDANCE SET FK_ATTENDANCE_CODE = 18003, LAST_UPDATE_DATE = '2026-03-16 07:53:00' "
     "WHERE PK_ID = 9101",
     "1001\t04/09/2025\t\tAU\tILL\t", true},
    {"PeriodLastMinuteOfTheDay",
     "UPDATE STU_CLASS_ATTENDANCE SET FK_CUT_CODE = 12002, LAST_UPDATE_DATE = '2026-03-16 23:59:00' "
     "WHERE PK_ID = 17001",
     "1001\t04/09/2025\t14001\t12002\tILL\t", true},
    {"DailyAfterMidnight",
     "UPDATE STU_ATTENDANCE SET FK_ATTENDANCE_CODE = 18002, LAST_UPDATE_DATE = '2026-03-17 00:30:00' "
     "WHERE PK_ID = 9102",
     "1002\t19/12/2025\t\tAE\t", false},
};

bool Carries(const std::string& updateFile, const std::string& line)
{
    return updateFile.find("\n" + std::string(line)) != std::string::npos;
}

class ChangedToday : public ::testing::TestWithParam<TestDriver> {};

TEST_P(ChangedToday, ReachesTheNextRunAndTheDayAfterWaits)
{
    auto sample = MakeEngine({GetParam(), SampleLayout::kNew});
    if (!sample) {
        return;
    }
    if (GetParam() == TestDriver::kPostgres) {
        // The change dates hold a time of day, as a DATE of other databases
        // does (SQLite's text dates hold it as they are).
        sample->db.Run("ALTER TABLE STU_ATTENDANCE ALTER COLUMN LAST_UPDATE_DATE TYPE timestamp;"
                       "ALTER TABLE STU_CLASS_ATTENDANCE ALTER COLUMN LAST_UPDATE_DATE TYPE timestamp");
    }
    SampleRun run(*sample);
    const ProgramResult first = run.Run();
    ASSERT_EQ(0, first.exitCode) << first.out;
    for (const TimedChange& change : kChanges) {
        sample->db.Run(change.sql);
    }
    const ProgramResult today = run.Run();
    ASSERT_EQ(0, today.exitCode) << today.out;
    const ProgramResult nextDay = run.Run("2026-03-17");
    ASSERT_EQ(0, nextDay.exitCode) << nextDay.out;

    const auto files = run.Files();
    ASSERT_EQ(1u, files.count("Update-3.TDU"));
    for (const TimedChange& change : kChanges) {
        SCOPED_TRACE(change.name);
        EXPECT_EQ(change.sentToday, Carries(files.at("Update-2.TDU"), change.line));
        EXPECT_EQ(!change.sentToday, Carries(files.at("Update-3.TDU"), change.line));
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, ChangedToday, ::testing::Values(TestDriver::kSqlite, TestDriver::kPostgres),
                         [](const auto& info) { return std::string(TestDriverName(info.param)); });

}  // namespace
