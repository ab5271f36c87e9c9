/*
 * Walks NextAttendanceWindow from a cursor to the last window it reports and compares the windows,
 * as text, with a table of expected ones. Day turns the strings of a case into dates and Text
 * turns the results back. The cursor, start and end live across the calls of one walk, so the
 * position is carried from one window to the next in them.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "attendance/AttendanceFill.h"
#include "support/TestSupport.h"

namespace {

// Dates are "YYYY-MM-DD", "" for none, "0" for day 0.
struct WindowCase {
    const char* name;
    const char* schoolStart;
    const char* schoolEnd;
    const char* today;
    const char* cursor;
    std::vector<std::string> windows;  // "start..end"
};

void PrintTo(const WindowCase& c, std::ostream* out)
{
    *out << c.name;
}

XDate Day(const char* text)
{
    // Day 0 has its own spelling because it must stay distinct from "", for which the date keeps
    // its undated default.
    if (std::string(text) == "0") {
        return XDate(0);
    }
    XDate date;
    XDate::Parse(XDateFormat("YYYY-MM-DD"), text, date);
    return date;
}

std::string Text(XDate date)
{
    return date.DayNumber() == 0 ? "0" : ToStd(date.ToISO());
}

class AttendanceWindows : public ::testing::TestWithParam<WindowCase> {};

TEST_P(AttendanceWindows, CoverTheYearToDateInOverlappingWeeks)
{
    const WindowCase& c = GetParam();
    XDate cursor = Day(c.cursor);
    XDate start;
    XDate end;
    std::vector<std::string> windows;
    // The bound of 100 turns a walk that never reports its last window into a failed comparison
    // instead of an endless loop.
    for (bool last = false; !last && windows.size() < 100;) {
        last = Attendance::NextAttendanceWindow(Day(c.schoolStart), cursor, start, end, Day(c.schoolEnd),
                                                Day(c.today));
        windows.push_back(Text(start) + ".." + Text(end));
    }
    EXPECT_EQ(c.windows, windows);
}

// Neighbouring windows share a day. In SchoolEndBeforeTodayIsTheLimit the limit is 2010-09-10, the
// earlier of school end and today: the first week runs from 09-01 to 09-07, the next starts on
// 09-07 again and is cut at 09-10.
const WindowCase kWindowCases[] = {
    {"WeeklyFromTheOverlapToToday", "2010-08-30", "2011-06-30", "2010-09-24", "2010-09-06",
     {"2010-09-06..2010-09-12", "2010-09-12..2010-09-18", "2010-09-18..2010-09-24"}},
    {"LastWeekEndsExactlyOnTheLimit", "2010-08-30", "2011-06-30", "2010-09-12", "2010-09-06",
     {"2010-09-06..2010-09-12"}},
    {"SchoolEndBeforeTodayIsTheLimit", "2010-08-30", "2010-09-10", "2010-09-24", "2010-09-01",
     {"2010-09-01..2010-09-07", "2010-09-07..2010-09-10"}},
    {"CursorAfterTheLimitReadsTheLimitDay", "2010-08-30", "2010-09-10", "2010-09-24", "2010-09-20",
     {"2010-09-10..2010-09-10"}},
    {"NoUpdateDateStartsAtTheSchoolStart", "2010-09-01", "2011-06-30", "2010-09-10", "",
     {"2010-09-01..2010-09-07", "2010-09-07..2010-09-10"}},
    {"BeforeTheSchoolYearReadsItsFirstDay", "2010-08-30", "2011-06-30", "2010-08-01", "",
     {"2010-08-30..2010-08-30"}},
    {"NoSchoolEndReadsTheStartDay", "2010-09-01", "", "2010-09-24", "2010-08-01", {"2010-09-01..2010-09-01"}},
    {"NoSchoolDatesReadEverythingAtOnce", "", "", "2010-09-24", "2010-09-06", {".."}},
    {"SchoolStartDayZeroReadsUpToTheLimit", "0", "2010-09-24", "2011-01-01", "", {"..2010-09-24"}},
    {"MissingCursorWithADatedLimitIsOneOpenWindow", "", "2010-09-24", "2011-01-01", "", {"..2010-09-24"}},
    {"CursorDayZeroIsNoCursor", "", "2010-09-24", "2011-01-01", "0", {"..2010-09-24"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, AttendanceWindows, ::testing::ValuesIn(kWindowCases),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
