/*
 * Shared steps for the student exports that restrict a query to the run's school, year and active
 * students. For each table layout, a Declare function adds the query columns and returns their
 * fields, which the caller later hands to the matching Match function for the joins and filters.
 * Two further helpers work through the engine itself, one filling its note field references and
 * one adding date conditions.
 */
#include "exports/students/StudentPlan.h"

#include <algorithm>

#include "dataaccess/ODBCQueryModel.h"
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"

namespace {

// A null or empty alias falls back to the table name, so the columns are still requested under a
// usable key.
const char* SchoolYearKey(const char* alias)
{
    return alias != nullptr && *alias != '\0' ? alias : "SCHOOL_YEAR";
}

}  // namespace

void AddYearChainTables(ExportPlan& plan, const char* schoolYearAlias)
{
    plan.AddTable("STU_YEAR", "stuyear", kYes);
    plan.AddTable("STU_SCHOOL", "stuSchool", kYes);
    plan.AddTable("SCHOOL_YEAR", schoolYearAlias, kYes);
}

// Needs the tables of AddYearChainTables in the plan, added with the same alias.
YearChainFields DeclareYearChainFields(ExportPlan& plan, const char* schoolYearAlias)
{
    const auto school =
        plan.AddQueryColumns("stuSchool", {{"FK_SCHOOL", kYes}, {"FK_STU_YEAR", kYes}, {"ACTIVE", kYes}});
    const auto year = plan.AddQueryColumns("stuyear", {{"FK_STU_BASE", kYes}, {"PK_ID", kYes}, {"YEAR", kYes}});
    ODBCField* schoolYearKey = plan.AddQueryColumns(SchoolYearKey(schoolYearAlias), {{"PK_ID", kYes}})[0];
    return {school[0], school[1], school[2], year[0], year[1], year[2], schoolYearKey};
}

// The joins run from student to year record to school record to school year; each builds on a
// table joined before it, so their order matters.
void MatchYearChain(ExpEngine& engine, ExportPlan& plan, const YearChainFields& chain, ODBCField* studentKey)
{
    plan.Join(studentKey, chain.student);
    plan.Join(chain.yearKey, chain.studentYear);
    plan.Join(chain.year, chain.schoolYearKey);
    plan.Match(chain.schoolYearKey, engine.schoolYear);
    plan.Match(chain.school, engine.schoolKey);
    plan.Match(chain.active, "IN", ExpEngine::ActiveStatusList);
}

StudentSchoolLink DeclareStudentSchoolLink(ExportPlan& plan)
{
    const auto f = plan.AddQueryColumns(
        "stuSchool", {{"STUDENT_ID", kYes}, {"START_YY", kYes}, {"SCHOOL", kYes}, {"ACTIVE", kYes}});
    return {f[0], f[1], f[2], f[3]};
}

// With a null studentStartYear the join is on the student alone.
void MatchStudentSchoolLink(ExpEngine& engine, ExportPlan& plan, const StudentSchoolLink& link,
                            ODBCField* studentKey, ODBCField* studentStartYear)
{
    if (studentStartYear != nullptr) {
        // Level 1 opens the ON clause that the year term joins and closes.
        engine.AddCondition(studentKey, link.student, ODBCConjunction("AND"), ODBCOperator("="), 1);
        plan.Join(studentStartYear, link.startYear);
    } else {
        plan.Join(studentKey, link.student);
    }
    plan.Match(link.startYear, engine.schoolYear);
    plan.Match(link.school, engine.schoolNumber);
    plan.Match(link.active, "IN", ExpEngine::ActiveStatusList);
}

// The array's order is the order in which FormatMedicationNote appends the fields.
void DeclareNoteUserFields(ExpEngine& engine, ExportPlan& plan, const char* table)
{
    const auto f = plan.AddQueryColumns(
        table, {{"USER_FLD1", kNo}, {"USER_FLD2", kNo}, {"USER_FLD3", kNo}, {"USER_FLD4", kNo}, {"USER_FLD5", kNo}});
    std::copy(f.begin(), f.end(), engine.userFieldRefs);
}

// Both bounds are inclusive and a NULL date leaves its side open: (start <= today OR start IS
// NULL) AND (end >= today OR end IS NULL).
void MatchInForceToday(ExpEngine& engine, ODBCField* start, ODBCField* end)
{
    const XString today = engine.TodayAsSQLDate();
    engine.AddCondition(start, ODBCConjunction("AND"), ODBCOperator("<="), ODBCValue(today), 1);
    engine.AddCondition(start, ODBCConjunction("OR"), ODBCOperator("IS"), ODBCValue("NULL"), 0);
    engine.AddCondition(end, ODBCConjunction("AND"), ODBCOperator(">="), ODBCValue(today), 1);
    engine.AddCondition(end, ODBCConjunction("OR"), ODBCOperator("IS"), ODBCValue("NULL"), 0);
}
