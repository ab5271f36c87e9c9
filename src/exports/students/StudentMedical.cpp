// ExpEngine's medications and physicals of the newer tables: the
// medications in force today as medical conditions with a composed note
// (StuMedication.tef) and the physical examinations at the school as
// medical history (StuPhysical.tef). Neither tests the layout: on a
// database without these tables the first table throws and the run's guard
// skips the file.
#include <algorithm>

#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"
#include "exports/students/StudentPlan.h"

namespace {

constexpr CustomFieldSpec UserField(const char* name)
{
    return {name, name, "#customschoolfield", "NOFORMAT"};
}

const ColumnSpec kPhysicalKeyAndDate[] = {
    {"STU_PHYSICAL", "PK_ID", nullptr, "MedHistKey", kYes, {}},
    {"STU_PHYSICAL", "EXAM_DATE", Formatter(&DataAccessBase::FormatDate), "MedHistDate", kNo, {}},
};

const ColumnSpec kPhysicalNoteAndUserFields[] = {
    {"STU_PHYSICAL", "PHYSICAL_NOTES", Formatter(&ExpEngine::FormatNoteWithUserFields), "MedHistNote", kNo, {}},
    {"STU_PHYSICAL", "USER_FLD1", nullptr, "USER_FLD1", kNo, UserField("USER_FLD1")},
    {"STU_PHYSICAL", "USER_FLD2", nullptr, "USER_FLD2", kNo, UserField("USER_FLD2")},
    {"STU_PHYSICAL", "USER_FLD3", nullptr, "USER_FLD3", kNo, UserField("USER_FLD3")},
    {"STU_PHYSICAL", "USER_FLD4", nullptr, "USER_FLD4", kNo, UserField("USER_FLD4")},
    {"STU_PHYSICAL", "USER_FLD5", nullptr, "USER_FLD5", kNo, UserField("USER_FLD5")},
};

}  // namespace

void ExpEngine::CreateSTU_MEDICATION()
{
    ExportPlan plan(*this, "Student Medications", "StuMedication.tef");
    plan.AddTable("STU_MEDICATION", "", kYes);
    plan.AddTable("MEDICATION", "", kYes);
    studentKeyField = plan.AddColumn({"STU_MEDICATION", "FK_STU_BASE", nullptr, "MedConditStdRef", kYes, {}});
    plan.OrderBy(studentKeyField);
    ODBCField* medication = plan.AddQueryColumns("STU_MEDICATION", {{"FK_MEDICATION", kYes}})[0];
    ODBCField* medicationKey = plan.AddColumn(
        {"MEDICATION", "PK_ID", nullptr, "PK_ID", kNo, {"PK_ID", "PK_ID", "#customschoolfield", "NOFORMAT"}});
    plan.Join(medication, medicationKey);
    const auto dates = plan.AddQueryColumns("STU_MEDICATION", {{"START_DATE", kYes}, {"END_DATE", kYes}});
    MatchInForceToday(*this, dates[0], dates[1]);
    plan.AddConstantColumn("MedConditTypeRef", "MEDICATION");
    medicationNoteFields[0] = plan.AddColumn(
        {"STU_MEDICATION", "MEDICATION_NOTES", Formatter(&ExpEngine::FormatMedicationNote), "MedConditNote", kNo, {}});
    // The note's other parts, in the order of the note references.
    medicationNoteFields[1] = plan.AddQueryColumns("MEDICATION", {{"MEDICATION_DESC", kNo}})[0];
    const auto parts = plan.AddQueryColumns("STU_MEDICATION", {{"MEDICATION_TYPE", kNo},
                                                               {"DOSAGE", kNo},
                                                               {"FREQUENCY", kNo},
                                                               {"AUTHORIZED_BY", kNo},
                                                               {"AUTHORIZATION_DATE", kNo},
                                                               {"ALLERGIES", kNo}});
    std::copy(parts.begin(), parts.end(), medicationNoteFields + 2);
    DeclareNoteUserFields(*this, plan, "STU_MEDICATION");
    plan.Write(Filter(&ExpEngine::IsIncludedStudentRow));
}

XString ExpEngine::FormatMedicationNote()
{
    // A label stands only after a part that is not empty.
    const XString type = GetFieldText(medicationNoteFields[2]);
    XString note = type.Length() != 0 ? XString("Type: ") + type : XString();
    note = JoinNonEmpty(note, ": ", GetFieldText(medicationNoteFields[1]));
    note = JoinNonEmpty(note, "; Dosage: ", GetFieldText(medicationNoteFields[3]));
    note = JoinNonEmpty(note, "; Freq: ", GetFieldText(medicationNoteFields[4]));
    note = JoinNonEmpty(note, "; Authorized By: ", GetFieldText(medicationNoteFields[5]));
    // The host's label: two blanks, and the date as the reader gives it.
    note = JoinNonEmpty(note, "; Auth on  ", GetFieldText(medicationNoteFields[6]));
    note = JoinNonEmpty(note, "; Allergies: ", GetFieldText(medicationNoteFields[7]));
    note = JoinNonEmpty(note, "; Notes: ", GetFieldText(medicationNoteFields[0]));
    for (ODBCField* userField : userFieldRefs) {
        note = JoinNonEmpty(note, "; ", GetFieldText(userField));
    }
    return note;
}

void ExpEngine::CreateSTU_PHYSICAL()
{
    ExportPlan plan(*this, "Student Physical", "StuPhysical.tef");
    plan.AddTable("STU_PHYSICAL", "", kYes);
    studentKeyField = plan.AddColumn({"STU_PHYSICAL", "FK_STU_BASE", nullptr, "MedHistStdRef", kYes, {}});
    plan.OrderBy(studentKeyField);
    plan.AddQueryColumns("STU_PHYSICAL", {{"FK_SCHOOL", kYes, RunValue::SchoolKey}});
    plan.AddColumns(kPhysicalKeyAndDate);
    plan.AddConstantColumn("MedHistTypeRef", "PHYSICAL");
    plan.AddConstantColumn("MedHistTypeCategory", "EXAM");
    plan.AddColumns(kPhysicalNoteAndUserFields);
    // The user fields stand in their own columns and again after the note.
    for (int i = 0; i < 5; ++i) {
        userFieldRefs[i] = plan.Field("STU_PHYSICAL", kPhysicalNoteAndUserFields[i + 1].field);
    }
    plan.Write(Filter(&ExpEngine::IsIncludedStudentRow));
}
