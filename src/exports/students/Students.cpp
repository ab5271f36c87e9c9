// ExpEngine's student demographics: Students.tef, one line per active
// record of a student at the run's school in the run's year. Every other
// student file refers to the students by the StdKey written here.
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"
#include "exports/students/StudentPlan.h"

namespace {

// Both layouts' column tables share these two formatters, so an ethnic or school code goes through
// the same lookup whether it comes from FK_ETHNIC or from ETHNIC.
const ValueFormatter kEthnic = Formatter(&ExpEngine::LookupEthnicLUT);
const ValueFormatter kSchool = Formatter(&ExpEngine::LookupSchoolLUT);

// The user-defined fields the columns feed: name, title, kind, format.
constexpr CustomFieldSpec kEthnicity2 = {"Ethnicity2", "2nd Ethnicity", "#custombasicfield", "NOFORMAT"};
// The four school specs, like kEthnicity2, serve both layouts' tables. A change here therefore
// alters the user-defined field for either source column, such as FK_NEXT_SCHOOL and NEXT_SCHOOL.
constexpr CustomFieldSpec kSchoolID = {"SchoolID", "School", "#customschoolfield", "NOFORMAT"};
constexpr CustomFieldSpec kPreviousSchool = {"PreviousSchool", "Previous School", "#customschoolfield", "NOFORMAT"};
constexpr CustomFieldSpec kNextSchool = {"NextSchool", "Next School", "#customschoolfield", "NOFORMAT"};
constexpr CustomFieldSpec kResidentSchool = {"ResidentSchool", "Resident School", "#customschoolfield", "NOFORMAT"};

// Order is the host's column order: the layout's own columns first, then
// the shared ones.
const ColumnSpec kNewStudentColumns[] = {
    {"stu", "PK_ID", nullptr, "StdKey", kYes, {}},
    {"stu", "FK_ETHNIC", kEthnic, "StdEthnicity", kNo, {}},
    {"stu", "FK_SECONDARY_ETHNIC", kEthnic, "StdEthnicity2", kNo, kEthnicity2},
    {"stu", "FK_CURRENT_SCHOOL", kSchool, "StdSchoolID", kNo, kSchoolID},
    {"stu", "FK_PREVIOUS_SCHOOL", kSchool, "StdPreviousSchool", kNo, kPreviousSchool},
    {"stu", "FK_NEXT_SCHOOL", kSchool, "StdNextSchool", kNo, kNextSchool},
    {"stu", "FK_RESIDENT_SCHOOL", kSchool, "StdResidentSchool", kNo, kResidentSchool},
    {"stuSchool", "FK_HOMEROOM", Formatter(&ExpEngine::LookupHomeroomLUT), "StdHRRoomNum", kNo, {}},
    {"stuSchool", "FK_STAFF", nullptr, "StdHRStaffRef", kNo, {}},
    {"stuSchool", "FK_SCHOOL_CALENDAR_NO", Formatter(&ExpEngine::LookupCalendarLUT), "StdCalRef", kNo, {}},
    {"stuSchool", "FK_LOCKER", Formatter(&ExpEngine::LookupLockerLUT), "StdLockerNum", kNo, {}},
    {"stuSchool", "FK_LOCKER", Formatter(&ExpEngine::LookupLockerCombinationLUT), "StdLockerCombo", kNo, {}},
    {"stuSchool", "FK_PROGRAM_CODE", Formatter(&ExpEngine::LookupProgramCodeLUT), "StdFK_PROGRAM_CODE", kNo,
     {"FK_PROGRAM_CODE", "Program", "#customschoolfield", "NOFORMAT"}},
    {"stuSchool", "FK_CLUSTER_CODE", Formatter(&ExpEngine::LookupClusterCodeLUT), "StdFK_CLUSTER_CODE", kNo,
     {"FK_CLUSTER_CODE", "Cluster", "#customschoolfield", "NOFORMAT"}},
    {"stuSchool", "FK_ADVANCED_PLACEMENT", nullptr, "StdFK_ADVANCED_PLACEMENT", kNo,
     {"FK_ADVANCED_PLACEMENT", "Adv. Placement", "#customschoolfield", "NOFORMAT"}},
};

// Feeds the same seven output columns, in the same order, as the first seven rows of
// kNewStudentColumns. The older layout adds no homeroom, staff, calendar, locker, program or
// cluster columns, so a reordering of the common rows has to be made in both tables.
const ColumnSpec kOldStudentColumns[] = {
    {"stu", "STUDENT_ID", nullptr, "StdKey", kYes, {}},
    {"stu", "ETHNIC", kEthnic, "StdEthnicity", kNo, {}},
    {"stu", "SECONDARY_ETHNIC", kEthnic, "StdEthnicity2", kNo, kEthnicity2},
    {"stu", "CURRENT_SCHOOL", kSchool, "StdSchoolID", kNo, kSchoolID},
    {"stu", "PREVIOUS_SCHOOL", kSchool, "StdPreviousSchool", kNo, kPreviousSchool},
    {"stu", "NEXT_SCHOOL", kSchool, "StdNextSchool", kNo, kNextSchool},
    {"stu", "RESIDENT_SCHOOL", kSchool, "StdResidentSchool", kNo, kResidentSchool},
};

// These rows name only the aliases "stu" and "stuSchool", which both layouts define: "stuSchool"
// is STU_SCHOOL in the newer one and STU_SCH in the older. In the older layout STUDENT_ID is
// written twice, as StdKey and again here as StdNum.
const ColumnSpec kSharedStudentColumns[] = {
    {"stu", "STUDENT_ID", nullptr, "StdNum", kNo, {}},
    {"stu", "LAST_NAME", nullptr, "StdLastName", kNo, {}},
    {"stu", "FIRST_NAME", nullptr, "StdFirstName", kNo, {}},
    {"stu", "MIDDLE_NAME", nullptr, "StdMiddleName", kNo, {}},
    {"stu", "NICKNAME", nullptr, "StdNickname", kNo, {}},
    {"stu", "SUFFIX", nullptr, "StdSuffix", kNo, {}},
    {"stu", "SEX", nullptr, "StdSex", kNo, {}},
    {"stu", "BIRTH_DATE", kDate, "StdBirthDate", kNo, {}},
    {"stu", "ORIGINAL_ENTRY_DATE", kDate, "StdEnterDate", kNo, {}},
    {"stu", "NOTES", nullptr, "StdNote", kNo, {}},
    {"stu", "STATE_STU_ID", nullptr, "StdStateID", kNo, {}},
    {"stu", "PREV_STU_ID", nullptr, "StdOtherID", kNo, {"OtherID", "Previous ID", "#customschoolfield", "NOFORMAT"}},
    {"stu", "EMAIL", nullptr, "StdEmail", kNo, {}},
    {"stuSchool", "YR_OF_GRAD", nullptr, "StdYR_OF_GRAD", kNo,
     {"YR_OF_GRAD", "YR_OF_GRAD", "#customschoolfield", "NOFORMAT"}},
    {"stuSchool", "ALTERNATIVE_PROGRAM", nullptr, "StdALTERNATIVE_PROGRAM", kNo,
     {"ALTERNATIVE_PROGRAM", "Alternative Pgm", "#customschoolfield", "NOFORMAT"}},
};

}  // namespace

// Builds one plan for either layout: the tables, the layout's own columns, the joins and filters,
// then the shared columns, the order and the write. The branches differ in the tables, the key
// field and how a student is tied to the school and year; everything after them relies only on
// "stu", "stuSchool" and the key's name.
void ExpEngine::CreateStudentBase()
{
    ExportPlan plan(*this, "Student Demographics", "Students.tef");
    plan.AddTable("STU_BASE", "stu", kYes);
    const bool newLayout = IsNewLayout("ExpEngine::CreateStudentBase");
    // The older layout keys its students by their number.
    const char* key = newLayout ? "PK_ID" : "STUDENT_ID";
    if (newLayout) {
        // AddYearChainTables would add all three tables as required, while here STU_SCHOOL is
        // added with kNo. The chain fields declared from it below are still required.
        plan.AddTable("STU_YEAR", "stuyear", kYes);
        plan.AddTable("STU_SCHOOL", "stuSchool", kNo);
        plan.AddTable("SCHOOL_YEAR", "", kYes);
        // The chain's fields are query-only: they join and filter but add nothing to the written
        // line, so the first written column is still StdKey.
        const YearChainFields chain = DeclareYearChainFields(plan, "");
        plan.AddColumns(kNewStudentColumns);
        // Ties stu.PK_ID to stuyear.FK_STU_BASE: a student with PK_ID 7 picks up the STU_YEAR rows
        // whose FK_STU_BASE is 7, and the chain then narrows them to the run's year, school and
        // active statuses.
        MatchYearChain(*this, plan, chain, plan.Field("stu", key));
    } else {
        // Takes the same alias as STU_SCHOOL in the other branch; without it the "stuSchool" rows
        // of the shared columns would have no table to refer to.
        plan.AddTable("STU_SCH", "stuSchool", kYes);
        plan.AddColumns(kOldStudentColumns);
        const StudentSchoolLink link = DeclareStudentSchoolLink(plan);
        // No start year of the student is passed, so the join has STUDENT_ID as its single term.
        // The year is still limited, by the filter on stuSchool.START_YY.
        MatchStudentSchoolLink(*this, plan, link, plan.Field("stu", key));
    }
    // The first row of either layout's table has already added this field as StdKey. It is kept in
    // the engine as well as used for the order below, and is set before the rows are written.
    studentKeyField = plan.Field("stu", key);
    // Added after the branch so that the layout's own columns come first in the file, the order
    // the tables above are laid out for.
    plan.AddColumns(kSharedStudentColumns);
    // Ordering by the key puts the lines of a student with several active records next to each
    // other.
    plan.OrderBy(studentKeyField);
    // Comes last, since the tables, columns, conditions and order must all be in the plan before
    // it runs; the filter then decides row by row which students are written.
    plan.Write(Filter(&ExpEngine::IsIncludedStudentRow));
}
