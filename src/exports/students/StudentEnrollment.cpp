// ExpEngine's enrolment and special education: StuEnrollment.tef and
// StuSpecialEd.tef from the enrolment records under the students' school
// records of the year. Tables of the newer layout only: on the older one
// the first missing table throws and the run's guard skips the file.
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"
#include "exports/students/StudentPlan.h"

namespace {

constexpr const char* kSchoolField = "#customschoolfield";
constexpr const char* kNoFormat = "NOFORMAT";

// Order is the host's.
const ColumnSpec kEnrollmentColumns[] = {
    {"stuenrollment", "FK_GRADE_LEVEL", Formatter(&ExpEngine::LookupGradeLevelLUT), "StdGradeLevel", kNo, {}},
    {"stuenrollment", "FK_VOTECH", Formatter(&ExpEngine::LookupVoTechLUT), "StdVotech", kNo,
     {"Votech", "Votech", kSchoolField, kNoFormat}},
    {"stuenrollment", "FK_SPECIAL_ED", Formatter(&DataAccessBase::FormatFilledYN), "StdIsESE", kNo, {}},
};

const ColumnSpec kSpecialEdColumns[] = {
    {"specialed", "SPECIAL_ED", nullptr, "StdSpEdCode", kYes, {"SpEdCode", "Sp.Ed Code", kSchoolField, kNoFormat}},
    {"specialed", "SPECIAL_ED_DESC", nullptr, "StdSpEd", kYes, {"SpEd", "Special Ed", kSchoolField, kNoFormat}},
    {"specialed", "SPECIAL_ED_WEIGHT", nullptr, "StdSpEdWeight", kYes,
     {"SpEdWeight", "Sp.Ed Weight", kSchoolField, kNoFormat}},
    {"specialed", "STATE_SPECIAL_ED", nullptr, "StdSpEdStateCode", kYes,
     {"SpEdStateCode", "Sp.Ed State Code", kSchoolField, kNoFormat}},
};

// The enrolment records of the run's active students, keyed StdKey. A join
// has to name a table the joins before it brought in, so the special
// education's programme join follows JoinChain.
class EnrollmentPlan {
public:
    EnrollmentPlan(ExpEngine& engine, const char* title, const char* file, bool specialEd)
        : engine_(engine), plan_(engine, title, file)
    {
        plan_.AddTable("STU_BASE", "stu", kYes);
        AddYearChainTables(plan_, "");
        plan_.AddTable("STU_ENROLLMENT", "stuenrollment", kYes);
        if (specialEd) {
            plan_.AddTable("SPECIAL_ED", "specialed", kYes);
        }
        chain_ = DeclareYearChainFields(plan_, "");
        schoolRecord_ = plan_.AddQueryColumns("stuSchool", {{"PK_ID", kYes}})[0];
        enrolledSchool_ = plan_.AddQueryColumns("stuenrollment", {{"FK_STU_SCHOOL", kYes}})[0];
        engine_.studentKeyField = plan_.AddColumn({"stu", "PK_ID", nullptr, "StdKey", kYes, {}});
    }

    ExportPlan& Plan() { return plan_; }

    // Student, year, school record and enrolment, at the run's school and
    // year, active.
    void JoinChain()
    {
        MatchYearChain(engine_, plan_, chain_, engine_.studentKeyField);
        plan_.Join(schoolRecord_, enrolledSchool_);
    }

    void Write()
    {
        plan_.OrderBy(engine_.studentKeyField);
        plan_.Write(Filter(&ExpEngine::IsIncludedStudentRow));
    }

private:
    ExpEngine& engine_;
    ExportPlan plan_;
    YearChainFields chain_{};
    ODBCField* schoolRecord_ = nullptr;
    ODBCField* enrolledSchool_ = nullptr;
};

}  // namespace

void ExpEngine::CreateStudentEnrollment()
{
    EnrollmentPlan enrollment(*this, "Student Enrollment", "StuEnrollment.tef", false);
    enrollment.Plan().AddColumns(kEnrollmentColumns);
    enrollment.JoinChain();
    enrollment.Write();
}

void ExpEngine::CreateStudentSpecialEd()
{
    EnrollmentPlan enrollment(*this, "Student Special Education", "StuSpecialEd.tef", true);
    ExportPlan& plan = enrollment.Plan();
    ODBCField* program = plan.AddQueryColumns("stuenrollment", {{"FK_SPECIAL_ED", kYes}})[0];
    ODBCField* programKey = plan.AddQueryColumns("specialed", {{"PK_ID", kYes}})[0];
    plan.AddColumns(kSpecialEdColumns);
    enrollment.JoinChain();
    plan.Join(program, programKey);
    enrollment.Write();
}
