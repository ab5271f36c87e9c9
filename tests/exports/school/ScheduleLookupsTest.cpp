// The lookups the meetings and section calendar files write their columns
// through: period, term, room and calendar ids to codes (an id they lack
// passes unchanged), and the other instructor kept only when on the staff.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/FormatterBench.h"

namespace {

struct LookupCase {
    const char* name;
    XString (ExpEngine::*formatter)();
    const char* id;  // null: NULL in the row
    const char* written;
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

// What the exports earlier in the run and the staff build would leave.
void FillLookups(ExpEngine& e)
{
    e.periodLUT.Add("10102", "1");
    e.periodLUT.Add("10101", "HR");
    e.termLUT.Add("6101", "S1");
    e.termLUT.Add("6104", "");
    e.roomLUT.Add("35001", "Room 12");
    e.roomLUT.Add("35003", "");
    e.staffLUT.Add("4001", "Dr. Eleanor May Whitfield");
    e.staffLUT.Add("4004", "");
    e.calendarLUT.Add("101", "Main");
}

const LookupCase kLookupCases[] = {
    {"PeriodKnown", &ExpEngine::LookupPeriodLUT, "10102", "1"},
    {"PeriodUnknownPasses", &ExpEngine::LookupPeriodLUT, "10999", "10999"},
    {"PeriodPaddedIdIsTrimmed", &ExpEngine::LookupPeriodLUT, " 10101 ", "HR"},
    {"TermKnown", &ExpEngine::LookupTermLUT, "6101", "S1"},
    {"TermWithoutName", &ExpEngine::LookupTermLUT, "6104", ""},
    {"TermUnknownPasses", &ExpEngine::LookupTermLUT, "6106", "6106"},
    {"TermNull", &ExpEngine::LookupTermLUT, nullptr, ""},
    {"RoomKnown", &ExpEngine::FormatRoomRef, "35001", "Room 12"},
    {"RoomWithoutName", &ExpEngine::FormatRoomRef, "35003", ""},
    {"RoomUnknownPasses", &ExpEngine::FormatRoomRef, "35006", "35006"},
    {"OtherInstructorOnStaff", &ExpEngine::CheckStaffKey, "4001", "4001"},
    {"OtherInstructorOnStaffWithoutName", &ExpEngine::CheckStaffKey, "4004", "4004"},
    {"OtherInstructorNotOnStaff", &ExpEngine::CheckStaffKey, "4005", ""},
    {"OtherInstructorNull", &ExpEngine::CheckStaffKey, nullptr, ""},
    {"CalendarKnown", &ExpEngine::LookupCalendarLUT, "101", "Main"},
    {"CalendarUnknownPasses", &ExpEngine::LookupCalendarLUT, "103", "103"},
};

class ScheduleLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ScheduleLookup, WritesTheCodeOfTheId)
{
    const LookupCase& c = GetParam();
    FormatterBench bench({"REF"});
    if (!bench.Ready()) {
        return;
    }
    bench.AddRow({c.id});
    FillLookups(bench.Engine());
    EXPECT_EQ(std::vector<std::string>{c.written}, bench.Run("REF", Formatter(c.formatter)));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScheduleLookup, ::testing::ValuesIn(kLookupCases),
                         [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

// Before their exports run (or when these found nothing) the lookups are
// empty and every id passes; the other instructor is then never written.
TEST(ScheduleLookupEmpty, PassesEveryIdButDropsTheInstructor)
{
    FormatterBench bench({"REF"});
    if (!bench.Ready()) {
        return;
    }
    bench.AddRow({"10102"});
    for (auto formatter : {&ExpEngine::LookupPeriodLUT, &ExpEngine::LookupTermLUT, &ExpEngine::FormatRoomRef,
                           &ExpEngine::LookupCalendarLUT}) {
        EXPECT_EQ(std::vector<std::string>{"10102"}, bench.Run("REF", Formatter(formatter)));
    }
    EXPECT_EQ(std::vector<std::string>{""}, bench.Run("REF", Formatter(&ExpEngine::CheckStaffKey)));
}

}  // namespace
