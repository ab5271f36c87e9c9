// ExpEngine's medical providers of the newer layout: the doctor, optometrist,
// dentist and hospital named in a student's medical record, each written as
// a contact of the student whose ConKey is a fixed word for the kind of
// provider. One plan serves the four files; only the rows below differ.
#include "dataaccess/ODBCQueryModel.h"
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"
#include "exports/students/StudentPlan.h"

namespace {

constexpr CustomFieldSpec kPhone = {"Phone", "Phone", "#customcomfield", "PHONE"};

struct ProviderFile {
    const char* title;
    const char* file;
    const char* key;              // the ConKey word of every line
    ColumnSpec columns[4];        // the provider's columns, after ConStdRef
    const char* anyOf[3];         // a line needs one of these not null
};

// Phone numbers are written as stored, not laid out.
const ProviderFile kDoctor = {
    "Student Doctor",
    "StudentDoctor.tef",
    "Doctor",
    {{"STU_MEDICAL", "DOCTOR_FIRST", nullptr, "ConFirstName", kNo, {}},
     {"STU_MEDICAL", "DOCTOR_LAST", nullptr, "ConLastName", kNo, {}},
     {"STU_MEDICAL", "CLINIC_OR_PRIVATE", nullptr, "ConClinic", kNo,
      {"Clinic", "Clinic/Private", "#customcomfield", "NOFORMAT"}},
     {"STU_MEDICAL", "DOCTOR_PHONE", nullptr, "ConPhone", kNo, kPhone}},
    {"DOCTOR_FIRST", "DOCTOR_LAST", "DOCTOR_PHONE"},
};

const ProviderFile kOptometrist = {
    "Student Optometrist",
    "StuOptometrist.tef",
    "Optometrist",
    {{"STU_MEDICAL", "OPTOMETRIST_FIRST", nullptr, "ConFirstName", kNo, {}},
     {"STU_MEDICAL", "OPTOMETRIST_LAST", nullptr, "ConLastName", kNo, {}},
     {"STU_MEDICAL", "OPTOMETRIST_PHONE", nullptr, "ConPhone", kNo, kPhone}},
    {"OPTOMETRIST_FIRST", "OPTOMETRIST_LAST", "OPTOMETRIST_PHONE"},
};

const ProviderFile kDentist = {
    "Student Dentist",
    "StudentDentist.tef",
    "Dentist",
    {{"STU_MEDICAL", "DENTIST_FIRST", nullptr, "ConFirstName", kNo, {}},
     {"STU_MEDICAL", "DENTIST_LAST", nullptr, "ConLastName", kNo, {}},
     {"STU_MEDICAL", "DENTIST_PHONE", nullptr, "ConPhone", kNo, kPhone}},
    {"DENTIST_FIRST", "DENTIST_LAST", "DENTIST_PHONE"},
};

const ProviderFile kHospital = {
    "Student Hospital",
    "StuHospital.tef",
    "Hospital",
    {{"STU_MEDICAL", "HOSPITAL_NAME", nullptr, "ConHospital", kNo,
      {"Hospital", "Hospital", "#customcomfield", "NOFORMAT"}}},
    {"HOSPITAL_NAME"},
};

void WriteProviderFile(ExpEngine& engine, const ProviderFile& provider)
{
    ExportPlan plan(engine, provider.title, provider.file);
    AddYearChainTables(plan, "");
    plan.AddTable("STU_MEDICAL", "", kYes);
    const YearChainFields chain = DeclareYearChainFields(plan, "");
    plan.AddConstantColumn("ConKey", provider.key);
    engine.studentKeyField = plan.AddColumn({"STU_MEDICAL", "FK_STU_BASE", nullptr, "ConStdRef", kYes, {}});
    for (const ColumnSpec& column : provider.columns) {
        if (column.field != nullptr) {
            plan.AddColumn(column);
        }
    }
    MatchYearChain(engine, plan, chain, engine.studentKeyField);
    // One bracket: at least one of the fields is not null. A field the
    // database lacks has no condition to stand in and throws.
    int count = 0;
    while (count < 3 && provider.anyOf[count] != nullptr) {
        ++count;
    }
    for (int i = 0; i < count; ++i) {
        const bool last = i + 1 == count;
        engine.AddCondition(plan.Field("STU_MEDICAL", provider.anyOf[i]), ODBCConjunction(i == 0 ? "AND" : "OR"),
                            ODBCOperator("IS"), ODBCValue("NOT NULL"), last ? 0 : 1);
    }
    plan.OrderBy(engine.studentKeyField);
    // The designed extra run of the query; the writer's own run decides.
    engine.OpenTable(true);
    plan.Write(Filter(&ExpEngine::IsIncludedStudentRow));
}

}  // namespace

void ExpEngine::CreateStudentDoctor()
{
    WriteProviderFile(*this, kDoctor);
}

void ExpEngine::CreateStudentOptometrist()
{
    WriteProviderFile(*this, kOptometrist);
}

void ExpEngine::CreateStudentDentist()
{
    WriteProviderFile(*this, kDentist);
}

void ExpEngine::CreateStudentHospital()
{
    WriteProviderFile(*this, kHospital);
}
