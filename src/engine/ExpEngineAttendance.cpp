// ExpEngine: reading daily and period attendance into the attendance cache.
// The output column names are the cache's column contract.
#include "engine/ExpEngine.h"

#include "dataaccess/ODBCQueryModel.h"
#include "engine/ExportPlan.h"

namespace {

// Reads the daily and the period attendance of the run's school and year into the attendance
// cache. Both readers take the same path: they fill the lookup tables that are still empty, build
// a plan of tables, joins and matches, collect in an AttendancePlan what the cache needs to place
// a row, and hand everything to WriteAttendance. The lookups must come first, because the column
// formatters translate through them and the check for missing days asks whether the calendar was
// read. The student key field is engine state that each reader sets for its own plan.
const ValueFormatter kCalendarDate = Formatter(&ExpEngine::LookupCalendarDateLUT);
const ValueFormatter kReason = Formatter(&ExpEngine::AttendanceReasonRef);
// When a record last changed: of two records under one cached row, the one
// changed later wins, whatever the order of the reads.
const ValueFormatter kChangeStamp = Formatter(&DataAccessBase::FormatSortableDateTime);

// Notes what the plan lacks of what places or identifies its rows, unless
// it lacks something before: a record read without it would be stored under
// another row, or no row, and its own row would go out as removed.
void RequirePlacing(AttendancePlan& reads, const void* field, const char* what)
{
    // The pointer is tested for null and not followed, so a column of any kind can be passed. The
    // first gap wins: with both the enrolment and the day missing, lacking keeps the enrolment
    // text, so the order of the calls decides which reason is kept.
    if (field == nullptr && reads.lacking == nullptr) {
        reads.lacking = what;
    }
}

}  // namespace

// Asks each table whether it was read instead of counting its entries, so a source that was read
// but held no rows can still be told from one that was not read. The result holds none, one or
// both names, the calendar first.
std::vector<const char*> ExpEngine::AttendanceLookupsRead() const
{
    std::vector<const char*> read;
    if (calendarDateLUT.TableRead()) {
        read.push_back("SCHOOL_CALENDAR");
    }
    if (attendanceDetailLUT.TableRead()) {
        read.push_back("STU_ATTENDANCE_DETAIL");
    }
    return read;
}

// The layout decides the source: the newer one reaches the student through enrolment and student
// year, the older one has student, day and code in a single table. Both give the cache the columns
// AttStdRef, AttDate and AttAttCodeRef; the reason, record key and change stamp come from the
// newer layout alone.
void ExpEngine::CreateStudentDailyAttendance(XDate& startDate, XDate& endDate)
{
    // Each of these calls runs a plan of its own, and field references are reset at the end of a
    // table, so they must finish before this method's plan exists. False fills the lookup without
    // writing the code file. In the older layout CreateAttCodes adds no entries, so the code
    // lookup stays empty and codes pass through as they are.
    if (reasonCodeLUT.Count() == 0) {
        CreateReasonCodes(false);
    }
    if (attendanceCodeLUT.Count() == 0) {
        CreateAttCodes(false);
    }
    if (calendarDateLUT.Count() == 0) {
        CreateSchoolCalendar(false);
    }
    ExportPlan plan(*this, ExportPlan::AttendanceCache{"DAILY_ATT"});
    AttendancePlan reads;
    if (IsNewLayout("ExpEngine::CreateStudentDailyAttendance")) {
        plan.AddTable("STU_YEAR", "stuyear", kYes);
        plan.AddTable("STU_SCHOOL", "stuSchool", kYes);
        plan.AddTable("SCHOOL_YEAR", "schoolyear", kYes);
        plan.AddTable("STU_ATTENDANCE", "stuatt", kYes);
        // The result follows the order of this list: 0 is the school, 1 the enrolment's key, 2 the
        // student year, 3 the status. The joins and matches below use these indexes, so a column
        // put in the middle would shift them without a compile error.
        const auto school = plan.AddQueryColumns(
            "stuSchool", {{"FK_SCHOOL", kYes}, {"PK_ID", kYes}, {"FK_STU_YEAR", kYes}, {"ACTIVE", kYes}});
        const auto year = plan.AddQueryColumns("stuyear", {{"PK_ID", kYes}, {"YEAR", kYes}});
        ODBCField* schoolYearKey = plan.AddQueryColumns("schoolyear", {{"PK_ID", kYes}})[0];
        ODBCField* attendanceSchool = plan.AddQueryColumns("stuatt", {{"FK_STU_SCHOOL", kNo}})[0];
        RequirePlacing(reads, attendanceSchool, "the enrolment (FK_STU_SCHOOL of STU_ATTENDANCE)");
        studentKeyField = plan.AddColumn({"stuyear", "FK_STU_BASE", kText, "AttStdRef", kYes, {}});
        // The enrolment column is optional and may come back null. The join is then left out, and
        // the gap has already been noted in reads.
        if (attendanceSchool != nullptr) {
            plan.Join(attendanceSchool, school[1]);
        }
        plan.Join(school[2], year[0]);
        plan.Join(year[1], schoolYearKey);
        plan.Match(schoolYearKey, schoolYear);
        plan.Match(school[0], schoolKey);
        plan.Match(school[3], "IN", ActiveStatusList);
        reads.change = plan.AddColumn({"stuatt", "LAST_UPDATE_DATE", kChangeStamp, "AttChangeStamp", kNo, {}});
        reads.day = plan.AddColumn({"stuatt", "FK_SCHOOL_CALENDAR", kCalendarDate, "AttDate", kNo, {}});
        // The day column holds a calendar key that the formatter turns into a date. The older
        // layout stores the date itself and leaves this flag alone.
        reads.dayByKey = true;
        RequirePlacing(reads, reads.day, "the day (FK_SCHOOL_CALENDAR of STU_ATTENDANCE)");
        // A missing day column was noted by the call before, so this one adds a single case: the
        // column exists but the calendar was not read, and its keys cannot become dates.
        RequirePlacing(reads, calendarDateLUT.TableRead() ? reads.day : nullptr, "the days (SCHOOL_CALENDAR)");
        RequirePlacing(reads,
                       plan.AddColumn({"stuatt", "FK_ATTENDANCE_CODE", Formatter(&ExpEngine::LookupAttendanceCodeLUT),
                                       "AttAttCodeRef", kNo, {}}),
                       "the attendance code (FK_ATTENDANCE_CODE of STU_ATTENDANCE)");
        // The record's key is read twice on purpose: here it is the key from which the reason is
        // looked up, below it goes out unchanged as the record's identity. A missing reason is not
        // noted as lacking, since it does not place a row.
        plan.AddColumn({"stuatt", "PK_ID", kReason, "AttAttReasonRef", kNo, {}});
        reads.record = plan.AddColumn({"stuatt", "PK_ID", kText, "AttRecordRef", kNo, {}});
        RequirePlacing(reads, reads.record, "the record's key (PK_ID of STU_ATTENDANCE)");
        reads.lookupsRead = AttendanceLookupsRead();
    } else {
        plan.AddTable("STU_STADAY", "stuatt", kYes);
        const auto f = plan.AddQueryColumns("stuatt", {{"START_YY", kYes}, {"SCHOOL", kYes}});
        studentKeyField = plan.AddColumn({"stuatt", "STUDENT_ID", kText, "AttStdRef", kYes, {}});
        reads.day = plan.AddColumn({"stuatt", "STA_DATE", Formatter(&DataAccessBase::FormatDate), "AttDate", kNo, {}});
        RequirePlacing(reads, reads.day, "the day (STA_DATE of STU_STADAY)");
        plan.AddQueryColumns("stuatt", {{"STA_TIME", kNo}});
        RequirePlacing(reads,
                       plan.AddColumn({"stuatt", "ATCODE", Formatter(&ExpEngine::LookupAttendanceCodeLUT),
                                       "AttAttCodeRef", kNo, {}}),
                       "the attendance code (ATCODE of STU_STADAY)");
        // The older layout compares the year with START_YY and the school with its number; the
        // newer one compares both with keys.
        plan.Match(f[0], schoolYear);
        plan.Match(f[1], schoolNumber);
    }
    plan.OrderBy(studentKeyField);
    plan.WriteAttendance(startDate, endDate, Filter(&ExpEngine::IsIncludedStudentRow), reads);
    Log(8, "Daily Attendance Finished", "");
}

void ExpEngine::CreateStudentPeriodAttendance(XDate& startDate, XDate& endDate)
{
    // Every layout but the newer one leaves here, an unknown version included, with a log entry
    // and no exception. No lookup is filled and no plan is started.
    if (schemaVersion != "new_1") {
        Log(7, XString("Create Student Period Attendance: Does not exist for this version of Korvadel: ") +
                   schemaVersion,
            "CreateStudentPeriodAttendance");
        return;
    }
    // The attendance code lookup is not needed here: period records carry cut codes, which go out
    // untranslated.
    if (reasonCodeLUT.Count() == 0) {
        CreateReasonCodes(false);
    }
    if (calendarDateLUT.Count() == 0) {
        CreateSchoolCalendar(false);
    }
    ExportPlan plan(*this, ExportPlan::AttendanceCache{"PERIOD_ATT"});
    AttendancePlan reads;
    plan.AddTable("STU_YEAR", "stuyear", kYes);
    plan.AddTable("STU_SCHOOL", "stuSchool", kYes);
    plan.AddTable("SCHOOL_YEAR", "schoolyear", kYes);
    plan.AddTable("STU_CLASS_ATTENDANCE", "", kYes);
    plan.AddTable("STU_SCHEDULE_DETAIL", "", kYes);
    plan.AddTable("STU_SCHEDULE", "", kYes);
    plan.AddTable("MEETS", "", kYes);
    plan.AddTable("STU_ATTENDANCE", "stuatt", kYes);
    const auto school =
        plan.AddQueryColumns("stuSchool", {{"FK_SCHOOL", kYes}, {"PK_ID", kYes}, {"FK_STU_YEAR", kYes}, {"ACTIVE", kYes}});
    const auto year = plan.AddQueryColumns("stuyear", {{"PK_ID", kYes}, {"YEAR", kYes}});
    ODBCField* schoolYearKey = plan.AddQueryColumns("schoolyear", {{"PK_ID", kYes}})[0];
    ODBCField* meets = plan.AddQueryColumns("MEETS", {{"PK_ID", kYes}})[0];
    const auto schedule = plan.AddQueryColumns("STU_SCHEDULE", {{"FK_MEETS", kYes}, {"FK_STU_SCHOOL", kYes}});
    studentKeyField = plan.AddColumn({"stuyear", "FK_STU_BASE", kText, "AttStdRef", kYes, {}});
    const auto detail = plan.AddQueryColumns("STU_SCHEDULE_DETAIL", {{"PK_ID", kYes}, {"FK_STU_ATTENDANCE", kYes}});
    ODBCField* classDetail = plan.AddQueryColumns("STU_CLASS_ATTENDANCE", {{"FK_STU_SCHEDULE_DETAIL", kNo}})[0];
    RequirePlacing(reads, classDetail, "the schedule detail (FK_STU_SCHEDULE_DETAIL of STU_CLASS_ATTENDANCE)");
    ODBCField* detailSchedule = plan.AddQueryColumns("STU_SCHEDULE_DETAIL", {{"FK_STU_SCHEDULE", kYes}})[0];
    ODBCField* scheduleKey = plan.AddQueryColumns("STU_SCHEDULE", {{"PK_ID", kYes}})[0];
    ODBCField* attendanceKey = plan.AddQueryColumns("stuatt", {{"PK_ID", kYes}})[0];
    // The joins run from the class record to its schedule detail. From there one branch leads to
    // the daily record, the other through the schedule to the section's meeting and to the
    // enrolment, which ties the row to student, school and year.
    if (classDetail != nullptr) {
        plan.Join(classDetail, detail[0]);
    }
    plan.Join(detail[1], attendanceKey);
    plan.Join(detailSchedule, scheduleKey);
    plan.Join(schedule[0], meets);
    plan.Join(schedule[1], school[1]);
    plan.Join(school[2], year[0]);
    plan.Join(year[1], schoolYearKey);
    plan.Match(schoolYearKey, schoolYear);
    plan.Match(school[0], schoolKey);
    plan.Match(school[3], "IN", ActiveStatusList);
    plan.OrderBy(studentKeyField);
    // This stamp is the class record's own; a change to the daily record alone does not show in
    // it.
    reads.change =
        plan.AddColumn({"STU_CLASS_ATTENDANCE", "LAST_UPDATE_DATE", kChangeStamp, "AttChangeStamp", kNo, {}});
    // A class record has no day of its own: it takes its daily record's.
    reads.day = plan.AddColumn({"stuatt", "FK_SCHOOL_CALENDAR", kCalendarDate, "AttDate", kNo, {}});
    reads.dayByKey = true;
    RequirePlacing(reads, reads.day, "the day (FK_SCHOOL_CALENDAR of STU_ATTENDANCE)");
    RequirePlacing(reads, calendarDateLUT.TableRead() ? reads.day : nullptr, "the days (SCHOOL_CALENDAR)");
    reads.record = plan.AddColumn({"STU_CLASS_ATTENDANCE", "PK_ID", kText, "AttRecordRef", kNo, {}});
    RequirePlacing(reads, reads.record, "the record's key (PK_ID of STU_CLASS_ATTENDANCE)");
    // Its day and reason are its daily record's, read again when that one
    // moves or changes its reason.
    reads.reasonRecord = attendanceKey;
    RequirePlacing(reads, plan.AddColumn({"MEETS", "FK_SECTION", kText, "AttSecRef", kNo, {}}),
                   "the section (FK_SECTION of MEETS)");
    // The cut code's key goes out as plain text. It matches AttCodeKey in the cut code file, which
    // the newer layout also fills from the key of CUT_CODE.
    RequirePlacing(reads, plan.AddColumn({"STU_CLASS_ATTENDANCE", "FK_CUT_CODE", kText, "AttAttCodeRef", kNo, {}}),
                   "the attendance code (FK_CUT_CODE of STU_CLASS_ATTENDANCE)");
    plan.AddColumn({"stuatt", "PK_ID", kReason, "AttAttReasonRef", kNo, {}});
    reads.lookupsRead = AttendanceLookupsRead();
    plan.WriteAttendance(startDate, endDate, Filter(&ExpEngine::IsIncludedStudentRow), reads);
    Log(8, "Period Attendance Finished", "");
}
