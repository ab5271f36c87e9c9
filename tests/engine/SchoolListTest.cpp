// The school and school-year pick lists on the sample database, the layout
// detection and the run's school key and number.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/EngineOnSample.h"
#include "dataaccess/JobLog.h"
#include "dataaccess/SISPickList.h"
#include "support/TestSupport.h"
#include "utility/LUTEntry.h"
#include "utility/XDateTime.h"
#include "utility/XVector.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Both suites built with Combine pair each case with each driver, so the nine school cases make 18
// tests and the four year cases make 8.
constexpr TestDriver kDrivers[] = {TestDriver::kSqlite, TestDriver::kPostgres};

// Serves the school list and the school-year list alike. The year cases leave schoolKey and
// schoolNumber empty, and the year test does not compare them.
struct ListCase {
    const char* name;
    SampleLayout layout;
    const char* school;
    // The expected return value of the load call; false goes with an empty entry list in the cases
    // below.
    bool loaded;
    // Compared as a vector, so the order of the list counts as well as its content.
    Entries entries;  // id, display
    const char* schemaVersion;
    // Expected with its SQL quotes, as the engine holds it: '1' in the new layout, where the key
    // differs from the number 042.
    const char* schoolKey;  // after the list, when a school was given
    const char* schoolNumber;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of the bytes of the struct.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// A row with an empty school expects every listed school and no school key or number. A row with a
// school expects that one entry and both values quoted for SQL, so O'B becomes 'O''B'. A refused
// school expects no entry and no key or number, yet still the schema version, since the layout is
// detected even then.
const ListCase kSchoolCases[] = {
    {"EveryActiveSchoolInByteOrder", SampleLayout::kNew, "", true,
     {{"042", "Harbour View Primary (042)"}, {"107", "Lindenfield High (107)"}, {"O'B", "O'Brien Academy (O'B)"}},
     "new_1", "", ""},
    {"OldLayoutSchools", SampleLayout::kOld, "", true,
     {{"042", "Harbour View Primary (042)"}, {"107", "Lindenfield High (107)"}}, "old_1", "", ""},
    {"TheRunsSchool", SampleLayout::kNew, "042", true, {{"042", "Harbour View Primary (042)"}}, "new_1", "'1'",
     "'042'"},
    {"SchoolNumberWithQuote", SampleLayout::kNew, "O'B", true, {{"O'B", "O'Brien Academy (O'B)"}}, "new_1", "'4'",
     "'O''B'"},
    // The older layout finds its school by number: the key is the number.
    {"OldLayoutKeyIsTheNumber", SampleLayout::kOld, "042", true, {{"042", "Harbour View Primary (042)"}}, "old_1",
     "'042'", "'042'"},
    {"UnknownNumber", SampleLayout::kNew, "999", false, {}, "new_1", "", ""},
    {"InactiveSchool", SampleLayout::kNew, "215", false, {}, "new_1", "", ""},
    {"SchoolWithoutStudents", SampleLayout::kNew, "330", false, {}, "new_1", "", ""},
    {"OldLayoutSchoolWithoutActiveStudents", SampleLayout::kOld, "215", false, {}, "old_1", "", ""},
};

class SchoolList : public ::testing::TestWithParam<std::tuple<TestDriver, ListCase>> {};

// Loads the list once and checks three results of the same call: the entries, the detected layout,
// and the key and number left on the engine.
TEST_P(SchoolList, ListsActiveSchoolsAndFixesTheRunsSchool)
{
    const auto& [driver, c] = GetParam();
    auto sample = MakeEngine({driver, c.layout});
    // MakeEngine has already recorded the skip or the failure when it returns null, so the test
    // only has to leave.
    if (!sample) {
        return;
    }
    ExpEngine& engine = sample->engine;
    // Attached before the load, because the line about 0 schools checked at the end is logged
    // during that call.
    JobLog log(engine);
    XVector list(5, CompareByText);
    const bool loaded = engine.LoadSchoolList(&list, sample->Dsn(), sample->User(), sample->Password(), c.school, "");
    Entries entries;
    for (int i = 0; i < list.Count(); ++i) {
        const auto* entry = list.Get<SISSchoolListEntry>(i);
        // The pairs own copies of the texts, so they can still be compared after the list's
        // entries are deleted.
        entries.emplace_back(ToStd(entry->id), ToStd(entry->display));
    }
    DeleteSchoolListEntries(&list);
    EXPECT_EQ(c.loaded, loaded);
    EXPECT_EQ(c.entries, entries);
    EXPECT_EQ(c.schemaVersion, ToStd(engine.schemaVersion));
    EXPECT_EQ(c.schoolKey, ToStd(engine.schoolKey));
    EXPECT_EQ(c.schoolNumber, ToStd(engine.schoolNumber));
    // A refused school must leave a trace in the log as well as return false.
    if (!c.loaded) {
        EXPECT_TRUE(log.Has(7, "School List Returned 0 Schools."));
    }
}

// GoogleTest needs a unique name of letters, digits and underscores for each test. The driver is
// appended because each case runs once per driver and would otherwise give the same name twice.
// Both list suites use this function.
std::string ListCaseName(const ::testing::TestParamInfo<std::tuple<TestDriver, ListCase>>& info)
{
    return std::string(std::get<1>(info.param).name) + "On" + TestDriverName(std::get<0>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Sample, SchoolList,
                         ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(kSchoolCases)),
                         ListCaseName);

// In the new layout the display is a two-character marker, the year's name and its description in
// brackets: "* " for the current year, two blanks for the others. Year 26 has no description and
// still shows "()". In the old layout the start year is both id and display, without a marker.
const ListCase kYearCases[] = {
    // The marker goes to the year a run takes as current, 'Y' alone.
    {"EveryYearMarkingTheCurrent", SampleLayout::kNew, "", true,
     {{"23", "  2023-2024(Archived)"},
      {"24", "  2024-2025(Last year)"},
      {"25", "* 2025-2026(This year)"},
      {"26", "  2026-2027()"}},
     "new_1", "", ""},
    {"SchoolNumberOnlyValidates", SampleLayout::kNew, "042", true,
     {{"23", "  2023-2024(Archived)"},
      {"24", "  2024-2025(Last year)"},
      {"25", "* 2025-2026(This year)"},
      {"26", "  2026-2027()"}},
     "new_1", "", ""},
    // The older layout knows a year by its start year.
    {"OldLayoutStartYearsOfTheSchool", SampleLayout::kOld, "042", true, {{"2024", "2024"}, {"2025", "2025"}},
     "old_1", "", ""},
    {"OldLayoutStartYearsOfEverySchool", SampleLayout::kOld, "", true, {{"2024", "2024"}, {"2025", "2025"}},
     "old_1", "", ""},
};

class SchoolYearList : public ::testing::TestWithParam<std::tuple<TestDriver, ListCase>> {};

// Giving a school in the new layout must not shorten the list: the case with 042 expects the same
// four years as the case without a school.
TEST_P(SchoolYearList, ListsTheYears)
{
    const auto& [driver, c] = GetParam();
    auto sample = MakeEngine({driver, c.layout});
    if (!sample) {
        return;
    }
    ExpEngine& engine = sample->engine;
    JobLog log(engine);
    // Ordered by id, which the expected entries rely on: 23, 24, 25, 26.
    XVector list(5, CompareSchoolYearById);
    EXPECT_EQ(c.loaded,
              engine.LoadSchoolYearList(&list, c.school, sample->Dsn(), sample->User(), sample->Password(), ""));
    Entries entries;
    for (int i = 0; i < list.Count(); ++i) {
        const auto* year = list.Get<SISSchoolYear>(i);
        entries.emplace_back(ToStd(year->id), ToStd(year->name));
    }
    DeleteSchoolYears(&list);
    EXPECT_EQ(c.entries, entries);
    EXPECT_EQ(c.schemaVersion, ToStd(engine.schemaVersion));
    EXPECT_TRUE(log.Has(7, "Found School Years..."));
    // Checks presence and absence at once: the line must be logged exactly when the layout is old
    // and a school was given. Of the four cases that is OldLayoutStartYearsOfTheSchool alone; in
    // the other three the line must be missing.
    EXPECT_EQ(c.layout == SampleLayout::kOld && *c.school != '\0', log.Has(8, "Using SchoolNumber: 042"));
}

INSTANTIATE_TEST_SUITE_P(Sample, SchoolYearList,
                         ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(kYearCases)),
                         ListCaseName);

// A CURRENT_YEAR kept as CHAR(n) comes padded with blanks. PostgreSQL
// compares CHAR as Oracle does, blanks ignored, so the run takes the padded
// year as current; the pick list marks that same year. SQLite has no CHAR
// padding: the padded text stands for what such a column hands over.
class PaddedCurrentYear : public ::testing::TestWithParam<TestDriver> {};

TEST_P(PaddedCurrentYear, IsMarkedAsTheRunTakesIt)
{
    auto sample = MakeEngine({GetParam(), SampleLayout::kNew});
    if (!sample) {
        return;
    }
    const bool postgres = GetParam() == TestDriver::kPostgres;
    // Changing the type to CHAR(3) makes PostgreSQL pad every row itself, so 'Y' becomes 'Y' and
    // two blanks. On SQLite the padded text is written by hand, to year 25 only.
    sample->db.Run(postgres ? "ALTER TABLE SCHOOL_YEAR ALTER COLUMN CURRENT_YEAR TYPE CHAR(3)"
                            : "UPDATE SCHOOL_YEAR SET CURRENT_YEAR = 'Y  ' WHERE PK_ID = 25");
    ExpEngine& engine = sample->engine;
    XVector list(5, CompareSchoolYearById);
    // Stops the test on failure, since the entries compared below would mean nothing without a
    // loaded list.
    ASSERT_TRUE(engine.LoadSchoolYearList(&list, "", sample->Dsn(), sample->User(), sample->Password(), ""));
    Entries entries;
    for (int i = 0; i < list.Count(); ++i) {
        const auto* year = list.Get<SISSchoolYear>(i);
        entries.emplace_back(ToStd(year->id), ToStd(year->name));
    }
    DeleteSchoolYears(&list);
    EXPECT_EQ((Entries{{"23", "  2023-2024(Archived)"},
                       {"24", "  2024-2025(Last year)"},
                       {"25", "* 2025-2026(This year)"},
                       {"26", "  2026-2027()"}}),
              entries);
    // Only PostgreSQL can confirm the run's side, because SQLite compares the blanks too and would
    // not match the padded value with 'Y'. PrepareRun comes first: the year lookup needs the
    // school settled and the connection open.
    if (postgres) {
        ASSERT_TRUE(sample->PrepareRun());
        EXPECT_EQ("25", ToStd(engine.GetCurrentSchoolYear(XDate::FromYMD(2026, 3, 16))));
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, PaddedCurrentYear, ::testing::ValuesIn(kDrivers),
                         [](const ::testing::TestParamInfo<TestDriver>& info) {
                             return std::string(TestDriverName(info.param));
                         });

// A failed validation must return before the caller's list is touched, so that a pick list already
// on screen would keep its entries.
TEST(SchoolYearListFailure, KeepsTheListWhenValidationFails)
{
    auto sample = MakeEngine({TestDriver::kSqlite, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    XVector list(5, CompareSchoolYearById);
    // An entry put in beforehand tells an untouched list from one that was emptied. It is released
    // by DeleteSchoolYears at the end, like a loaded one.
    list.Add(new SISSchoolYear("kept", "kept"));
    JobLog log(sample->engine);
    // The string returned by UnreachableDsn is a temporary that lives until the end of this full
    // expression, so its c_str() stays valid for the whole call.
    EXPECT_FALSE(sample->engine.LoadSchoolYearList(&list, "", UnreachableDsn(TestDriver::kSqlite).c_str(),
                                                   sample->User(), sample->Password(), ""));
    EXPECT_TRUE(log.Has(5, "Failed to validate the School Number."));
    EXPECT_EQ(1, list.Count());
    DeleteSchoolYears(&list);
}

}  // namespace
