// ExpEngine's school calendar: Calendar.tef, with the calendar and
// calendar-day lookups the student, section and attendance steps read.
#include "dataaccess/ODBCQueryModel.h"
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"

namespace {

// START_YY and SCHOOL must stay in the list, as CreateSchoolCalendar looks both up by name for its
// conditions.
const ColumnSpec kOldCalendarColumns[] = {
    {"schcal", "CAL_CODE", nullptr, "CalKey", kNo, {}},
    {"schcal", "SCH_DATE", nullptr, "CalDate", kNo, {}},
    {"schcal", "DAY_TYPE", nullptr, "CalDateDayRef", kNo, {}},
    {"schcal", "EVENT", nullptr, "CalDateDesc", kNo, {}},
    {"schcal", "TRACK_CODE", nullptr, "TRACK_CODE", kNo, {}},
    {"schcal", "EVENT_DURATION", nullptr, "EVENT_DURATION", kNo, {}},
    {"schcal", "START_YY", nullptr, "START_YY", kNo, {}},
    {"schcal", "SCHOOL", nullptr, "SCHOOL", kNo, {}},
};

}  // namespace

void ExpEngine::CreateSchoolCalendar(bool write)
{
    // The calendar's bell column shows bell codes, not bell keys.
    if (bellLUT.Count() == 0) {
        // Done before the calendar's own plan is opened, and without writing BellSchedule.tef. A
        // lookup already filled by the bell step is not read again.
        CreateBellSchedule(false);
    }
    ExportPlan plan(*this, "School Calendar", "Calendar.tef");
    if (IsNewLayout("ExpEngine::CreateSchoolCalendar")) {
        // Both tables are optional, but only a missing SCHOOL_CALENDAR ends the step here. The
        // lookups then get no rows and the dates are not noted as read.
        const bool days = plan.AddTable("SCHOOL_CALENDAR", "schcal", kNo) != nullptr;
        plan.AddTable("SCHOOL_CALENDAR_NO", "calno", kNo);
        if (!days) {
            plan.End();
            return;
        }
        calendarDescField = plan.AddColumn({"calno", "CALENDAR_NO_DESC", nullptr, "CalKey", kNo, {}});
        // This field serves three times: as the CalID column, as the day's side of the join and as
        // the key of the calendar lookup.
        calendarNoField = plan.AddColumn({"schcal", "FK_SCHOOL_CALENDAR_NO", nullptr, "CalID", kYes, {}});
        ODBCField* calendarKey = plan.AddQueryColumns("calno", {{"PK_ID", kYes}})[0];
        // The day joins its calendar on both the calendar and the bell code.
        AddCondition(calendarNoField, calendarKey, ODBCConjunction("AND"), ODBCOperator("="), 1);
        // Selected for the day lookup's key, not written to the file.
        calendarDayIdField = plan.AddQueryColumns("schcal", {{"PK_ID", kYes}})[0];
        plan.AddColumn({"schcal", "DAY_POSSIBLE", Formatter(&DataAccessBase::FormatInt), "CalDateAttValue", kNo, {}});
        calendarDateField =
            plan.AddColumn({"schcal", "CALENDAR_DATE", Formatter(&DataAccessBase::FormatDate), "CalDate", kNo, {}});
        plan.AddColumn({"schcal", "DAY_CYCLE", Formatter(&ExpEngine::FormatDayCycle), "CalDateDayRef", kNo, {}});
        ODBCField* calendarBell = plan.AddQueryColumns("calno", {{"FK_BELLCODE", kYes}})[0];
        ODBCField* dayBell =
            plan.AddColumn({"schcal", "FK_BELLCODE", Formatter(&ExpEngine::FormatBellRef), "CalDateBellRef", kYes, {}});
        // Second half of the pair begun above. A day with calendar 3 and bell code 5 matches
        // calendar 3 only if that calendar's own bell code is 5.
        plan.Join(dayBell, calendarBell);
        // Year and school are conditions on the calendar, so its days are narrowed through the
        // join.
        plan.AddQueryColumns("calno",
                             {{"YEAR", kYes, RunValue::SchoolYear}, {"FK_SCHOOL", kYes, RunValue::SchoolKey}});
        plan.OrderBy(calendarDescField);
        plan.OrderBy(calendarDateField);
        // Without the date field the days' lookup holds no dates.
        const bool dates = calendarDateField != nullptr;
        if (write) {
            plan.Write(Filter(&ExpEngine::AddCalendarLUTRows));
        } else {
            plan.ForEachRecord([this] { AddCalendarLUTRows(); });
            plan.EndLookupOnly();
        }
        // Noted after the records have gone through, and even if there were none, so a table
        // without days still counts as read.
        if (dates) {
            calendarDateLUT.NoteTableRead();
        }
        return;
    }
    // The older layout has no lookups to fill: its file is always written.
    if (plan.AddTable("SCH_CAL", "schcal", kNo) == nullptr) {
        plan.End();
        return;
    }
    plan.AddColumns(kOldCalendarColumns);
    plan.Match(plan.Field("schcal", "START_YY"), schoolYear);
    plan.Match(plan.Field("schcal", "SCHOOL"), schoolNumber);
    plan.Write(nullptr);
}

// One pass over the days fills both lookups. Both calls return true, so as a filter this keeps
// every line.
bool ExpEngine::AddCalendarLUTRows()
{
    AddCalendarLUTRow();
    return AddCalendarDateLUTRow();
}

// Maps the calendar's key to its description, which Section1.tef shows for a course's calendar.
// Rows are days, so a calendar of 180 days adds the same pair 180 times.
bool ExpEngine::AddCalendarLUTRow()
{
    if (calendarNoField != nullptr) {
        calendarLUT.Add(GetFieldString(calendarNoField), GetFieldString(calendarDescField));
    }
    return true;
}

// Maps the day's key to its date as text in the run's date format, not as a date value, so readers
// of the lookup get that format.
bool ExpEngine::AddCalendarDateLUTRow()
{
    if (calendarDayIdField != nullptr) {
        calendarDateLUT.Add(GetFieldString(calendarDayIdField), GetFieldDate(calendarDateField).Format(dateFormat_));
    }
    return true;
}

// Only a value of exactly "*" becomes empty; "A" stays "A" and "*A" stays "*A".
XString ExpEngine::FormatDayCycle()
{
    const XString text = FormatText();
    return text == "*" ? XString() : text;
}
