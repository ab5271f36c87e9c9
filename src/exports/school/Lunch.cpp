// ExpEngine's lunch status: LunchCodes.tef with the status codes of the year,
// filling the lunch-status lookup, then StuLunchCodes.tef with the students'
// statuses from the year's food applications. Both read the newer layout's
// tables whatever the layout and have no school condition.
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"

namespace {

const ColumnSpec kLunchCodes[] = {
    {"FOOD_STATUS", "PK_ID", nullptr, "LunchKey", kYes, {}},
    {"FOOD_STATUS", "STATUS", nullptr, "LunchCode", kNo, {}},
    {"FOOD_STATUS", "STATUS_DESC", nullptr, "LunchName", kNo, {}},
    {"FOOD_STATUS", "STATUS_CATEGORY", nullptr, "STATUS_CATEGORY", kNo, {}},
    {"FOOD_STATUS", "STATE_CODE", nullptr, "STATE_CODE", kNo, {}},
};

// After the student key. The current status goes out as its raw id, the
// applied-for status as its code.
const ColumnSpec kStudentLunchStatus[] = {
    {"FOOD_APPLICATION", "FK_CURRENT_FOOD_STATUS", nullptr, "StdLunchCode", kNo, {}},
    {"FOOD_APPLICATION", "FK_FOOD_STATUS", Formatter(&ExpEngine::LookupLunchStatusLUT), "StdLunchFK_FOOD_STATUS", kNo,
     {"FK_FOOD_STATUS", "Lunch Status", "#customschoolfield", "LUNCH"}},
    {"FOOD_APPLICATION", "TEMPORARY_STATUS", Formatter(&DataAccessBase::FormatYN), "StdLunchTEMPORARY_STATUS", kNo,
     {"TEMPORARY_STATUS", "Lunch Status Temp", "#customschoolfield", "NOFORMAT"}},
    {"FOOD_APPLICATION", "TEMPORARY_STATUS_END_DATE", Formatter(&DataAccessBase::FormatDate),
     "StdLunchTEMPORARY_STATUS_END_DATE", kNo,
     {"TEMPORARY_STATUS_END_DATE", "Lunch Temp Ends", "#customschoolfield", "NOFORMAT"}},
    {"FOOD_APPLICATION", "CURRENT_STATUS_DATE", Formatter(&DataAccessBase::FormatDate),
     "StdLunchCURRENT_STATUS_DATE", kNo,
     {"CURRENT_STATUS_DATE", "Lunch Current Date", "#customschoolfield", "NOFORMAT"}},
};

}  // namespace

void ExpEngine::CreateFOOD_STATUS()
{
    ExportPlan plan(*this, "FOOD_STATUS", "LunchCodes.tef");
    plan.AddTable("FOOD_STATUS", "", kYes);
    plan.AddColumns(kLunchCodes);
    lunchStatusIdField = plan.Field("FOOD_STATUS", "PK_ID");
    lunchStatusCodeField = plan.Field("FOOD_STATUS", "STATUS");
    plan.AddQueryColumns("FOOD_STATUS", {{"YEAR", kYes, RunValue::SchoolYear}});
    plan.Write(Filter(&ExpEngine::AddLunchStatusLUTRow));
}

bool ExpEngine::AddLunchStatusLUTRow()
{
    if (lunchStatusIdField != nullptr) {
        lunchStatusLUT.Add(GetFieldString(lunchStatusIdField), GetFieldString(lunchStatusCodeField));
    }
    return true;
}

void ExpEngine::CreateStudentLunchCodes()
{
    ExportPlan plan(*this, "FOOD_APPLICATION", "StuLunchCodes.tef");
    plan.AddTable("FOOD_APPLICATION", "", kYes);
    plan.AddTable("FOOD_HOUSEHOLD_STUDENTS", "", kYes);
    ODBCField* household = plan.AddQueryColumns("FOOD_HOUSEHOLD_STUDENTS", {{"FK_FOOD_APPLICATION", kYes}})[0];
    ODBCField* application = plan.AddQueryColumns("FOOD_APPLICATION", {{"PK_ID", kYes}})[0];
    studentKeyField = plan.AddColumn({"FOOD_HOUSEHOLD_STUDENTS", "FK_STU_BASE", nullptr, "StdKey", kYes, {}});
    plan.OrderBy(studentKeyField);
    plan.AddColumns(kStudentLunchStatus);
    plan.Join(application, household);
    plan.AddQueryColumns("FOOD_APPLICATION", {{"YEAR", kYes, RunValue::SchoolYear}});
    plan.Write(Filter(&ExpEngine::IsIncludedStudentRow));
}
