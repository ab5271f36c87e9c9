// ExpEngine's student alerts: the generic alert of each student as a note
// (StuAlert.tef, both layouts) and the medical alerts in force today as
// medical conditions (StuMedAlert.tef, newer layout; the older layout's
// come from its own medical table).
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"
#include "exports/students/StudentPlan.h"

void ExpEngine::CreateStudentAlert()
{
    ExportPlan plan(*this, "Student Alert", "StuAlert.tef");
    plan.AddTable("STU_BASE", "stu", kYes);
    const bool newLayout = IsNewLayout("ExpEngine::CreateStudentAlert");
    YearChainFields chain{};
    if (newLayout) {
        AddYearChainTables(plan, "");
        chain = DeclareYearChainFields(plan, "");
    } else {
        plan.AddTable("STU_SCH", "stuSchool", kYes);
    }
    studentKeyField = plan.AddColumn({"stu", newLayout ? "PK_ID" : "STUDENT_ID", nullptr, "NoteStdRef", kYes, {}});
    // Keys continue the run's one counter: note keys are unique in the set.
    plan.AddComputedColumn("NoteKey", Formatter(&ExpEngine::FormatRunningNumber));
    plan.AddColumn({"stu", "GENERIC_ALERT", Formatter(&DataAccessBase::FormatNoLineBreaks), "NoteContent", kNo, {}});
    plan.AddConstantColumn("NoteSeverity", "ALERT");
    plan.AddConstantColumn("NoteTitle", "Generic Alert");
    if (newLayout) {
        MatchYearChain(*this, plan, chain, studentKeyField);
    } else {
        ODBCField* startYear = plan.AddQueryColumns("stu", {{"START_YY", kYes}})[0];
        const StudentSchoolLink link = DeclareStudentSchoolLink(plan);
        MatchStudentSchoolLink(*this, plan, link, studentKeyField, startYear);
    }
    plan.OrderBy(studentKeyField);
    // The designed extra run of the query; the writer's own run decides.
    OpenTable(true);
    plan.Write(Filter(&ExpEngine::IsIncludedStudentRow));
}

void ExpEngine::CreateStudentMedAlerts()
{
    ExportPlan plan(*this, "Student Medical Alert", "StuMedAlert.tef");
    if (schemaVersion != "new_1") {
        LogAndThrow(5, "Med Alerts do not exist for this version", "ExpEngine::CreateStudentMedAlerts");
    }
    AddYearChainTables(plan, "schyear");
    plan.AddTable("STU_MED_ALERT", "stumed", kYes);
    const YearChainFields chain = DeclareYearChainFields(plan, "schyear");
    studentKeyField = plan.AddColumn({"stumed", "FK_STU_BASE", nullptr, "MedConditStdRef", kYes, {}});
    plan.AddConstantColumn("MedConditTypeRef", "Alert");
    plan.AddColumn(
        {"stumed", "ALERT_NOTES", Formatter(&ExpEngine::FormatNoteWithUserFields), "MedConditNote", kNo, {}});
    DeclareNoteUserFields(*this, plan, "stumed");
    plan.AddConstantColumn("MedConditSeverity", "ALERT");
    const auto dates = plan.AddQueryColumns("stumed", {{"START_DATE", kNo}, {"END_DATE", kNo}});
    MatchYearChain(*this, plan, chain, studentKeyField);
    MatchInForceToday(*this, dates[0], dates[1]);
    plan.OrderBy(studentKeyField);
    plan.Write(Filter(&ExpEngine::IsIncludedStudentRow));
}
