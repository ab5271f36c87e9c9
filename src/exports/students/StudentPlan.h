#pragma once
// The pieces the student record exports share: the chain that ties a
// student to an active record at the run's school in the run's year (the
// newer layout's STU_YEAR > STU_SCHOOL > SCHOOL_YEAR, the older layout's
// STU_SCH), and the window of records in force today. Each declares into the
// caller's plan; a missing required table or field throws as the plan does.

class ExpEngine;
class ExportPlan;
class ODBCField;

// The newer layout's year chain: STU_YEAR "stuyear", STU_SCHOOL "stuSchool"
// and SCHOOL_YEAR under the given alias ("" for none), with their join and
// filter fields.
struct YearChainFields {
    ODBCField* school;        // stuSchool.FK_SCHOOL
    ODBCField* studentYear;   // stuSchool.FK_STU_YEAR
    ODBCField* active;        // stuSchool.ACTIVE
    ODBCField* student;       // stuyear.FK_STU_BASE
    ODBCField* yearKey;       // stuyear.PK_ID
    ODBCField* year;          // stuyear.YEAR
    ODBCField* schoolYearKey; // SCHOOL_YEAR.PK_ID
};

// Adds the three tables (required) in the chain's order.
void AddYearChainTables(ExportPlan& plan, const char* schoolYearAlias);
// Declares the seven query-only fields, all required, in the chain's order.
YearChainFields DeclareYearChainFields(ExportPlan& plan, const char* schoolYearAlias);
// studentKey = stuyear.FK_STU_BASE, the chain's joins, then the run's year,
// school and the active statuses, all "AND" at level 0.
void MatchYearChain(ExpEngine& engine, ExportPlan& plan, const YearChainFields& chain, ODBCField* studentKey);

// The older layout's school link: STU_SCH "stuSchool" with the fields that
// join and filter it.
struct StudentSchoolLink {
    ODBCField* student;    // stuSchool.STUDENT_ID
    ODBCField* startYear;  // stuSchool.START_YY
    ODBCField* school;     // stuSchool.SCHOOL
    ODBCField* active;     // stuSchool.ACTIVE
};

// Declares the four query-only fields of stuSchool, all required.
StudentSchoolLink DeclareStudentSchoolLink(ExportPlan& plan);
// studentKey = stuSchool.STUDENT_ID (with studentStartYear, when given, as
// a second term of the same join), then the run's year, school number and
// the active statuses.
void MatchStudentSchoolLink(ExpEngine& engine, ExportPlan& plan, const StudentSchoolLink& link,
                            ODBCField* studentKey, ODBCField* studentStartYear = nullptr);

// USER_FLD1 to USER_FLD5 of the table as optional query-only fields, kept
// in the engine's user-field references for the note formatters.
void DeclareNoteUserFields(ExpEngine& engine, ExportPlan& plan, const char* table);

// (start <= today OR start IS NULL) AND (end >= today OR end IS NULL). A
// null field throws, as every condition on a missing field does.
void MatchInForceToday(ExpEngine& engine, ODBCField* start, ODBCField* end);
