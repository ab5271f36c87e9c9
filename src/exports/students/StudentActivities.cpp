// ExpEngine's student activities: StuActivity.tef, each activity written as
// a section key of its own ("Act_" and the activity's key).
#include "dataaccess/ODBCQueryModel.h"
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"
#include "exports/students/StudentPlan.h"

namespace {

// Serves both layouts: it sits on the activity's PK_ID in the newer one and on ACTIVITY_CD in the
// older.
const ValueFormatter kActivityKey = Formatter(&ExpEngine::FormatActivityKey);

constexpr const char* kSchoolField = "#customschoolfield";
constexpr const char* kNoFormat = "NOFORMAT";

// Newer layout; order is the host's. The host reads StdSecRef here and
// SecStdRef in the older file: keep both names.
const ColumnSpec kNewActivityColumns[] = {
    {"stu", "PK_ID", nullptr, "StdSecRef", kYes, {}},
    {"activity", "PK_ID", kActivityKey, "SecKey", kNo, {"Activity", "Activity", kSchoolField, kNoFormat}},
    {"stuactivity", "START_DATE", kDate, "StdActivityStartDate", kNo, {}},
    {"stuactivity", "END_DATE", kDate, "StdActivityEndDate", kNo, {}},
    {"stuactivity", "USER_ACT_FLD1", nullptr, "StdUSER_ACT_FLD1", kNo,
     {"USER_ACT_FLD1", "User Field 1", kSchoolField, kNoFormat}},
    {"stuactivity", "USER_ACT_FLD2", nullptr, "StdUSER_ACT_FLD2", kNo,
     {"USER_ACT_FLD2", "User Field 2", kSchoolField, kNoFormat}},
    {"stuactivity", "USER_ACT_FLD3", nullptr, "StdUSER_ACT_FLD3", kNo,
     {"USER_ACT_FLD3", "User Field 3", kSchoolField, kNoFormat}},
    {"stuactivity", "USER_ACT_FLD4", nullptr, "StdUSER_ACT_FLD4", kNo,
     {"USER_ACT_FLD4", "User Field 4", kSchoolField, kNoFormat}},
    {"stuactivity", "USER_ACT_FLD5", nullptr, "StdUSER_ACT_FLD5", kNo,
     {"USER_ACT_FLD5", "User Field 5", kSchoolField, kNoFormat}},
};

// Older layout: its dates are written as the stored text, not in the
// writer's date format.
const ColumnSpec kOldActivityColumns[] = {
    {"stuactivity", "STUDENT_ID", nullptr, "SecStdRef", kNo, {}},
    {"activity", "ACTIVITY_CD", kActivityKey, "SecKey", kYes, {}},
    {"activity", "ACTIVITY_CD_DESC", nullptr, "SecName", kNo, {}},
    {"stuactivity", "START_DATE", nullptr, "SecStartDate", kNo, {}},
    {"stuactivity", "END_DATE", nullptr, "SecEndDate", kNo, {}},
};

}  // namespace

// The newer layout reaches the activity from the student through the year chain and the school
// record; the older one starts at STU_ACTIVITY, which holds the student id itself. Both branches
// set studentKeyField before the shared ordering uses it.
void ExpEngine::CreateStudentActivities()
{
    ExportPlan plan(*this, "Student Activities", "StuActivity.tef");
    if (IsNewLayout("ExpEngine::CreateStudentActivities")) {
        plan.AddTable("STU_BASE", "stu", kYes);
        AddYearChainTables(plan, "");
        plan.AddTable("STU_ACTIVITY", "stuactivity", kNo);
        plan.AddTable("ACTIVITY_CODE", "activity", kYes);
        // Declared now, turned into conditions only further down: MatchYearChain also needs
        // studentKeyField, which is looked up once the columns are declared.
        const YearChainFields chain = DeclareYearChainFields(plan, "");
        ODBCField* schoolRecord = plan.AddQueryColumns("stuSchool", {{"PK_ID", kYes}})[0];
        // record[0] leads to the school record and record[1] to the activity code, in the order
        // listed.
        const auto record = plan.AddQueryColumns("stuactivity", {{"FK_STU_SCHOOL", kYes}, {"FK_ACTIVITY_CODE", kYes}});
        const auto activity = plan.AddQueryColumns("activity", {{"YEAR", kYes}, {"FK_SCHOOL", kYes}});
        plan.AddColumns(kNewActivityColumns);
        studentKeyField = plan.Field("stu", "PK_ID");
        MatchYearChain(*this, plan, chain, studentKeyField);
        plan.Join(schoolRecord, record[0]);
        plan.Join(record[1], plan.Field("activity", "PK_ID"));
        // The year chain limits the student's records; these two conditions limit the activity
        // code itself to the run's year and school.
        plan.Match(activity[0], schoolYear);
        plan.Match(activity[1], schoolKey);
    } else {
        plan.AddTable("STU_ACTIVITY", "stuactivity", kYes);
        plan.AddTable("ACTIVITY_CD", "activity", kYes);
        plan.AddColumns(kOldActivityColumns);
        studentKeyField = plan.Field("stuactivity", "STUDENT_ID");
        const auto code = plan.AddQueryColumns("stuactivity", {{"ACTIVITY_CD", kYes}});
        ODBCField* activitySchool = plan.AddQueryColumns("activity", {{"SCHOOL", kYes}})[0];
        // record[1] serves twice, in the join to the activity's school and in the condition on the
        // run's school.
        const auto record = plan.AddQueryColumns("stuactivity", {{"START_YY", kYes}, {"SCHOOL", kYes}});
        // Both joins in one bracket of the ON clause.
        AddCondition(plan.Field("activity", "ACTIVITY_CD"), code[0], ODBCConjunction("AND"), ODBCOperator("="), 1);
        // The code alone is not enough: if two schools define the same ACTIVITY_CD, a student's
        // record would match both rows and be written twice, so the school has to agree too.
        plan.Join(activitySchool, record[1]);
        plan.Match(record[0], schoolYear);
        plan.Match(record[1], schoolNumber);
    }
    plan.OrderBy(studentKeyField);
    plan.Write(Filter(&ExpEngine::IsIncludedStudentRow));
}

// The prefix is put before the field's text, so key 42 becomes Act_42 and cannot coincide with a
// plain section key 42. An empty text gives the bare prefix.
XString ExpEngine::FormatActivityKey()
{
    return XString("Act_") + FormatText();
}
