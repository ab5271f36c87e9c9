// ExpEngine's conduct incidents: the school's incidents of the year
// (ConductIncident.tef) with one note each (ConductIncidentNotes.tef), the
// students' parts in them (StudentCndIncident.tef), and the students'
// infractions, each an incident of its own (StuInfraction.tef).
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"
#include "exports/school/SharedColumns.h"

namespace {

const ValueFormatter kNote = Formatter(&ExpEngine::FormatNoteWithUserFields);

// The host matches the incident fields' kind with its trailing blank; keep
// it. The context and infraction fields have the kind without it.
constexpr const char* kIncidentKind = "#customcndinfield ";
constexpr const char* kInfractionKind = "#customcndinfield";

// Order is the host's column order. The incident and the student incident
// files share the damage and the firearm columns, with their declarations.
const ColumnSpec kIncidentHead[] = {
    {"INCIDENT", "INCIDENT_NUMBER", kInt, "CndInCode", kNo, {}},
    {"INCIDENT", "PK_ID", nullptr, "CndInKey", kYes, {}},
    {"INCIDENT", "INCIDENT_DATE", Formatter(&DataAccessBase::FormatDate), "CndInDate", kNo, {}},
    {"INCIDENT", "INCIDENT_TIME", nullptr, "CndInTime", kNo, {}},
    {"INCIDENT", "FK_INCIDENT_LOCATION", Formatter(&ExpEngine::LookupIncidentLocationLUT), "CndInRoomRef", kNo, {}},
};

const ColumnSpec kDamageColumns[] = {
    {nullptr, "COST_OF_DAMAGES", kInt, "CndInDamages", kNo, {}},
    {nullptr, "REPORTED_TO_POLICE", kYN, "CndInPoliceCalled", kNo, {}},
    {nullptr, "ARREST_MADE", kYN, "CndInARREST_MADE", kNo, {"ARREST_MADE", "Arrest Made", kIncidentKind, "NOFORMAT"}},
    {nullptr, "NUMBER_OF_VICTIMS", kInt, "CndInNUMBER_OF_VICTIMS", kNo,
     {"NUMBER_OF_VICTIMS", "# Victims", kIncidentKind, "NOFORMAT"}},
    {nullptr, "COMPLAINT_FILED", kYN, "CndInCOMPLAINT_FILED", kNo,
     {"COMPLAINT_FILED", "Complaint Filed", kIncidentKind, "NOFORMAT"}},
};

const ColumnSpec kFirearmColumns[] = {
    {nullptr, "NUMBER_OF_NON_FIREARMS", kInt, "CndInNUMBER_OF_NON_FIREARMS", kNo,
     {"NUMBER_OF_NON_FIREARMS", "# Non-Firearms", kIncidentKind, "NOFORMAT"}},
    {nullptr, "NUMBER_OF_FIREARMS", kInt, "CndInNUMBER_OF_FIREARMS", kNo,
     {"NUMBER_OF_FIREARMS", "# Firearms", kIncidentKind, "NOFORMAT"}},
};

const ColumnSpec kIncidentContext[] = {
    {"INCIDENT", "FK_INFRACTION_CONTEXT", Formatter(&ExpEngine::LookupInfractionContextLUT), "CndInInfContext", kNo,
     {"InfContext", "Context", kInfractionKind, "NOFORMAT"}},
};

// Between the shared damage and firearm columns.
const ColumnSpec kStudentIncidentOutcome[] = {
    {"STU_INCIDENT", "FK_EDUCATION_PROVIDED", Formatter(&ExpEngine::LookupIncidentCustomLUT), "FK_EDUCATION_PROVIDED",
     kNo, {"FK_EDUCATION_PROVIDED", "FK_EDUCATION_PROVIDED", kIncidentKind, "NOFORMAT"}},
    {"STU_INCIDENT", "ALTERNATIVE_PLACEMENT", kYN, "CndInALTERNATIVE_PLACEMENT", kNo,
     {"ALTERNATIVE_PLACEMENT", "Alt Placement", kIncidentKind, "NOFORMAT"}},
    {"STU_INCIDENT", "PERMANENT_SUSPENSION", kYN, "CndInPERMANENT_SUSPENSION", kNo,
     {"PERMANENT_SUSPENSION", "Perm Suspension", kIncidentKind, "NOFORMAT"}},
};

const ColumnSpec kInfractionColumns[] = {
    {"STU_INFRACTION", "PK_ID", Formatter(&ExpEngine::FormatInfractionKey), "CndInKey", kYes, {}},
    {"STU_INFRACTION", "FK_STAFF", nullptr, "CndInReferrerStaffRef", kNo, {}},
    {"STU_INFRACTION", "FK_INFRACTION", nullptr, "CndInTypeRef", kNo, {}},
    {"STU_INFRACTION", "FK_WEAPON_TYPE", Formatter(&ExpEngine::LookupWeaponTypeLUT), "CndInWeaponCode", kNo, {}},
    {"STU_INFRACTION", "PRIMARY_INFRACTION", kYN, "CndInPRIMARY_INFRACTION", kNo,
     {"PRIMARY_INFRACTION", "Primary", kInfractionKind, "NOFORMAT"}},
    {"STU_INFRACTION", "INFRACTION_POINTS", kInt, "CndInINFRACTION_POINTS", kNo,
     {"INFRACTION_POINTS", "Inf. Points", kInfractionKind, "NOFORMAT"}},
    {"STU_INFRACTION", "FK_ALCOHOL_DRUG_TYPE", Formatter(&ExpEngine::LookupAlcoholDrugTypeLUT),
     "CndInALCOHOL_DRUG_TYPE", kNo, {"ALCOHOL_DRUG_TYPE", "Alc/Drug Type", kInfractionKind, "NOFORMAT"}},
    {"STU_INFRACTION", "FK_ALCOHOL_DRUG_TYPE", Formatter(&ExpEngine::IsAlcoholRelated), "CndInAlcoholRelated", kNo, {}},
    {"STU_INFRACTION", "FK_ALCOHOL_DRUG_TYPE", Formatter(&ExpEngine::IsDrugRelated), "CndInDrugRelated", kNo, {}},
    {"STU_INFRACTION", "STU_INFRACTION_NOTES", kNote, "CndInNote", kNo, {}},
};

}  // namespace

void ExpEngine::CreateINCIDENT()
{
    ExportPlan plan(*this, "Incidents", "ConductIncident.tef");
    plan.AddTable("INCIDENT", "", kYes);
    plan.AddColumns(kIncidentHead);
    AddColumnsOf(plan, "INCIDENT", kDamageColumns);
    AddColumnsOf(plan, "INCIDENT", kFirearmColumns);
    plan.AddColumns(kIncidentContext);
    plan.AddQueryColumns("INCIDENT", {{"YEAR", kYes, RunValue::SchoolYear}, {"FK_SCHOOL", kYes, RunValue::SchoolKey}});
    plan.Write(nullptr);
}

void ExpEngine::CreateSTU_INCIDENT()
{
    ExportPlan plan(*this, "Student Incident", "StudentCndIncident.tef");
    plan.AddTable("STU_INCIDENT", "", kYes);
    studentKeyField = plan.AddColumn({"STU_INCIDENT", "FK_STU_BASE", nullptr, "CndInPerpStdRef", kYes, {}});
    plan.OrderBy(studentKeyField);
    plan.AddColumn({"STU_INCIDENT", "FK_INCIDENT", nullptr, "CndInKey", kNo, {}});
    AddColumnsOf(plan, "STU_INCIDENT", kDamageColumns);
    plan.AddColumns(kStudentIncidentOutcome);
    AddColumnsOf(plan, "STU_INCIDENT", kFirearmColumns);
    plan.AddColumn({"STU_INCIDENT", "STU_INCIDENT_NOTES", Formatter(&DataAccessBase::FormatNoLineBreaks), "CndInNote",
                    kNo, {}});
    AddUserFieldColumns(*this, plan, "STU_INCIDENT");
    // The school's incidents of any year; the row filter keeps the run's
    // students.
    plan.AddQueryColumns("STU_INCIDENT", {{"FK_SCHOOL", kYes, RunValue::SchoolKey}});
    plan.Write(Filter(&ExpEngine::IsIncludedStudentRow));
}

void ExpEngine::CreateIncidentNotes()
{
    ExportPlan plan(*this, "Incident Notes", "ConductIncidentNotes.tef");
    plan.AddTable("INCIDENT", "", kYes);
    plan.AddColumn({"INCIDENT", "PK_ID", nullptr, "NoteCndInRef", kYes, {}});
    plan.AddComputedColumn("NoteKey", Formatter(&ExpEngine::FormatRunningNumber));
    plan.AddConstantColumn("NoteSeverity", "");
    plan.AddConstantColumn("NoteTitle", "Incident Note");
    plan.AddColumn({"INCIDENT", "INCIDENT_NOTES", kNote, "NoteContent", kNo, {}});
    AddUserFieldColumns(*this, plan, "INCIDENT");
    plan.AddQueryColumns("INCIDENT", {{"YEAR", kYes, RunValue::SchoolYear}, {"FK_SCHOOL", kYes, RunValue::SchoolKey}});
    plan.Write(nullptr);
}

void ExpEngine::CreateSTU_INFRACTION()
{
    ExportPlan plan(*this, "Student Infractions", "StuInfraction.tef");
    plan.AddTable("STU_INFRACTION", "", kYes);
    plan.AddColumns(kInfractionColumns);
    AddUserFieldQueries(*this, plan, "STU_INFRACTION");
    // The table names no student or school to restrict it by: every
    // infraction of the database is written.
    plan.Write(nullptr);
}

XString ExpEngine::FormatInfractionKey()
{
    // Infractions travel as incidents; the prefix keeps their keys apart.
    return XString("Inf_") + FormatText();
}
