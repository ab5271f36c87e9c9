// The bell schedule, period and school calendar exports in their
// lookup-only mode: the lookups the calendar and the attendance readers
// read are filled, and no file or main-file section comes of it.
#include <filesystem>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "engine/support/EngineOnSample.h"
#include "support/TestSupport.h"

namespace {

struct SchoolDayCase {
    const char* name;
    SampleLayout layout;
    LookupTable ExpEngine::*table;
    const char* key;
    const char* value;  // null: not in the lookup
};

void PrintTo(const SchoolDayCase& c, std::ostream* os) { *os << c.name; }

const SchoolDayCase kSchoolDayCases[] = {
    {"BellKeyToCode", SampleLayout::kNew, &ExpEngine::bellLUT, "10001", "REG"},
    {"BellOfOtherSchool", SampleLayout::kNew, &ExpEngine::bellLUT, "10003", nullptr},
    {"OlderBellCodeToDescription", SampleLayout::kOld, &ExpEngine::bellLUT, "HALF", "Half day"},
    {"CalendarNumberToDescription", SampleLayout::kNew, &ExpEngine::calendarLUT, "102", "Kindergarten"},
    {"CalendarDayToDate", SampleLayout::kNew, &ExpEngine::calendarDateLUT, "11003", "19/12/2025"},
    // Days that follow another bell schedule than their calendar's.
    {"DayOfAnotherBellSchedule", SampleLayout::kNew, &ExpEngine::calendarDateLUT, "11007", nullptr},
    {"DayWithoutBellSchedule", SampleLayout::kNew, &ExpEngine::calendarDateLUT, "11008", nullptr},
    {"DayOfOtherSchool", SampleLayout::kNew, &ExpEngine::calendarDateLUT, "11201", nullptr},
};

class SchoolDayLookups : public ::testing::TestWithParam<std::tuple<TestDriver, SchoolDayCase>> {};

TEST_P(SchoolDayLookups, AreFilledWithoutWritingFiles)
{
    const auto& [driver, c] = GetParam();
    auto sample = MakeEngine({driver, c.layout});
    if (!sample) {
        return;
    }
    ASSERT_TRUE(sample->PrepareRun());
    ExpEngine& engine = sample->engine;
    ScopedTempDir dir;
    ASSERT_TRUE(engine.SetTDEFolder(QString::fromStdString(dir / "out")));
    engine.BuildLUTs();
    // The calendar reads the bell schedule first when the bell lookup is empty.
    if (c.layout == SampleLayout::kNew) {
        engine.CreateSchoolCalendar(false);
    } else {
        engine.CreateBellSchedule(false);
    }
    const XString* value = (engine.*(c.table)).Find(c.key);
    if (c.value == nullptr) {
        EXPECT_EQ(nullptr, value);
    } else {
        ASSERT_NE(nullptr, value);
        EXPECT_EQ(c.value, ToStd(*value));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "out/BellSchedule.tef"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out/Calendar.tef"));
}

constexpr TestDriver kDrivers[] = {TestDriver::kSqlite, TestDriver::kPostgres};

INSTANTIATE_TEST_SUITE_P(Sample, SchoolDayLookups,
                         ::testing::Combine(::testing::ValuesIn(kDrivers), ::testing::ValuesIn(kSchoolDayCases)),
                         [](const ::testing::TestParamInfo<std::tuple<TestDriver, SchoolDayCase>>& info) {
                             return std::string(std::get<1>(info.param).name) + "On" +
                                    TestDriverName(std::get<0>(info.param));
                         });

}  // namespace
