// ExpEngine's immunisations: the immunisation types (MedHistTypes.tef) and
// the students' immunisations as medical history (StudentMedImmun.tef).
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"
#include "exports/school/SharedColumns.h"

namespace {

const ValueFormatter kCategory = Formatter(&ExpEngine::FormatImmunizationCategory);
const ValueFormatter kNote = Formatter(&ExpEngine::FormatNoteWithUserFields);

// Order is the host's column order.
const ColumnSpec kImmunizationTypes[] = {
    {"IMMUNIZATION", "PK_ID", nullptr, "MedHistTypeKey", kYes, {}},
    {"IMMUNIZATION", "IMMUNIZATION_CODE", nullptr, "MedHistTypeName", kYes, {}},
    {"IMMUNIZATION", "IMMUNIZATION_DESC", nullptr, "MedHistTypeNote", kYes, {}},
    {"IMMUNIZATION", "IMMUNIZATION_DISEASE", kCategory, "MedHistTypeCategoryNote", kNo, {}},
};

// After the student, the category and the running key; the user fields
// follow.
const ColumnSpec kStudentImmunizations[] = {
    {"STU_IMMUNIZATION", "FK_IMMUNIZATION", nullptr, "MedHistTypeRef", kNo, {}},
    {"STU_IMMUNIZATION", "IMMUNIZATION_NOTES", kNote, "MedHistNote", kNo, {}},
};

}  // namespace

void ExpEngine::CreateIMMUNIZATION()
{
    ExportPlan plan(*this, "Immunization", "MedHistTypes.tef");
    plan.AddTable("IMMUNIZATION", "", kYes);
    plan.AddColumns(kImmunizationTypes);
    plan.Write(nullptr);
}

void ExpEngine::CreateSTU_IMMUNIZATION()
{
    ExportPlan plan(*this, "Student Immunization", "StudentMedImmun.tef");
    plan.AddTable("STU_IMMUNIZATION", "", kYes);
    studentKeyField = plan.AddColumn({"STU_IMMUNIZATION", "FK_STU_BASE", nullptr, "MedHistStdRef", kYes, {}});
    plan.OrderBy(studentKeyField);
    plan.AddConstantColumn("MedHistTypeCategory", "IMMUN");
    plan.AddComputedColumn("MedHistKey", Formatter(&ExpEngine::FormatRunningNumber));
    plan.AddColumns(kStudentImmunizations);
    AddUserFieldColumns(*this, plan, "STU_IMMUNIZATION");
    // The table holds the medical records of every school and year: only
    // the run's own students may reach this school's files.
    plan.Write(Filter(&ExpEngine::IsIncludedStudentRow));
}

XString ExpEngine::FormatImmunizationCategory()
{
    const XString code = FormatText();
    if (code == "I") {
        return "Immunization";
    }
    if (code == "D") {
        return "Previous Disease";
    }
    return XString();
}
