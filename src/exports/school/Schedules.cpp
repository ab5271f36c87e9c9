// ExpEngine's schedules: the section meetings of SectionSchedule.tef and the
// students' places in them, StudentSched.tef. Both follow a schedule row to
// the student's school record of the run's school and year; the meetings
// read the period, term, room and staff lookups filled earlier in the run.
#include <cstddef>
#include <memory>
#include <vector>

#include "dataaccess/ODBCQueryModel.h"
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"

namespace {

// The fields a schedule row is followed through, in declaration order.
enum ChainField {
    kStuSchoolKey,
    kStuSchoolSchool,
    kStuSchoolYear,
    kStuYearStudent,
    kStuYearKey,
    kStuYearYear,
    kSchoolYearKey,
    kMeetsKey,
    kScheduleMeets,
    kScheduleStuSchool,
    kChainFieldCount
};

struct FieldName {
    const char* table;
    const char* field;
};

const FieldName kChainFields[kChainFieldCount] = {
    {"stuSchool", "PK_ID"},   {"stuSchool", "FK_SCHOOL"}, {"stuSchool", "FK_STU_YEAR"}, {"stuyear", "FK_STU_BASE"},
    {"stuyear", "PK_ID"},     {"stuyear", "YEAR"},        {"SCHOOL_YEAR", "PK_ID"},     {"MEETS", "PK_ID"},
    {"STU_SCHEDULE", "FK_MEETS"}, {"STU_SCHEDULE", "FK_STU_SCHOOL"},
};

using Chain = std::vector<ODBCField*>;

// The source tables of a schedule plan, all required, in the plan's order.
struct SourceTable {
    const char* name;
    const char* alias;
};

const SourceTable kMeetingTables[] = {
    {"MEETS", ""},
    {"STU_BASE", "stu"},
    {"STU_YEAR", "stuyear"},
    {"STU_SCHOOL", "stuSchool"},
    {"SCHOOL_YEAR", ""},
    {"STU_SCHEDULE", ""},
};

const SourceTable kScheduleTables[] = {
    {"STU_SCHEDULE", ""},
    {"MEETS", ""},
    {"STU_BASE", "stu"},
    {"STU_YEAR", "stuyear"},
    {"STU_SCHOOL", "stuSchool"},
    {"SCHOOL_YEAR", ""},
};

template <std::size_t N>
void AddTables(ExportPlan& plan, const SourceTable (&tables)[N])
{
    for (const SourceTable& table : tables) {
        plan.AddTable(table.name, table.alias, kYes);
    }
}

// Student to year to school record to schedule row to meeting, at the run's
// school and in its year. No status condition: the student files filter by
// the inclusion lookup, the meetings count every scheduled student.
void FollowSchedules(ExportPlan& plan, ODBCField* student, const Chain& f, const XString& schoolKey,
                     const XString& schoolYear)
{
    plan.Join(student, f[kStuYearStudent]);
    plan.Join(f[kStuYearYear], f[kSchoolYearKey]);
    plan.Join(f[kStuYearKey], f[kStuSchoolYear]);
    plan.Join(f[kStuSchoolKey], f[kScheduleStuSchool]);
    plan.Join(f[kScheduleMeets], f[kMeetsKey]);
    plan.Match(f[kStuSchoolSchool], schoolKey);
    plan.Match(f[kStuYearYear], schoolYear);
}

// Period, term and room are shown by the codes their exports wrote; the
// other instructor only when on the school's staff this year.
const ColumnSpec kMeetingColumns[] = {
    {"MEETS", "FK_SECTION", nullptr, "SecKey", kNo, {}},
    {"MEETS", "SUB_SECTION", nullptr, "SecSUB_SECTION", kNo,
     {"SUB_SECTION", "Sub Section", "#customsecfield", "NOFORMAT"}},
    {"MEETS", "FK_PERIOD", Formatter(&ExpEngine::LookupPeriodLUT), "SecPerRef", kNo, {}},
    {"MEETS", "FK_SEMESTER", Formatter(&ExpEngine::LookupTermLUT), "SecTermRef", kNo, {}},
    {"MEETS", "DAYS", nullptr, "SecDayGroup", kNo, {}},
    {"MEETS", "FK_ROOM", Formatter(&ExpEngine::FormatRoomRef), "SecRoomRef", kNo, {}},
    {"MEETS", "FK_STAFF", nullptr, "SecStaffRef", kNo, {}},
    {"MEETS", "FK_OTHER_INSTR_ID", Formatter(&ExpEngine::CheckStaffKey), "SecFK_OTHER_INSTR_ID", kNo,
     {"FK_OTHER_INSTR_ID", "Instructor", "#customsecfield", "STAFF"}},
};

}  // namespace

void ExpEngine::CreateSectionSchedules()
{
    // Fields the conditions alone use: outside the SELECT list, so that a
    // meeting is one line however many students it has. They outlive the
    // plan, whose conditions borrow them.
    std::vector<std::unique_ptr<ODBCField>> conditionOnly;
    ExportPlan plan(*this, "Meets", "SectionSchedule.tef");
    const auto conditionField = [&](const FieldName& name) {
        auto* table = static_cast<ODBCTable*>(plan.Table(name.table));
        conditionOnly.push_back(std::make_unique<ODBCField>(table, name.field, -1));
        return conditionOnly.back().get();
    };
    AddTables(plan, kMeetingTables);
    Chain chain;
    for (const FieldName& name : kChainFields) {
        chain.push_back(conditionField(name));
    }
    ODBCField* student = conditionField({"stu", "PK_ID"});
    plan.AddColumns(kMeetingColumns);
    plan.OrderBy(plan.Field("MEETS", "FK_SECTION"));
    FollowSchedules(plan, student, chain, schoolKey, schoolYear);
    plan.Write(nullptr);
}

void ExpEngine::CreateSTU_SCHEDULE()
{
    ExportPlan plan(*this, "Student Schedule", "StudentSched.tef");
    AddTables(plan, kScheduleTables);
    Chain chain;
    for (const FieldName& name : kChainFields) {
        chain.push_back(plan.AddQueryColumns(name.table, {{name.field, kYes}})[0]);
    }
    plan.AddColumn({"MEETS", "FK_SECTION", nullptr, "StdSecRef", kNo, {}});
    studentKeyField = plan.AddColumn({"stu", "PK_ID", nullptr, "StdKey", kYes, {}});
    FollowSchedules(plan, studentKeyField, chain, schoolKey, schoolYear);
    plan.OrderBy(studentKeyField);
    plan.Write(Filter(&ExpEngine::IsIncludedStudentRow));
}
