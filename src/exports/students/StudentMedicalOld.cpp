// ExpEngine's medical records of the older layout: the one wide STUD_MED
// table cut into the medical alert, medical note, dentist and eye-doctor
// files. A database without STUD_MED skips all four and the run goes on.
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"

namespace {

const ColumnSpec kStudentKey = {"stumed", "STUDENT_ID", nullptr, nullptr, kYes, {}};

const ColumnSpec kMedAlertColumns[] = {
    {"stumed", "MED_ALERT", nullptr, "StdMedAlert", kNo, {}},
    {"stumed", "HOSPITAL_NAME", nullptr, "StdHospital", kNo, {"Hospital", "Hospital", "#custombasicfield", "NOFORMAT"}},
    {"stumed", "PERMISSION2TREAT", nullptr, "StdTreat", kNo, {"Treat", "Can Treat", "#custombasicfield", "NOFORMAT"}},
};

// A provider kept in STUD_MED's own columns, written as a contact of the
// student under a fixed key word.
struct OldProvider {
    const char* title;
    const char* file;
    const char* method;
    const char* keyWord;
    const char* firstName;
    const char* lastName;
    const char* phone;
    const char* areaCode;
};

const OldProvider kDentist = {"Student Dentist",  "StudentDentist.tef", "ExpEngine::CreateStudentDentist_old",
                              "Dentist",          "DENTIST_FIRST",      "DENTIST_LAST",
                              "DENTIST_PHONE",    "DENTIST_AREA_CODE"};
const OldProvider kEyeDoctor = {"Student Eye Doctor", "StuOptometrist.tef", "ExpEngine::CreateStudentEyeDoctor_old",
                                "Optometrist",        "EYE_DR_FIRST",       "EYE_DR_LAST",
                                "EYE_DR_PHONE",       "EYE_DR_AREA_CODE"};

// The four exports' common start: STUD_MED, and the student key as the
// first column. False when the database has no STUD_MED: the export is
// skipped and its table leaves the import with the plan.
bool StartStudMed(ExpEngine& engine, ExportPlan& plan, const char* method, const char* keyColumn)
{
    if (engine.schemaVersion != "old_1") {
        engine.LogAndThrow(5, "Stu Med does not exist for this version", method);
    }
    if (plan.AddTable("STUD_MED", "stumed", kNo) == nullptr) {
        engine.Log(5, "STUD_MED table does not exist, skipping", method);
        return false;
    }
    ColumnSpec key = kStudentKey;
    key.column = keyColumn;
    engine.studentKeyField = plan.AddColumn(key);
    return true;
}

void WriteStudMed(ExpEngine& engine, ExportPlan& plan)
{
    plan.OrderBy(engine.studentKeyField);
    plan.Write(Filter(&ExpEngine::IsIncludedStudentRow));
}

void CreateOldProvider(ExpEngine& engine, const OldProvider& provider)
{
    ExportPlan plan(engine, provider.title, provider.file);
    if (!StartStudMed(engine, plan, provider.method, "ConStdRef")) {
        return;
    }
    plan.AddConstantColumn("ConKey", provider.keyWord);
    plan.AddColumn({"stumed", provider.firstName, nullptr, "ConFirstName", kNo, {}});
    plan.AddColumn({"stumed", provider.lastName, nullptr, "ConLastName", kNo, {}});
    plan.AddColumn({"stumed", provider.phone, Formatter(&ExpEngine::FormatPhone_old), "ConPhone", kNo,
                    {"Phone", "Phone", "#customcomfield", "PHONE"}});
    // The raw area code goes out under its own name as well.
    engine.areaCodeField = plan.AddColumn({"stumed", provider.areaCode, nullptr, provider.areaCode, kNo, {}});
    WriteStudMed(engine, plan);
}

}  // namespace

void ExpEngine::CreateStudentMedAlert_old()
{
    ExportPlan plan(*this, "Student Medical Alert", "StuMedAlert.tef");
    if (!StartStudMed(*this, plan, "ExpEngine::CreateStudentMed", "StdKey")) {
        return;
    }
    plan.AddColumns(kMedAlertColumns);
    WriteStudMed(*this, plan);
}

void ExpEngine::CreateStudentMedNotes_old()
{
    ExportPlan plan(*this, "Student Medical Notes", "StuMedNotes.tef");
    if (!StartStudMed(*this, plan, "ExpEngine::CreateStudentMed", "NoteStdRef")) {
        return;
    }
    plan.AddComputedColumn("NoteKey", Formatter(&ExpEngine::FormatRunningNumber));
    plan.AddConstantColumn("NoteSeverity", "Alert");
    plan.AddConstantColumn("NoteTitle", "Medical Note");
    plan.AddColumn({"stumed", "MED_NOTES", Formatter(&DataAccessBase::FormatNoLineBreaks), "NoteContent", kNo, {}});
    WriteStudMed(*this, plan);
}

void ExpEngine::CreateStudentDentist_old()
{
    CreateOldProvider(*this, kDentist);
}

void ExpEngine::CreateStudentEyeDoctor_old()
{
    CreateOldProvider(*this, kEyeDoctor);
}
