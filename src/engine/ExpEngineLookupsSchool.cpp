// ExpEngine: the lookup builders of the school's people and structure: the
// included students and their row filter, schools, grade levels and staff,
// with the full-name formatter the staff table is made with.
#include "engine/ExpEngine.h"

#include "engine/ExportPlan.h"

// Turns the keys of students, schools, grade levels and staff into the texts the export needs, by
// filling member lookup tables from the source. A builder declares its tables and columns on an
// ExportPlan, reads the rows into its table and ends the plan. Columns come back in the order they
// were asked for, so the indexes used afterwards must follow the column lists. The student and
// staff builders ask IsNewLayout which set of tables to read. Some state lives in members:
// IsIncludedStudentRow reads through studentKeyField, and FormatFullName through the five name
// fields that BuildStaffLUT sets before it reads a row.
void ExpEngine::BuildIncludedStudentsLUT()
{
    const char* method = "ExpEngine::BuildIncludedStudentsLUT";
    ExportPlan plan(*this, "Student Inclusion", "");
    plan.AddTable("STU_BASE", "stubase", kYes);
    ODBCField* active = nullptr;
    if (IsNewLayout(method)) {
        // A table added with an alias is addressed by that alias from here on, and one added with
        // an empty alias by its own name.
        plan.AddTable("STU_SCHOOL", "stuschool", kYes);
        plan.AddTable("STU_YEAR", "", kYes);
        plan.AddTable("SCHOOL_YEAR", "", kYes);
        const auto student = plan.AddQueryColumns(
            "stubase", {{"PK_ID", kYes}, {"LAST_NAME", kNo}, {"FIRST_NAME", kNo}, {"MIDDLE_NAME", kNo}});
        const auto school = plan.AddQueryColumns("stuschool", {{"FK_SCHOOL", kYes}, {"FK_STU_YEAR", kYes}, {"ACTIVE", kYes}});
        const auto year = plan.AddQueryColumns("STU_YEAR", {{"FK_STU_BASE", kYes}, {"PK_ID", kYes}, {"YEAR", kYes}});
        const auto schoolYearKey = plan.AddQueryColumns("SCHOOL_YEAR", {{"PK_ID", kYes}});
        studentKeyField = student[0];
        active = school[2];
        // STU_SCHOOL holds no student key here, so the path runs through the year row: student to
        // STU_YEAR by FK_STU_BASE, then STU_YEAR to STU_SCHOOL by FK_STU_YEAR.
        plan.Join(student[0], year[0]);
        plan.Join(year[1], school[1]);
        plan.Join(year[2], schoolYearKey[0]);
        plan.Match(schoolYearKey[0], schoolYear);
        plan.Match(school[0], schoolKey);
    } else {
        plan.AddTable("STU_SCH", "stuschool", kYes);
        const auto student = plan.AddQueryColumns(
            "stubase", {{"STUDENT_ID", kYes}, {"LAST_NAME", kNo}, {"FIRST_NAME", kNo}, {"MIDDLE_NAME", kNo}});
        const auto school = plan.AddQueryColumns(
            "stuschool", {{"ACTIVE", kYes}, {"START_YY", kYes}, {"STUDENT_ID", kYes}, {"SCHOOL", kYes}});
        studentKeyField = student[0];
        active = school[0];
        // STU_SCH carries student, start year and school itself, so one join is enough and both
        // filters apply to that table.
        plan.Join(student[0], school[2]);
        plan.Match(school[1], schoolYear);
        plan.Match(school[3], schoolNumber);
    }
    // The column lists above end with their branch, so the names are fetched again by alias; both
    // layouts use the same three column names.
    ODBCField* const lastName = plan.Field("stubase", "LAST_NAME");
    ODBCField* const firstName = plan.Field("stubase", "FIRST_NAME");
    ODBCField* const middleName = plan.Field("stubase", "MIDDLE_NAME");
    plan.ForEachRecord([&] {
        const XString last = GetFieldString(lastName);
        const XString first = GetFieldString(firstName);
        const XString middle = GetFieldString(middleName);
        const XString key = GetFieldString(studentKeyField);
        // A row is dropped only when the key and all three name parts are empty.
        if (key.Length() == 0 && last.Length() == 0 && first.Length() == 0 && middle.Length() == 0) {
            return;
        }
        // The query does not filter on ACTIVE. Only students marked "A" enter the inclusion table,
        // where the key alone matters and the value stays empty, while names are kept for inactive
        // students too.
        if (GetFieldString(active) == "A") {
            includedStudentsLUT.Add(key, XString());
        }
        // Last name "Lee", first name "Ann" and middle name "B" give "Lee, Ann B".
        const XString name = JoinNonEmpty(JoinNonEmpty(last, ", ", first), " ", middle);
        if (name.Length() != 0) {
            studentNameLUT.Add(key, name);
        }
    });
    plan.End();
}

// Tests the current record of whichever query studentKeyField belongs to, so that member must
// point at a field of the query being read, and BuildIncludedStudentsLUT must have filled the
// table before.
bool ExpEngine::IsIncludedStudentRow()
{
    return includedStudentsLUT.Contains(GetFieldString(studentKeyField));
}

// Reads SCH_BASE without a school or year filter, so the table covers other schools than the one
// being exported. PK_ID is optional, and its absence changes what serves as the key.
void ExpEngine::BuildSchoolLUT()
{
    ExportPlan plan(*this, "School LUT", "");
    plan.AddTable("SCH_BASE", "", kYes);
    const auto f = plan.AddQueryColumns("SCH_BASE", {{"PK_ID", kNo}, {"SCHOOL", kYes}, {"NAME", kNo}});
    plan.ForEachRecord([&] {
        // Without a key column the number is the key and the name alone
        // the value.
        const XString number = GetFieldString(f[1]);
        // With PK_ID 12 and SCHOOL 045 the key is "12" and the code "045"; without the PK_ID
        // column the key is "045" and the code is empty.
        const XString key = f[0] != nullptr ? GetFieldString(f[0]) : number;
        const XString code = f[0] != nullptr ? number : XString();
        if (key.Length() == 0 && code.Length() == 0) {
            return;
        }
        schoolLUT.Add(key, DescriptionAndCode(GetFieldString(f[2]), code));
    });
    plan.End();
}

// Maps the grade level key to its code and description, and leaves the table untouched when the
// source has no GRADE_LEVEL.
void ExpEngine::BuildGradeLevelLUT()
{
    ExportPlan plan(*this, "Grade Level LUT", "");
    // The table is asked for as optional, so its absence shows as a null result. The plan is ended
    // on this path as well.
    if (plan.AddTable("GRADE_LEVEL", "gradelevel", kNo) == nullptr) {
        Log(7, "GRADE_LEVEL does not exist, skipping Grade Level LUT", "ExpEngine::BuildGradeLevelLUT");
        plan.End();
        return;
    }
    // YEAR and FK_SCHOOL carry their run value in the list instead of a separate Match call. They
    // still take up positions 1 and 2, which is why the code and description are f[3] and f[4].
    const auto f = plan.AddQueryColumns("gradelevel", {{"PK_ID", kYes},
                                                       {"YEAR", kNo, RunValue::SchoolYear},
                                                       {"FK_SCHOOL", kYes, RunValue::SchoolKey},
                                                       {"GRADE_LEVEL", kYes},
                                                       {"GRADE_LEVEL_DESC", kNo}});
    FillCodeTable(plan, gradeLevelLUT, f[0], f[3], f[4]);
    plan.End();
}

namespace {

// The staff of the school in the year, in either layout: the staff table,
// its assignments and the columns that join and filter them.
struct StaffPlan {
    const char* staff;
    const char* assignment;
    // Empty when the assignment table goes by its own name.
    const char* assignmentAlias;
    const char* key;
    const char* employeeNumber;
    const char* year;
    const char* school;
    // The column of the assignment table that holds the staff key.
    const char* assignedStaff;
    bool assignmentFirst;  // which side of the join condition comes first
};

// The values are matched to the members by position, and all but the last are plain strings, so a
// swapped pair would still compile and only fail against the database.
const StaffPlan kNewStaff = {"STAFF", "STAFF_ASSIGNMENT", "", "PK_ID", "EMPLOYEE_NUMBER",
                             "YEAR", "FK_SCHOOL", "FK_STAFF", true};
const StaffPlan kOldStaff = {"TCHMASTER", "TCH_ASSIGNMENT", "assign", "TEACHER_ID", "TCH_EMPNUM",
                             "START_YY", "SCHOOL", "TEACHER_ID", false};

}  // namespace

// Runs one query shape for both layouts, with the table and column names taken from the chosen
// StaffPlan. The join to the assignments limits the staff to those assigned to the school in the
// year.
void ExpEngine::BuildStaffLUT()
{
    ExportPlan plan(*this, "Staff LUT", "");
    const StaffPlan& p = IsNewLayout("ExpEngine::BuildStaffLUT") ? kNewStaff : kOldStaff;
    plan.AddTable(p.staff, "staff", kYes);
    plan.AddTable(p.assignment, p.assignmentAlias, kYes);
    // Columns must be asked for under the name the table was added with, which is the alias if
    // there is one.
    const char* assignmentKey = *p.assignmentAlias != '\0' ? p.assignmentAlias : p.assignment;
    const auto staff = plan.AddQueryColumns("staff", {{p.key, kYes},
                                                     {p.employeeNumber, kYes},
                                                     {"LAST_NAME", kYes},
                                                     {"FIRST_NAME", kYes},
                                                     {"MIDDLE_NAME", kYes},
                                                     {"PREFIX", kYes},
                                                     {"SUFFIX", kYes}});
    const auto assignment =
        plan.AddQueryColumns(assignmentKey, {{p.year, kYes}, {p.school, kYes}, {p.assignedStaff, kYes}});
    if (p.assignmentFirst) {
        plan.Join(assignment[2], staff[0]);
    } else {
        plan.Join(staff[0], assignment[2]);
    }
    // In the older layout the school key is the school's number.
    plan.Match(assignment[1], schoolKey);
    plan.Match(assignment[0], schoolYear);
    // FormatFullName takes no arguments and reads these members, so they must be set before the
    // rows are read. The indexes follow the column list above, where the last name comes first.
    prefixNameField = staff[5];
    firstNameField = staff[3];
    middleNameField = staff[4];
    lastNameField = staff[2];
    suffixNameField = staff[6];
    plan.ForEachRecord([&] {
        const XString staffKey = GetFieldString(staff[0]);
        if (staffKey.Length() != 0) {
            staffLUT.Add(staffKey, FormatFullName());
        }
    });
    plan.End();
}

// Builds the name from the current record of the query the five name fields belong to. An empty
// nameFormat_ gives prefix, first, middle, last and suffix in that order; otherwise the format is
// walked character by character.
XString ExpEngine::FormatFullName()
{
    const XString prefix = GetFieldString(prefixNameField);
    const XString first = GetFieldString(firstNameField);
    const XString middle = GetFieldString(middleNameField);
    const XString last = GetFieldString(lastNameField);
    const XString suffix = GetFieldString(suffixNameField);
    if (nameFormat_.Length() == 0) {
        const XString space(" ");
        return JoinNonEmpty(JoinNonEmpty(JoinNonEmpty(JoinNonEmpty(prefix, space, first), space, middle), space, last),
                            space, suffix);
    }
    XString name;
    // With the format "L, F M", the parts Dr, Ann, B, Lee and Jr give "Lee Jr, Dr Ann B": the
    // prefix travels with F and the suffix with L.
    for (const char* p = nameFormat_.CStr(); *p != '\0'; ++p) {
        switch (*p) {
        case 'F':
        case 'f':
            name += JoinNonEmpty(prefix, " ", first);
            break;
        case 'L':
        case 'l':
            name += JoinNonEmpty(last, " ", suffix);
            break;
        case 'M':
        case 'm':
            name += middle;
            break;
        default:
            // Other characters are copied as they stand, even beside an empty part. F, L and M in
            // either case are always placeholders and cannot be used as literal text.
            name += XString(*p);
        }
    }
    return name;
}
