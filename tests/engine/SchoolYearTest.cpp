// The current school year and the first and last days of its calendar, in
// both layouts.
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "engine/support/EngineOnSample.h"
#include "dataaccess/JobLog.h"
#include "support/TestSupport.h"
#include "utility/XDateTime.h"

namespace {

constexpr TestDriver kDrivers[] = {TestDriver::kSqlite, TestDriver::kPostgres};

XDate Day(int year, int month, int day)
{
    return XDate::FromYMD(year, month, day);
}

// One lookup of the school year: the layout, an optional change to the sample, the day asked
// about, and the year and log line expected. An empty schoolYear means that no year may be found.
struct YearCase {
    const char* name;
    SampleLayout layout;
    const char* setup;  // SQL run on the sample first, or null
    int year, month, day;
    const char* schoolYear;
    const char* logged;  // a line the lookup must log, or null
};

void PrintTo(const YearCase& c, std::ostream* os) { *os << c.name; }

// The new layout goes by CURRENT_YEAR and not by the day: 1 October 2024 still gives year 25. The
// old layout goes by the calendar row of the day: 27 June 2025 gives 2024. For 17 March 2026,
// which has no row, the school's latest day gives 2025.
const YearCase kYearCases[] = {
    {"NewLayoutTakesTheCurrentYear", SampleLayout::kNew, nullptr, 2026, 3, 16, "25", "YearID:25"},
    {"NewLayoutIgnoresTheDay", SampleLayout::kNew, nullptr, 2024, 10, 1, "25", "Year:2025-2026"},
    {"NewLayoutWithoutCurrentYear", SampleLayout::kNew, "UPDATE SCHOOL_YEAR SET CURRENT_YEAR = 'N'", 2026, 3, 16,
     "", "Error: Failed to find current year record."},
    {"OldLayoutYearOfTheDay", SampleLayout::kOld, nullptr, 2026, 3, 16, "2025", "YearID:2025"},
    {"OldLayoutLastYearsDay", SampleLayout::kOld, nullptr, 2025, 6, 27, "2024", "Year:2024"},
    // No calendar row for the day: the school's latest day decides.
    {"OldLayoutDayWithoutRow", SampleLayout::kOld, nullptr, 2026, 3, 17, "2025", "YearID:2025"},
    {"OldLayoutWithoutCalendar", SampleLayout::kOld, "DELETE FROM SCH_CAL WHERE SCHOOL = '042'", 2026, 3, 16, "",
     "Error: Failed to find current year record."},
    {"OldLayoutBlankYear", SampleLayout::kOld, "UPDATE SCH_CAL SET START_YY = ' '", 2026, 3, 16, "",
     "Warning: Final year is blank."},
};

class CurrentSchoolYear : public ::testing::TestWithParam<std::tuple<TestDriver, YearCase>> {};

// Asks the engine for the year directly, with the case's own day, instead of through the test
// clock's today.
TEST_P(CurrentSchoolYear, IsFoundForTheDay)
{
    const auto& [driver, c] = GetParam();
    auto sample = MakeEngine({driver, c.layout});
    if (!sample) {
        return;
    }
    // The change comes before PrepareRun, so the preparation already meets the altered data.
    // PrepareRun still returns true when it finds no school year, as it fails only when the school
    // list is refused; the cases that expect an empty year depend on that.
    if (c.setup != nullptr) {
        sample->db.Run(c.setup);
    }
    ASSERT_TRUE(sample->PrepareRun());
    // Attached only after PrepareRun, which looks up a school year itself. Otherwise a line from
    // that lookup could satisfy the check below.
    JobLog log(sample->engine);
    EXPECT_EQ(c.schoolYear, ToStd(sample->engine.GetCurrentSchoolYear(Day(c.year, c.month, c.day))));
    EXPECT_TRUE(log.Mentions(c.logged)) << c.logged;
}

std::string YearCaseName(const ::testing::TestParamInfo<std::tuple<TestDriver, YearCase>>& info)
{
    return std::string(std::get<1>(info.param).name) + "On" + TestDriverName(std::get<0>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Sample, CurrentSchoolYear,
                         ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(kYearCases)),
                         YearCaseName);

// One lookup of the first and last school day. Unlike in YearCase, setup runs after the engine is
// prepared.
struct DatesCase {
    const char* name;
    SampleLayout layout;
    const char* setup;
    bool found;
    const char* start;  // dd/mm/yyyy, "" for none
    const char* end;
};

void PrintTo(const DatesCase& c, std::ostream* os) { *os << c.name; }

// Renaming the school column makes the lookup take the calendars of every school. The start then
// moves from 03/09/2025 to 28/08/2025, while the end stays 19/06/2026, so the start date is what
// tells the two ways apart.
const DatesCase kDatesCases[] = {
    // The end comes from the calendar that starts last, not the latest end.
    {"NewLayoutSkipsCalendarsWithoutDates", SampleLayout::kNew, nullptr, true, "03/09/2025", "19/06/2026"},
    {"NewLayoutWithoutSchoolColumn", SampleLayout::kNew,
     "ALTER TABLE SCHOOL_CALENDAR_NO RENAME COLUMN FK_SCHOOL TO SCHOOL_KEY", true, "28/08/2025", "19/06/2026"},
    {"NewLayoutWithoutCalendars", SampleLayout::kNew, "DELETE FROM SCHOOL_CALENDAR_NO", false, "", ""},
    {"OldLayoutFirstAndLastDay", SampleLayout::kOld, nullptr, true, "03/09/2025", "19/06/2026"},
    {"OldLayoutWithoutSchoolColumnTakesEverySchool", SampleLayout::kOld,
     "ALTER TABLE SCH_CAL RENAME COLUMN SCHOOL TO SCHOOL_NO", true, "28/08/2025", "19/06/2026"},
};

class SchoolDates : public ::testing::TestWithParam<std::tuple<TestDriver, DatesCase>> {};

TEST_P(SchoolDates, AreTheYearsFirstAndLastDay)
{
    const auto& [driver, c] = GetParam();
    auto sample = MakeEngine({driver, c.layout});
    if (!sample) {
        return;
    }
    ExpEngine& engine = sample->engine;
    ASSERT_TRUE(sample->PrepareRun());
    // PrepareRun has already set both dates from the unchanged sample. Without this reset, a
    // lookup that finds nothing would leave them in place, and the case without calendars would
    // see dates where it expects empty texts.
    engine.schoolStartDate = XDate();
    engine.schoolEndDate = XDate();
    if (c.setup != nullptr) {
        // Runs after PrepareRun, so the school and its year are settled on the unchanged tables
        // and only the date lookup meets the change.
        sample->db.Run(c.setup);
    }
    JobLog log(engine);
    EXPECT_EQ(c.found, engine.SetSchoolStartEndDates());
    EXPECT_EQ(c.start, ToStd(engine.schoolStartDate.Format("dd/mm/yyyy")));
    EXPECT_EQ(c.end, ToStd(engine.schoolEndDate.Format("dd/mm/yyyy")));
    if (!c.found) {
        EXPECT_TRUE(log.Has(3, "Error finding first start date"));
    }
}

std::string DatesCaseName(const ::testing::TestParamInfo<std::tuple<TestDriver, DatesCase>>& info)
{
    return std::string(std::get<1>(info.param).name) + "On" + TestDriverName(std::get<0>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Sample, SchoolDates,
                         ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(kDatesCases)),
                         DatesCaseName);

// A bare engine has no school key, and the lookup must stop there: it returns an empty year and
// logs the error. The missing "Finding Current School Year" line shows that the search never
// began, so no database is needed.
TEST(SchoolYearWithoutSchool, NeedsTheSchoolKey)
{
    ExpEngine engine;
    JobLog log(engine);
    EXPECT_EQ("", ToStd(engine.GetSchoolYearForToday()));
    EXPECT_TRUE(log.Has(3, "Error: school number PK_ID notset, cannot determine school year."));
    EXPECT_FALSE(log.Mentions("Finding Current School Year"));
}

}  // namespace
