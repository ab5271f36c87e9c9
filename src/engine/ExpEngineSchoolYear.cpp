// ExpEngine: the current school year of the school and the first and last
// days of its calendar.
#include "engine/ExpEngine.h"

#include "dataaccess/ODBCQueryModel.h"
#include "utility/XException.h"

namespace {

// Works out which school year the run covers and the first and last day of its calendar, with one
// query for each in either layout. LoadSchoolList must have run before, because the queries rely
// on the layout version and on the school's key and number, which it stores already quoted. The
// year comes next, since the date query filters on it. A year that cannot be found comes back as
// an empty string, while missing dates come back as false and Run goes on without them.
const char kSchoolYear[] = "ExpEngine::GetCurrentSchoolYear";
const char kSchoolDates[] = "ExpEngine::SetSchoolStartEndDates";

}  // namespace

// In the newer layout the year is the one flagged CURRENT_YEAR, and day plays no part. In the
// older layout it is the start year of the calendar row for day, or of the latest row when day is
// null or not in the calendar. The result is not quoted; Run adds the quotes.
XString ExpEngine::GetCurrentSchoolYear(XDate day)
{
    // Clears the reason of an earlier call, so that a later failure is not explained by an old
    // one.
    schoolYearFailure_ = XString();
    if (schoolKey.Length() == 0) {
        Log(3, "Error: school number PK_ID notset, cannot determine school year.", kSchoolYear);
        return XString();
    }
    Log(7, "Finding Current School Year", kSchoolYear);
    try {
        Connect(BuildConnectionString(dsn, user.CStr(), password.CStr()));
        ClearQuery();
        const ODBCConjunction kAnd("AND");
        const ODBCOperator kEquals("=");
        ODBCField* answer = nullptr;
        ODBCField* name = nullptr;
        const bool newLayout = IsNewLayout(kSchoolYear);
        if (newLayout) {
            auto* schYear = static_cast<ODBCTable*>(AddSourceTable("SCHOOL_YEAR", "schYear", true));
            auto* stuYear = static_cast<ODBCTable*>(AddSourceTable("STU_YEAR", "stuYear", true));
            auto* stuSchool = static_cast<ODBCTable*>(AddSourceTable("STU_SCHOOL", "stuSchool", true));
            answer = AddQueryField(schYear, "PK_ID", true);
            name = AddQueryField(schYear, "SCHOOL_YEAR", true);
            ODBCField* current = AddQueryField(schYear, "CURRENT_YEAR", true);
            ODBCField* stuYearKey = AddQueryField(stuYear, "PK_ID", true);
            ODBCField* stuYearYear = AddQueryField(stuYear, "YEAR", true);
            ODBCField* school = AddQueryField(stuSchool, "FK_SCHOOL", true);
            ODBCField* stuSchoolYear = AddQueryField(stuSchool, "FK_STU_YEAR", true);
            // The year is tied to the school through its students: SCHOOL_YEAR to STU_YEAR, and
            // that to STU_SCHOOL. A current year in which the school has no student rows is
            // therefore not found.
            AddCondition(answer, stuYearYear, kAnd, kEquals, 0);
            AddCondition(stuYearKey, stuSchoolYear, kAnd, kEquals, 0);
            AddCondition(school, kAnd, kEquals, ODBCValue(schoolKey), 0);
            AddCondition(current, kAnd, kEquals, ODBCValue("'Y'"), 0);
        } else {
            auto* cal = static_cast<ODBCTable*>(AddSourceTable("SCH_CAL", "cal", true));
            answer = AddQueryField(cal, "START_YY", true);
            // START_YY is both the key and the readable year in this layout.
            name = answer;
            ODBCField* school = AddQueryField(cal, "SCHOOL", true);
            ODBCField* date = AddQueryField(cal, "SCH_DATE", true);
            AddCondition(school, kAnd, kEquals, ODBCValue(schoolNumber), 0);
            // A null day leaves the date open, so the order below decides which row is taken.
            if (!day.IsNull()) {
                AddCondition(date, kAnd, kEquals, ODBCValue(SQLDate(day, 0)), 0);
            }
            // Puts the latest date first, the reverse of the order SetSchoolStartEndDates uses.
            AddOrder(date, true);
        }
        OpenQuery();
        if (!GetFirstRecord()) {
            // A day outside the calendar, such as 15 July, is looked up again without a date. If
            // the last calendar row is 14 June 2024 with START_YY 2023, the answer is 2023. The
            // second call has a null day, so this cannot repeat.
            if (!newLayout && !day.IsNull()) {
                return GetCurrentSchoolYear(XDate());
            }
            Log(3, "Error: Failed to find current year record.", kSchoolYear);
            return XString();
        }
        const XString id = GetFieldString(answer);
        if (id.Length() == 0) {
            Log(4, "Warning: Final year is blank.", kSchoolYear);
        } else {
            Log(7, XString("YearID:") + id, kSchoolYear);
            Log(7, XString("Year:") + GetFieldString(name), kSchoolYear);
        }
        CloseQuery();
        return id;
    } catch (const XRunFault&) {
        throw;
    } catch (const XException& e) {
        // The run fails without a year, saying why.
        Log(7, XString("Error Extracting School Year ") + e.what(), kSchoolYear);
        schoolYearFailure_ = ReasonOf(e);
    }
    return XString();
}

// Reads the rows in date order and takes the start from the first and the end from the last. It
// returns false when there are no rows or the source refuses the query; other failures pass
// through to the caller.
bool ExpEngine::SetSchoolStartEndDates()
{
    Log(7, "Finding Current School Year", kSchoolDates);
    try {
        Connect(BuildConnectionString(dsn, user.CStr(), password.CStr()));
        ClearQuery();
        const ODBCConjunction kAnd("AND");
        const ODBCOperator kEquals("=");
        ODBCField* start = nullptr;
        ODBCField* end = nullptr;
        if (schemaVersion == "new_1") {
            auto* calno = static_cast<ODBCTable*>(AddSourceTable("SCHOOL_CALENDAR_NO", "calno", true));
            ODBCField* year = AddQueryField(calno, "YEAR", true);
            start = AddQueryField(calno, "START_DATE", true);
            end = AddQueryField(calno, "END_DATE", true);
            ODBCField* school = AddQueryField(calno, "FK_SCHOOL", false);
            AddCondition(year, kAnd, kEquals, ODBCValue(schoolYear), 0);
            // Only the first and last rows are read, so a calendar with an empty date could
            // otherwise supply one of the two results.
            AddCondition(start, kAnd, ODBCOperator("IS"), ODBCValue("NOT NULL"), 0);
            AddCondition(end, kAnd, ODBCOperator("IS"), ODBCValue("NOT NULL"), 0);
            // FK_SCHOOL is optional; without it the calendars are chosen by year alone.
            if (school != nullptr) {
                AddCondition(school, kAnd, kEquals, ODBCValue(schoolKey), 0);
            }
            AddOrder(start, false);
        } else if (schemaVersion == "old_1") {
            auto* cal = static_cast<ODBCTable*>(AddSourceTable("SCH_CAL", "cal", true));
            ODBCField* year = AddQueryField(cal, "START_YY", false);
            ODBCField* school = AddQueryField(cal, "SCHOOL", false);
            start = AddQueryField(cal, "SCH_DATE", true);
            // The older calendar has a row per date, so one column gives both ends: rows from 5
            // September to 14 June yield exactly those two days.
            end = start;
            AddCondition(year, kAnd, kEquals, ODBCValue(schoolYear), 0);
            if (school != nullptr) {
                AddCondition(school, kAnd, kEquals, ODBCValue(schoolNumber), 0);
            }
            AddOrder(start, false);
        } else {
            CloseQuery();
            // Neither start nor end has been set on this path, so it must not reach the query
            // below.
            LogAndThrow(3, "No Version defined, cannot continue", kSchoolDates);
        }
        OpenQuery();
        if (!GetFirstRecord()) {
            Log(3, "Error finding first start date", kSchoolDates);
            return false;
        }
        // Must be read before GetLastRecord moves away from the first row.
        schoolStartDate = GetFieldDate(start);
        if (!GetLastRecord()) {
            Log(3, "Error finding last end date", kSchoolDates);
            return false;
        }
        schoolEndDate = GetFieldDate(end);
        CloseQuery();
        Disconnect();
        return true;
    } catch (const XSourceRefused& e) {
        // A calendar the source lacks. Any other failure fails the run:
        // without its dates the run would read other attendance windows.
        Log(7, XString("Error Extracting School Start/End Dates ") + e.what(), kSchoolDates);
    }
    return false;
}
