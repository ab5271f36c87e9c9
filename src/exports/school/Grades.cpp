// ExpEngine's grades of the school year: StudentGrades.tef with the numeric
// grades and StudentGrades2.tef with the grade comments, one shape for both.
// They read the newer layout's tables whatever the layout: on an older
// database the missing tables make them throw.
#include "engine/ExpEngine.h"
#include "engine/ExportPlan.h"

namespace {

// What tells the two files apart.
struct GradeFile {
    const char* title;
    const char* file;
    bool comments;
    const char* kind;
    const char* kindType;
};

const GradeFile kNumericGrades = {"Student Grades", "StudentGrades.tef", false, "Grade", "NUMERIC"};
const GradeFile kGradeComments = {"Student Grade Comments", "StudentGrades2.tef", true, "Comment", "COMMENT"};

const ColumnSpec kNumericValue = {"STU_GRADE_DETAIL", "NUMERIC_GRADE", Formatter(&DataAccessBase::FormatInt),
                                  "GrdValue", kNo, {}};
const ColumnSpec kCommentValue = {"STU_GRADE_COMMENT", "FK_GRADE_COMMENT", Formatter(&ExpEngine::LookupGradeCommentLUT),
                                  "GrdValue", kNo, {}};

// Every grade detail (or comment of one) of the students' records at the
// school in the year; the inclusion lookup decides which students count.
void WriteGrades(ExpEngine& engine, const GradeFile& grades)
{
    ExportPlan plan(engine, grades.title, grades.file);
    plan.AddTable("STU_YEAR", "stuyear", kYes);
    plan.AddTable("STU_SCHOOL", "stuSchool", kYes);
    plan.AddTable("SCHOOL_YEAR", "", kYes);
    plan.AddTable("STU_GRADE_DETAIL", "", kYes);
    plan.AddTable("STU_GRADE", "", kYes);
    if (grades.comments) {
        plan.AddTable("STU_GRADE_COMMENT", "", kYes);
    }

    const auto school =
        plan.AddQueryColumns("stuSchool", {{"PK_ID", kYes}, {"FK_SCHOOL", kYes}, {"FK_STU_YEAR", kYes}});
    engine.studentKeyField = plan.AddColumn({"stuyear", "FK_STU_BASE", nullptr, "GrdStdRef", kYes, {}});
    const auto year = plan.AddQueryColumns("stuyear", {{"PK_ID", kYes}, {"YEAR", kYes}});
    ODBCField* schoolYearKey = plan.AddQueryColumns("SCHOOL_YEAR", {{"PK_ID", kYes}})[0];
    plan.AddColumn({"STU_GRADE", "FK_SECTION", nullptr, "GrdSecRef", kNo, {}});
    const auto grade = plan.AddQueryColumns("STU_GRADE", {{"FK_STU_SCHOOL", kYes}, {"PK_ID", kYes}});
    ODBCField* detailGrade = plan.AddQueryColumns("STU_GRADE_DETAIL", {{"FK_STU_GRADE", kYes}})[0];
    // Selecting the detail's key keeps every comment row its own line.
    ODBCField* detailKey = grades.comments ? plan.AddQueryColumns("STU_GRADE_DETAIL", {{"PK_ID", kYes}})[0] : nullptr;
    plan.AddColumn({"STU_GRADE_DETAIL", "FK_MARKING_PERIOD", nullptr, "GrdBinRef", kNo, {}});
    plan.AddConstantColumn("GrdKind", grades.kind);
    plan.AddConstantColumn("GrdKindType", grades.kindType);
    plan.AddColumn(grades.comments ? kCommentValue : kNumericValue);
    ODBCField* commentDetail =
        grades.comments ? plan.AddQueryColumns("STU_GRADE_COMMENT", {{"FK_STU_GRADE_DETAIL", kYes}})[0] : nullptr;

    plan.Join(year[1], schoolYearKey);
    plan.Join(year[0], school[2]);
    plan.Join(school[0], grade[0]);
    plan.Join(grade[1], detailGrade);
    if (grades.comments) {
        plan.Join(detailKey, commentDetail);
    }
    plan.Match(school[1], engine.schoolKey);
    plan.Match(year[1], engine.schoolYear);
    plan.OrderBy(engine.studentKeyField);
    plan.Write(Filter(&ExpEngine::IsIncludedStudentRow));
}

}  // namespace

void ExpEngine::CreateStuGrades()
{
    WriteGrades(*this, kNumericGrades);
}

void ExpEngine::CreateStuGradeComments()
{
    WriteGrades(*this, kGradeComments);
}
