// Incremental runs publish exactly what a first run sends: after every run
// that reads both kinds of attendance, a host that applied every update
// file of the folder in name order holds the attendance of a first run into
// an empty folder from the same source: on SQLite, and on PostgreSQL where
// its driver takes part (every scenario in the full sweep). Each scenario is a
// sequence of source edits and runs, on the tests' day (2026-03-16) unless
// a step says otherwise; the stored date less the overlap, 2026-03-02, is
// where the second run's windows begin.
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/support/RunFolder.h"
#include "engine/support/SampleRun.h"
#include "engine/support/SweptPoints.h"
#include "support/TestSupport.h"
#include "utility/Sqlite.h"

namespace {

// A run that fails after the daily fill, before the clean run of its step.
enum class Failure {
    kNone,
    // The class attendance table cannot be read for one run.
    kClassTableUnreadable,
    // The run is stopped (SIGTERM) as the period fill starts, at the write
    // of its first line.
    kStoppedInThePeriodFill,
    // The run is stopped (SIGTERM) once its fills were kept and its update
    // file written, while it writes its settings.
    kStoppedAfterTheFillsWereKept,
    // The daily code cannot be read (renamed away) by a run that starts the
    // folder over: the run fails, naming the column.
    kResetWithoutTheDailyCode,
};

// The attendance a run reads.
enum class Kinds { kBoth, kDailyOnly, kPeriodOnly };

// The folder's attendance cache lost before a run, as a user or a crash
// leaves it.
enum class CacheLoss {
    kNone,
    // Moved away on the advice of a run that found it damaged.
    kMovedAway,
    // An empty file.
    kEmptied,
    // A blank database of no table, as a tool leaves it (8 KiB).
    kBlankDatabase,
    // Removed while the run waits to open it: the run found it at its start.
    kRemovedWhileTheRunWaits,
};

// One run and what comes before it: the cache lost, edits of the source (on
// PostgreSQL, those of sourceOnPostgres where given; "<reader>" names the
// user the runs log in as), statements on the folder's attendance cache,
// and a run that fails. Where the edits take part of the source from the
// run, the host keeps what it held.
struct Step {
    std::string source;
    const char* cache = "";
    const char* sourceOnPostgres = nullptr;
    Failure failure = Failure::kNone;
    CacheLoss loss = CacheLoss::kNone;
    bool hostKeeps = false;
    // The day of the step's runs, and the attendance its run reads; the
    // host is compared only after a run that reads both.
    const char* today = kSampleToday;
    Kinds kinds = Kinds::kBoth;
};

// A run on another day, or reading one kind of attendance, after the edits.
Step RunOn(const char* today, Kinds kinds, const std::string& source = "")
{
    Step step;
    step.source = source;
    step.today = today;
    step.kinds = kinds;
    return step;
}

struct Scenario {
    const char* name;
    std::vector<Step> steps;
    // On PostgreSQL the runs log in as a user who may only read the
    // tables, whose SELECT of a column the edits can take.
    bool readerRuns = false;
};

// Records entered weeks before their day, whose change dates lie before the
// second run's first window: a daily absence three days ago (13/03, inside
// the overlap) with a class on the same day, one on a school day after today
// (20/03) with a class, and one for today with a class entered before the
// school year began.
const char kEnteredInAdvance[] =
    "INSERT INTO SCHOOL_CALENDAR VALUES (11009, 101, '2026-03-20', 1, 'A', 10001);"
    "INSERT INTO STU_ATTENDANCE VALUES (9201, 3002, 11005, 18006, '2026-02-04');"
    "INSERT INTO STU_SCHEDULE_DETAIL VALUES (16201, 15002, 9201);"
    "INSERT INTO STU_CLASS_ATTENDANCE VALUES (17201, 16201, 12002, '2026-02-04');"
    "INSERT INTO STU_ATTENDANCE VALUES (9202, 3001, 11009, 18006, '2026-02-04');"
    "INSERT INTO STU_SCHEDULE_DETAIL VALUES (16202, 15001, 9202);"
    "INSERT INTO STU_CLASS_ATTENDANCE VALUES (17202, 16202, 12001, '2026-02-04');"
    "INSERT INTO STU_ATTENDANCE VALUES (9203, 3003, 11006, 18006, '2025-08-20');"
    "INSERT INTO STU_SCHEDULE_DETAIL VALUES (16203, 15006, 9203);"
    "INSERT INTO STU_CLASS_ATTENDANCE VALUES (17203, 16203, 12001, '2025-08-20');";

// Codes changed today: the tardy of 13/03 and today's class.
const char kChangedToday[] =
    "UPDATE STU_ATTENDANCE SET FK_ATTENDANCE_CODE = 18003, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 9103;"
    "UPDATE STU_CLASS_ATTENDANCE SET FK_CUT_CODE = 12001, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 17004;";

// Records deleted inside the overlap: the tardy of 13/03 and today's class,
// beside another class changed today that the period fill meets (for a
// removal among no other class record, see ClassRecordDeletedAlone).
const char kDeletedInTheOverlap[] =
    "DELETE FROM STU_ATTENDANCE WHERE PK_ID = 9103;"
    "DELETE FROM STU_CLASS_ATTENDANCE WHERE PK_ID = 17004;"
    "UPDATE STU_CLASS_ATTENDANCE SET FK_CUT_CODE = 12001, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 17002;";

// Every calendar of the school ended ten days ago; the year is still the
// current one.
const char kYearEndedTenDaysAgo[] = "UPDATE SCHOOL_CALENDAR_NO SET END_DATE = '2026-03-06' WHERE FK_SCHOOL = 1;";

// Corrections made today to records of the year that ended.
const char kCorrectedAfterTheYear[] =
    "UPDATE STU_ATTENDANCE SET FK_ATTENDANCE_CODE = 18003, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 9101;"
    "UPDATE STU_CLASS_ATTENDANCE SET FK_CUT_CODE = 12002, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 17001;";

// Codes taken away today: the record and its class stay, without a code.
const char kCodesCleared[] =
    "UPDATE STU_ATTENDANCE SET FK_ATTENDANCE_CODE = NULL, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 9101;"
    "UPDATE STU_CLASS_ATTENDANCE SET FK_CUT_CODE = NULL, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 17001;";

// Reasons changed today, the records stamped: the illness of 04/09/2025
// becomes an appointment (also for its class, which takes the record's
// reason and does not change), and the tardy of 13/03 gains an illness.
const char kReasonsChanged[] =
    "UPDATE STU_ATTENDANCE_DETAIL SET FK_REASON_CODE = 9202 WHERE PK_ID = 9001;"
    "UPDATE STU_ATTENDANCE SET LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID IN (9101, 9103);"
    "INSERT INTO STU_ATTENDANCE_DETAIL VALUES (9004, 9103, 9201);";

// The tardy of 13/03 deleted with its reason, and a new record without a
// reason in its place.
const char kRecordReplacedWithoutAReason[] =
    "DELETE FROM STU_ATTENDANCE_DETAIL WHERE PK_ID = 9004;"
    "DELETE FROM STU_ATTENDANCE WHERE PK_ID = 9103;"
    "INSERT INTO STU_ATTENDANCE VALUES (9207, 3003, 11005, 18001, '2026-03-16');";

// Student 1003, whose records all lie in the overlap (the tardy of 13/03,
// changed then, and today's absence with a class, entered in advance),
// leaves the school's view and comes back; nothing of the records changes.
const char kStudentEnteredInAdvance[] =
    "INSERT INTO STU_ATTENDANCE VALUES (9203, 3003, 11006, 18006, '2025-08-20');"
    "INSERT INTO STU_SCHEDULE_DETAIL VALUES (16203, 15006, 9203);"
    "INSERT INTO STU_CLASS_ATTENDANCE VALUES (17203, 16203, 12001, '2025-08-20');";
const char kStudentLeaves[] = "UPDATE STU_SCHOOL SET ACTIVE = 'I' WHERE PK_ID = 3003;";
const char kStudentReturns[] = "UPDATE STU_SCHOOL SET ACTIVE = 'A' WHERE PK_ID = 3003;";

// The record of 20/03 and its class deleted, then restored as they were.
const char kDeletedInAdvance[] =
    "DELETE FROM STU_ATTENDANCE WHERE PK_ID = 9202;"
    "DELETE FROM STU_CLASS_ATTENDANCE WHERE PK_ID = 17202;";
const char kRestoredInAdvance[] =
    "INSERT INTO STU_ATTENDANCE VALUES (9202, 3001, 11009, 18006, '2026-02-04');"
    "INSERT INTO STU_CLASS_ATTENDANCE VALUES (17202, 16202, 12001, '2026-02-04');";

// The record of 20/03 moved to the next school day, 23/03, and stamped; its
// class, unchanged, follows it.
const char kMovedToTheNextDay[] =
    "INSERT INTO SCHOOL_CALENDAR VALUES (11010, 101, '2026-03-23', 1, 'B', 10001);"
    "UPDATE STU_ATTENDANCE SET FK_SCHOOL_CALENDAR = 11010, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 9202;";

// The school day of 20/03 becomes 24/03: its records go with it.
const char kDayRedated[] = "UPDATE SCHOOL_CALENDAR SET CALENDAR_DATE = '2026-03-24' WHERE PK_ID = 11009;";

// Two records under one cached row, entered in advance: student 1001 in
// both meetings of section 14001 on 13/03 (the cut changed later, the late
// earlier), and student 1015 with a record on each of two active school
// records (the unexcused absence changed later).
const char kTwoRecordsUnderOneRow[] =
    "INSERT INTO STU_ATTENDANCE VALUES (9204, 3001, 11005, 18002, '2026-02-10');"
    "INSERT INTO STU_SCHEDULE_DETAIL VALUES (16204, 15001, 9204);"
    "INSERT INTO STU_SCHEDULE_DETAIL VALUES (16205, 15005, 9204);"
    "INSERT INTO STU_CLASS_ATTENDANCE VALUES (17204, 16204, 12001, '2026-02-10');"
    "INSERT INTO STU_CLASS_ATTENDANCE VALUES (17205, 16205, 12002, '2026-01-05');"
    "INSERT INTO STU_ATTENDANCE VALUES (9205, 3016, 11005, 18003, '2026-02-10');"
    "INSERT INTO STU_ATTENDANCE VALUES (9206, 3017, 11005, 18002, '2026-01-05');";

// The cache as a build without record keys left it: no record, change or
// reason sent per row, no twin of displaced records, no index of the rows
// by record, by day or of the rows to send, nothing known of records.
const char kCacheWithoutRecordKeys[] =
    "DROP INDEX DAILY_ATT_RECORDS; DROP INDEX DAILY_ATT_DAYS; DROP INDEX DAILY_ATT_PENDING;"
    "DROP TABLE DAILY_ATT_DISPLACED;"
    "DROP INDEX PERIOD_ATT_RECORDS; DROP INDEX PERIOD_ATT_DAYS; DROP INDEX PERIOD_ATT_PENDING;"
    "DROP TABLE PERIOD_ATT_DISPLACED;"
    "ALTER TABLE DAILY_ATT DROP COLUMN srckey; ALTER TABLE DAILY_ATT DROP COLUMN changed;"
    "ALTER TABLE DAILY_ATT DROP COLUMN oldreason;"
    "ALTER TABLE PERIOD_ATT DROP COLUMN srckey; ALTER TABLE PERIOD_ATT DROP COLUMN changed;"
    "ALTER TABLE PERIOD_ATT DROP COLUMN oldreason;"
    "PRAGMA user_version = 0;";

// The cache as the build before left it: each row's record and change,
// with the index of the rows unread by their change, and nothing of the
// records that hold no row.
const char kCacheOfTheBuildBefore[] =
    "DROP INDEX DAILY_ATT_RECORDS; DROP INDEX DAILY_ATT_DAYS; DROP INDEX DAILY_ATT_PENDING;"
    "DROP TABLE DAILY_ATT_DISPLACED;"
    "DROP INDEX PERIOD_ATT_RECORDS; DROP INDEX PERIOD_ATT_DAYS; DROP INDEX PERIOD_ATT_PENDING;"
    "DROP TABLE PERIOD_ATT_DISPLACED;"
    "CREATE INDEX DAILY_ATT_UNREAD ON DAILY_ATT (attdate) WHERE changed IS NULL;"
    "CREATE INDEX PERIOD_ATT_UNREAD ON PERIOD_ATT (attdate) WHERE changed IS NULL;"
    "PRAGMA user_version = 0;";

// The record of 20/03 moved to 17/03 without a new change date.
const char kMovedWithoutAStamp[] = "UPDATE STU_ATTENDANCE SET FK_SCHOOL_CALENDAR = 11007 WHERE PK_ID = 9202;";

// The absence of 04/09/2025, long before the overlap, corrected to 13/03
// and stamped; its class, unchanged, follows it.
const char kMovedIntoTheOverlap[] =
    "UPDATE STU_ATTENDANCE SET FK_SCHOOL_CALENDAR = 11005, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 9101;";

// The absence of 04/09/2025 without a code, then its reason changed and the
// record stamped: its class takes the new reason.
const char kCodeTakenBeforeTheOverlap[] = "UPDATE STU_ATTENDANCE SET FK_ATTENDANCE_CODE = NULL WHERE PK_ID = 9101;";
const char kReasonOfACodelessRecord[] =
    "UPDATE STU_ATTENDANCE_DETAIL SET FK_REASON_CODE = 9202 WHERE PK_ID = 9001;"
    "UPDATE STU_ATTENDANCE SET LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 9101;";

// The record of 13/03 entered in advance moves to today without a new change
// date, while a new record of the same student, with a class in the same
// section, is entered on 13/03 and takes both rows.
const char kMovedWhileANewOneTakesItsRows[] =
    "UPDATE STU_ATTENDANCE SET FK_SCHOOL_CALENDAR = 11006 WHERE PK_ID = 9201;"
    "INSERT INTO STU_ATTENDANCE VALUES (9210, 3002, 11005, 18003, '2026-03-16');"
    "INSERT INTO STU_SCHEDULE_DETAIL VALUES (16210, 15002, 9210);"
    "INSERT INTO STU_CLASS_ATTENDANCE VALUES (17210, 16210, 12001, '2026-03-16');";

// Student 1015's unexcused absence of 13/03 (on one school record) is hidden
// by a later record without a code (on the other); the later one moves to
// today, comes back, then is deleted.
const char kHiddenByACodelessRecord[] =
    "INSERT INTO STU_ATTENDANCE VALUES (9205, 3016, 11005, 18003, '2026-02-10');"
    "INSERT INTO STU_ATTENDANCE VALUES (9206, 3017, 11005, NULL, '2026-02-11');";
const char kCodelessRecordMoves[] =
    "UPDATE STU_ATTENDANCE SET FK_SCHOOL_CALENDAR = 11006, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 9206;";
const char kCodelessRecordComesBack[] =
    "UPDATE STU_ATTENDANCE SET FK_SCHOOL_CALENDAR = 11005, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 9206;";
const char kCodelessRecordDeleted[] = "DELETE FROM STU_ATTENDANCE WHERE PK_ID = 9206;";

// Student 1015 on 02/02, before the overlap: an absence with a class (on one
// school record) under a later record (on the other); the earlier one is
// corrected to 13/03 and stamped, and its class follows it.
const char kDisplacedBeforeTheOverlap[] =
    "INSERT INTO STU_SCHEDULE VALUES (15020, 3016, 13001);"
    "INSERT INTO STU_ATTENDANCE VALUES (9205, 3016, 11004, 18003, '2026-02-03');"
    "INSERT INTO STU_SCHEDULE_DETAIL VALUES (16206, 15020, 9205);"
    "INSERT INTO STU_CLASS_ATTENDANCE VALUES (17206, 16206, 12001, '2026-02-03');"
    "INSERT INTO STU_ATTENDANCE VALUES (9206, 3017, 11004, 18002, '2026-02-04');";
const char kDisplacedRecordMoves[] =
    "UPDATE STU_ATTENDANCE SET FK_SCHOOL_CALENDAR = 11005, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 9205;";

// Student 1015 on 13/03 on both school records, each with a class of
// section 14001: the later class (on the other record) holds the class row.
// Then the earlier class's daily record gets a reason: that class is read
// again, and the later one still holds the row.
const char kTwoDailyRecordsWithClassesUnderOneRow[] =
    "INSERT INTO STU_SCHEDULE VALUES (15020, 3016, 13001);"
    "INSERT INTO STU_SCHEDULE VALUES (15021, 3017, 13001);"
    "INSERT INTO STU_ATTENDANCE VALUES (9205, 3016, 11005, 18003, '2026-02-10');"
    "INSERT INTO STU_SCHEDULE_DETAIL VALUES (16206, 15020, 9205);"
    "INSERT INTO STU_CLASS_ATTENDANCE VALUES (17206, 16206, 12002, '2026-01-05');"
    "INSERT INTO STU_ATTENDANCE VALUES (9206, 3017, 11005, 18002, '2026-02-11');"
    "INSERT INTO STU_SCHEDULE_DETAIL VALUES (16207, 15021, 9206);"
    "INSERT INTO STU_CLASS_ATTENDANCE VALUES (17207, 16207, 12001, '2026-02-11');";
const char kReasonOfTheEarlierClass[] =
    "INSERT INTO STU_ATTENDANCE_DETAIL VALUES (9005, 9205, 9202);"
    "UPDATE STU_ATTENDANCE SET LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 9205;";

// The class records' change date with the time of day, as a school's
// database holds it; the sample's is a date alone.
const char* const kChangeDateWithTime[] = {
    // SQLite cannot change a column's type: the table is made again.
    "ALTER TABLE STU_CLASS_ATTENDANCE RENAME TO EARLIER_CLASS_ATTENDANCE;"
    "CREATE TABLE STU_CLASS_ATTENDANCE (PK_ID INTEGER, FK_STU_SCHEDULE_DETAIL INTEGER, FK_CUT_CODE INTEGER, "
    "LAST_UPDATE_DATE TIMESTAMP);"
    "INSERT INTO STU_CLASS_ATTENDANCE SELECT * FROM EARLIER_CLASS_ATTENDANCE;"
    "DROP TABLE EARLIER_CLASS_ATTENDANCE;",
    "ALTER TABLE STU_CLASS_ATTENDANCE ALTER COLUMN LAST_UPDATE_DATE TYPE TIMESTAMP;",
};

// Two class records under one row on 02/02, before the overlap, changed
// today an hour apart; then the holder's change is rewritten as the date
// alone (midnight), and the other one, read first, is the later.
const char kTwoClassesAnHourApart[] =
    "INSERT INTO STU_ATTENDANCE VALUES (9204, 3001, 11004, 18002, '2026-03-16');"
    "INSERT INTO STU_SCHEDULE_DETAIL VALUES (16204, 15001, 9204);"
    "INSERT INTO STU_SCHEDULE_DETAIL VALUES (16205, 15005, 9204);"
    "INSERT INTO STU_CLASS_ATTENDANCE VALUES (17204, 16204, 12002, '2026-03-16 09:00:00');"
    "INSERT INTO STU_CLASS_ATTENDANCE VALUES (17205, 16205, 12001, '2026-03-16 10:00:00');";
const char kHolderRewrittenAsADate[] =
    "UPDATE STU_CLASS_ATTENDANCE SET LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 17205;";

// The school day of 20/03 taken out of the calendar (its records fall on no
// date), then put back.
const char kCalendarDayRemoved[] = "DELETE FROM SCHOOL_CALENDAR WHERE PK_ID = 11009;";
const char kCalendarDayPutBack[] = "INSERT INTO SCHOOL_CALENDAR VALUES (11009, 101, '2026-03-20', 1, 'A', 10001);";

// Student 1015 on 02/02, before the overlap, on both school records: the
// later record (3017) holds the row, the earlier waits. The holder moves
// into the overlap, and the other takes the row once read again; the
// holder comes back and takes it again; then the earlier record is deleted
// and the holder moves into the overlap once more: the row goes out as
// removed, never to the deleted record.
const char kTwoRecordsBeforeTheOverlap[] =
    "INSERT INTO STU_ATTENDANCE VALUES (9205, 3016, 11004, 18003, '2026-02-03');"
    "INSERT INTO STU_ATTENDANCE VALUES (9206, 3017, 11004, 18002, '2026-02-04');";
const char kHolderMovesIntoTheOverlap[] =
    "UPDATE STU_ATTENDANCE SET FK_SCHOOL_CALENDAR = 11005, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 9206;";
const char kHolderMovesBack[] =
    "UPDATE STU_ATTENDANCE SET FK_SCHOOL_CALENDAR = 11004, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 9206;";
const char kDisplacedDeletedWhileTheHolderMoves[] =
    "DELETE FROM STU_ATTENDANCE WHERE PK_ID = 9205;"
    "UPDATE STU_ATTENDANCE SET FK_SCHOOL_CALENDAR = 11005, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 9206;";

// The record of 20/03 moved to 02/02, before the overlap, and stamped; its
// class, unchanged, follows it.
const char kMovedBeforeTheOverlap[] =
    "UPDATE STU_ATTENDANCE SET FK_SCHOOL_CALENDAR = 11004, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 9202;";

// Today's class deleted: no class record of the sample lies in the overlap,
// and the period fill meets none, as at the end of a term.
const char kTodaysClassDeleted[] = "DELETE FROM STU_CLASS_ATTENDANCE WHERE PK_ID = 17004;";
// Of the classes entered in advance, only that of 20/03 lies in the overlap.
const char kOnlyTheClassOfTheTwentiethInTheOverlap[] =
    "DELETE FROM STU_CLASS_ATTENDANCE WHERE PK_ID IN (17004, 17201, 17203);";

// The reason table cannot be read (renamed by a migration, or its SELECT
// revoked), then can again.
const char kReasonTableUnreadable[] = "ALTER TABLE STU_ATTENDANCE_DETAIL RENAME TO HIDDEN_ATTENDANCE_DETAIL;";
const char kReasonTableBack[] = "ALTER TABLE HIDDEN_ATTENDANCE_DETAIL RENAME TO STU_ATTENDANCE_DETAIL;";

// A column taken from the runs, and given back: renamed (by a migration),
// or its SELECT revoked from the run's user, who keeps the table's other
// columns.
std::string Renamed(const std::string& table, const std::string& from, const std::string& to)
{
    return "ALTER TABLE " + table + " RENAME COLUMN " + from + " TO " + to + ";";
}
std::string ReadableOnly(const std::string& table, const std::string& columns)
{
    return "REVOKE SELECT ON " + table + " FROM <reader>; GRANT SELECT (" + columns + ") ON " + table +
           " TO <reader>;";
}
std::string Readable(const std::string& table) { return "GRANT SELECT ON " + table + " TO <reader>;"; }

// The codes of the absence of 04/09/2025 and of its class changed, stamped
// long before the overlap, and taken from the runs (on PostgreSQL, as the
// statements given there).
const std::string kDailyCodeChanged =
    "UPDATE STU_ATTENDANCE SET FK_ATTENDANCE_CODE = 18003, LAST_UPDATE_DATE = '2026-02-02' WHERE PK_ID = 9101;";
const std::string kDailyCodeRevoked =
    kDailyCodeChanged + ReadableOnly("STU_ATTENDANCE", "PK_ID, FK_STU_SCHOOL, FK_SCHOOL_CALENDAR, LAST_UPDATE_DATE");
const std::string kDailyCodeGranted = Readable("STU_ATTENDANCE");
const std::string kClassCodeChanged =
    "UPDATE STU_CLASS_ATTENDANCE SET FK_CUT_CODE = 12002, LAST_UPDATE_DATE = '2026-02-02' WHERE PK_ID = 17001;";
const std::string kClassCodeRevoked =
    kClassCodeChanged + ReadableOnly("STU_CLASS_ATTENDANCE", "PK_ID, FK_STU_SCHEDULE_DETAIL, LAST_UPDATE_DATE");
const std::string kClassCodeGranted = Readable("STU_CLASS_ATTENDANCE");

// Codes changed the day after the first run: the class of 04/09/2025, and
// the absence of that day.
const char kClassCodeChangedNextDay[] =
    "UPDATE STU_CLASS_ATTENDANCE SET FK_CUT_CODE = 12002, LAST_UPDATE_DATE = '2026-03-17' WHERE PK_ID = 17001;";
const char kDailyCodeChangedNextDay[] =
    "UPDATE STU_ATTENDANCE SET FK_ATTENDANCE_CODE = 18003, LAST_UPDATE_DATE = '2026-03-17' WHERE PK_ID = 9101;";
// Three weeks on, and the day after: the stored date less the overlap lies
// after the changes of the day after the first run.
const char kThreeWeeksOn[] = "2026-04-06";
const char kThreeWeeksAndADayOn[] = "2026-04-07";

// The tardy of 13/03 changed, then the day of every record taken from the
// runs (renamed by a migration), and given back.
const std::string kDayHiddenAfterAChange =
    "UPDATE STU_ATTENDANCE SET FK_ATTENDANCE_CODE = 18003, LAST_UPDATE_DATE = '2026-03-16' WHERE PK_ID = 9103;" +
    Renamed("STU_ATTENDANCE", "FK_SCHOOL_CALENDAR", "HIDDEN_DAY");
const std::string kDayBack = Renamed("STU_ATTENDANCE", "HIDDEN_DAY", "FK_SCHOOL_CALENDAR");

const Scenario kScenarios[] = {
    {"EnteredInAdvance", {{kEnteredInAdvance}, {""}, {""}}},
    {"ChangedToday", {{""}, {kChangedToday}, {""}}},
    {"DeletedInTheOverlap", {{""}, {kDeletedInTheOverlap}, {""}}},
    {"CorrectedAfterTheYearEnded", {{kYearEndedTenDaysAgo}, {kCorrectedAfterTheYear}, {""}}},
    {"CodesCleared", {{""}, {kCodesCleared}, {""}}},
    {"ReasonsChanged", {{""}, {kReasonsChanged}, {kRecordReplacedWithoutAReason}, {""}}},
    {"StudentLeavesAndComesBack",
     {{kStudentEnteredInAdvance}, {kStudentLeaves}, {kStudentReturns}, {""}}},
    {"DeletedAndRestoredInAdvance", {{kEnteredInAdvance}, {kDeletedInAdvance}, {kRestoredInAdvance}, {""}}},
    {"RecordMovedWithItsClass", {{kEnteredInAdvance}, {kMovedToTheNextDay}, {""}}},
    {"CalendarDayRedated", {{kEnteredInAdvance}, {kDayRedated}, {""}}},
    {"TwoRecordsUnderOneRow", {{kTwoRecordsUnderOneRow}, {""}, {""}}},
    {"CacheWithoutRecordKeys", {{kEnteredInAdvance}, {kDayRedated, kCacheWithoutRecordKeys}, {kDeletedInAdvance}, {""}}},
    {"CacheOfTheBuildBefore", {{kEnteredInAdvance}, {kMovedWithoutAStamp, kCacheOfTheBuildBefore}, {""}}},
    {"MovedIntoTheOverlapWithItsClass", {{""}, {kMovedIntoTheOverlap}, {""}}},
    {"CodelessRecordGetsANewReason", {{kCodeTakenBeforeTheOverlap}, {kReasonOfACodelessRecord}, {""}}},
    {"MovedWhileANewOneTakesItsRows", {{kEnteredInAdvance}, {kMovedWhileANewOneTakesItsRows}, {""}}},
    {"HiddenRecordComesBack",
     {{kHiddenByACodelessRecord}, {kCodelessRecordMoves}, {kCodelessRecordComesBack}, {kCodelessRecordDeleted}, {""}}},
    {"DisplacedRecordMovesWithItsClass", {{kDisplacedBeforeTheOverlap}, {kDisplacedRecordMoves}, {""}}},
    {"NewReasonUnderARowAnotherHolds", {{kTwoDailyRecordsWithClassesUnderOneRow}, {kReasonOfTheEarlierClass}, {""}}},
    {"HolderRewrittenAsADateAlone",
     {{kChangeDateWithTime[0], "", kChangeDateWithTime[1]}, {kTwoClassesAnHourApart},
      {kHolderRewrittenAsADate}, {""}}},
    {"CalendarDayRemovedAndPutBack", {{kEnteredInAdvance}, {kCalendarDayRemoved}, {kCalendarDayPutBack}, {""}}},
    // A run that fails after the daily fill keeps nothing of it: the next
    // one sees again what moved, and the class rows follow.
    {"FailedRunsAfterANewReasonAndAMove",
     {{""},
      {kReasonsChanged, "", nullptr, Failure::kClassTableUnreadable},
      {kMovedIntoTheOverlap, "", nullptr, Failure::kStoppedInThePeriodFill},
      {""}}},
    {"StoppedAfterANewReasonFailedAfterAMove",
     {{""},
      {kReasonsChanged, "", nullptr, Failure::kStoppedInThePeriodFill},
      {kMovedIntoTheOverlap, "", nullptr, Failure::kClassTableUnreadable},
      {""}}},
    {"FailedRunAfterANewReasonOfACodelessRecord",
     {{kCodeTakenBeforeTheOverlap}, {kReasonOfACodelessRecord, "", nullptr, Failure::kClassTableUnreadable}, {""}}},
    {"DisplacedRecordTakesARowOnlyOnceRead",
     {{kTwoRecordsBeforeTheOverlap},
      {kHolderMovesIntoTheOverlap},
      {kHolderMovesBack},
      {kDisplacedDeletedWhileTheHolderMoves},
      {""}}},
    // The first run on a cache without record keys reads every change of
    // the year: a record moved from before the overlap into it leaves no row
    // behind, nor does its class.
    {"MovedIntoTheOverlapOnACacheWithoutRecordKeys", {{""}, {kMovedIntoTheOverlap, kCacheWithoutRecordKeys}, {""}}},
    // A run stopped once its fills were kept leaves class rows changed that
    // the next run's period fill, meeting no class record, does not meet:
    // they go out all the same.
    {"StoppedAfterTheFillsWereKeptOnANewReasonOfACodelessRecord",
     {{std::string(kCodeTakenBeforeTheOverlap) + kTodaysClassDeleted},
      {kReasonOfACodelessRecord, "", nullptr, Failure::kStoppedAfterTheFillsWereKept},
      {""}}},
    {"StoppedAfterTheFillsWereKeptOnAClassThatFollowsItsRecordBeforeTheOverlap",
     {{std::string(kEnteredInAdvance) + kOnlyTheClassOfTheTwentiethInTheOverlap},
      {kMovedBeforeTheOverlap, "", nullptr, Failure::kStoppedAfterTheFillsWereKept},
      {""}}},
    // A class removal among no other class record goes out at once.
    {"ClassRecordDeletedAlone", {{""}, {kTodaysClassDeleted}, {""}}},
    // A first run without reasons sends the codes alone; once the table is
    // back, every reason of the year goes out.
    {"FirstRunWithoutTheReasonTable", {{kReasonTableUnreadable}, {kReasonTableBack}, {""}}},
    // A code the run could not read is no cleared code: the runs without it
    // send nothing of that table, and the first run that reads it again
    // sends every change of the year once.
    {"DailyCodeUnreadable",
     {{""},
      {kDailyCodeChanged + Renamed("STU_ATTENDANCE", "FK_ATTENDANCE_CODE", "HIDDEN_CODE"), "",
       kDailyCodeRevoked.c_str(), Failure::kNone, CacheLoss::kNone, true},
      {""},
      {Renamed("STU_ATTENDANCE", "HIDDEN_CODE", "FK_ATTENDANCE_CODE"), "", kDailyCodeGranted.c_str()},
      {""}},
     true},
    {"ClassCodeUnreadable",
     {{""},
      {kClassCodeChanged + Renamed("STU_CLASS_ATTENDANCE", "FK_CUT_CODE", "HIDDEN_CODE"), "",
       kClassCodeRevoked.c_str(), Failure::kNone, CacheLoss::kNone, true},
      {""},
      {Renamed("STU_CLASS_ATTENDANCE", "HIDDEN_CODE", "FK_CUT_CODE"), "", kClassCodeGranted.c_str()},
      {""}},
     true},
    // A run without a cache beside the update files the host applied starts
    // over: records deleted, or moved off their day, after the cache was
    // lost leave no row at the host, daily or class.
    {"CacheMovedAwayThenRecordsDeleted",
     {{""}, {kDeletedInTheOverlap, "", nullptr, Failure::kNone, CacheLoss::kMovedAway}, {""}}},
    {"CacheLeftEmptyThenARecordMoved",
     {{kEnteredInAdvance}, {kMovedToTheNextDay, "", nullptr, Failure::kNone, CacheLoss::kEmptied}, {""}}},
    {"CacheLeftWithoutTablesThenRecordsDeleted",
     {{""}, {kDeletedInTheOverlap, "", nullptr, Failure::kNone, CacheLoss::kBlankDatabase}, {""}}},
    {"CacheRemovedWhileTheRunWaitsThenRecordsDeleted",
     {{""}, {kDeletedInTheOverlap, "", nullptr, Failure::kNone, CacheLoss::kRemovedWhileTheRunWaits}, {""}}},
    // A cache that lost one kind's table beside update files that carry its
    // rows is lost for that kind: the run starts over.
    {"CacheLosesTheDailyTableThenRecordsDeleted",
     {{""}, {kDeletedInTheOverlap, "DROP TABLE DAILY_ATT; DROP TABLE DAILY_ATT_DISPLACED;"}, {""}}},
    {"CacheLosesThePeriodTableThenRecordsDeleted", {{""}, {kDeletedInTheOverlap, "DROP TABLE PERIOD_ATT;"}, {""}}},
    // A run that must start over but cannot read the daily code fails and
    // changes nothing; the next one that can read it starts over.
    {"ResetThatCannotReadTheDailyCode",
     {{""}, {kDeletedInTheOverlap, "", nullptr, Failure::kResetWithoutTheDailyCode, CacheLoss::kMovedAway}, {""}}},
    // A day the run could not read places no record: the runs without it
    // send nothing, and the first run that reads it again sends every
    // change once.
    {"DayUnreadable",
     {{""},
      {kDayHiddenAfterAChange, "", nullptr, Failure::kNone, CacheLoss::kNone, true},
      {""},
      {kDayBack},
      {""}}},
    // One kind left unread for a while: each kind reads from where it was
    // last read, and the class records of the daily records that moved or
    // changed their reason meanwhile wait for the next period fill.
    {"PeriodOffWhileAClassCodeChanges",
     {{""}, RunOn(kThreeWeeksOn, Kinds::kDailyOnly, kClassCodeChangedNextDay),
      RunOn(kThreeWeeksAndADayOn, Kinds::kBoth)}},
    {"DailyOffWhileADailyCodeChanges",
     {{""}, RunOn(kThreeWeeksOn, Kinds::kPeriodOnly, kDailyCodeChangedNextDay),
      RunOn(kThreeWeeksAndADayOn, Kinds::kBoth)}},
    {"PeriodOffWhileADailyRecordMoves",
     {{""}, RunOn(kSampleToday, Kinds::kDailyOnly, kMovedIntoTheOverlap), RunOn(kSampleToday, Kinds::kBoth)}},
    {"PeriodOffWhileADailyReasonChanges",
     {{""}, RunOn(kSampleToday, Kinds::kDailyOnly, kReasonsChanged), RunOn(kSampleToday, Kinds::kBoth)}},
};

struct ScenarioCase {
    TestDriver driver;
    Scenario scenario;
};

void PrintTo(const ScenarioCase& c, std::ostream* os)
{
    *os << TestDriverName(c.driver) << c.scenario.name;
}

// The runs read attendance only: the import files take no part.
const std::vector<std::string> kAttendanceOnly = {"--att"};

std::vector<std::string> Options(Kinds kinds)
{
    std::vector<std::string> options = kAttendanceOnly;
    if (kinds == Kinds::kDailyOnly) {
        options.emplace_back("--filterperiod=false");
    } else if (kinds == Kinds::kPeriodOnly) {
        options.emplace_back("--filterdaily=false");
    }
    return options;
}

// A run in the folder that fails as failure says, after its daily fill.
ProgramResult RunFailing(SampleRun& run, Failure failure)
{
    if (failure == Failure::kStoppedAfterTheFillsWereKept) {
        const InjectedFault stop{{run.Folder() + "/SchoolConfig.xml.partial"}, "write", "signal=SIGTERM"};
        return run.Run(stop, kSampleToday, kAttendanceOnly);
    }
    if (failure == Failure::kStoppedInThePeriodFill) {
        const int write = run.OutputLineWrite("Reading Student Period Attendance", kSampleToday);
        EXPECT_NE(0, write) << "no period fill";
        return run.Run(InjectedFault{{}, "write", "signal=SIGTERM:when=" + std::to_string(write)});
    }
    EngineOnSample& sample = run.Sample();
    if (failure == Failure::kResetWithoutTheDailyCode) {
        sample.db.Run("ALTER TABLE STU_ATTENDANCE RENAME COLUMN FK_ATTENDANCE_CODE TO HIDDEN_CODE");
        const ProgramResult failed = run.Run(kSampleToday, kAttendanceOnly);
        sample.db.Run("ALTER TABLE STU_ATTENDANCE RENAME COLUMN HIDDEN_CODE TO FK_ATTENDANCE_CODE");
        EXPECT_NE(std::string::npos, failed.out.find("FK_ATTENDANCE_CODE of STU_ATTENDANCE")) << failed.out;
        return failed;
    }
    sample.db.Run("ALTER TABLE STU_CLASS_ATTENDANCE RENAME TO HIDDEN_CLASS_ATTENDANCE");
    const ProgramResult failed = run.Run(kSampleToday, kAttendanceOnly);
    sample.db.Run("ALTER TABLE HIDDEN_CLASS_ATTENDANCE RENAME TO STU_CLASS_ATTENDANCE");
    return failed;
}

// A run held as it is about to open the cache's folder, whose cache someone
// removes meanwhile; the whole run, import files too.
ProgramResult RunLosingTheCacheMeanwhile(SampleRun& run)
{
    const std::string cache = run.Folder() + "/Attendance/Attendance.db";
    const InjectedFault hold{InOutputFolder(run.Folder(), {"Attendance"}), "openat", "delay_enter=5s:when=1"};
    bool removed = false;
    const ProgramResult result = run.RunWatched(
        hold,
        [&](const std::string& line) {
            if (!removed && line.find("Start Attendance Table at: ") != std::string::npos) {
                removed = std::filesystem::remove(cache);
            }
            return false;
        },
        kSampleToday);
    EXPECT_TRUE(removed) << "the cache was not there to remove";
    return result;
}

// A first run into an empty folder: what its host holds, and the folder,
// read from a copy of the sample whose data source it names.
struct FirstRun {
    std::map<std::string, std::string> held;
    ScopedTempDir kept;  // kept / "out": the folder
    std::string dsn;
};

class IncrementalAttendance : public ::testing::TestWithParam<ScenarioCase> {
protected:
    // The first runs of the process by source state (the driver, the
    // user, the edits made to the sample, in order) and day: scenarios
    // that start alike take their first step's folder from one run, and
    // scenarios that reach one state compare with one first run.
    static const FirstRun* FirstRunOn(const std::string& state)
    {
        const auto found = firstRuns_.find(state);
        return found != firstRuns_.end() ? found->second.get() : nullptr;
    }
    static const FirstRun& Keep(const std::string& state, const SampleRun& run)
    {
        auto kept = std::make_unique<FirstRun>();
        kept->held = HostAttendance(run.Folder());
        std::filesystem::copy(run.Folder(), kept->kept / "out", std::filesystem::copy_options::recursive);
        kept->dsn = run.Sample().db.Dsn();
        return *(firstRuns_[state] = std::move(kept));
    }

    static void TearDownTestSuite() { firstRuns_.clear(); }

private:
    static std::map<std::string, std::unique_ptr<FirstRun>> firstRuns_;
};

std::map<std::string, std::unique_ptr<FirstRun>> IncrementalAttendance::firstRuns_;

TEST_P(IncrementalAttendance, HostHoldsWhatAFirstRunSends)
{
    const ScenarioCase& c = GetParam();
    auto sample = MakeEngine({c.driver, SampleLayout::kNew});
    if (!sample) {
        return;
    }
    std::unique_ptr<SampleReader> reader;
    SampleRun run(*sample);
    const auto logIn = [&reader](SampleRun& someRun) {
        if (reader) {
            someRun.LogInAs(reader->Name(), reader->Password());
        }
    };
    if (c.scenario.readerRuns && c.driver == TestDriver::kPostgres) {
        reader = std::make_unique<SampleReader>(sample->db);
        logIn(run);
    }
    // The source as the runs find it: who reads it, and every edit so far.
    std::string state = std::string(TestDriverName(c.driver)) + (reader ? " as the reader" : "");
    std::map<std::string, std::string> expected;
    // The day of the first run expected was read from, and whether the
    // source changed for the host since.
    std::string expectedDay;
    bool sourceChanged = true;
    // The run before read both kinds: it left nothing to send.
    bool allSent = false;
    int runs = 0;
    std::size_t published = 0;
    std::size_t compared = 0;
    for (std::size_t i = 0; i < c.scenario.steps.size(); ++i) {
        SCOPED_TRACE("run " + std::to_string(i + 1));
        const Step& step = c.scenario.steps[i];
        const std::string cacheFile = run.Folder() + "/Attendance/Attendance.db";
        if (step.loss == CacheLoss::kMovedAway) {
            std::filesystem::rename(cacheFile, cacheFile + ".damaged");
        } else if (step.loss == CacheLoss::kEmptied) {
            std::filesystem::resize_file(cacheFile, 0);
        } else if (step.loss == CacheLoss::kBlankDatabase) {
            std::filesystem::remove(cacheFile);
            sqlite::Database blank;
            blank.Open(sqlite::DatabaseKey(), cacheFile.c_str());
            blank.Execute("PRAGMA page_size = 4096; CREATE TABLE TOOL_NOTE (note TEXT); DROP TABLE TOOL_NOTE;");
        }
        std::string edits =
            c.driver == TestDriver::kPostgres && step.sourceOnPostgres != nullptr ? step.sourceOnPostgres : step.source;
        if (!edits.empty()) {
            state += "\n" + edits;
        }
        if (reader) {
            ReplaceAll(edits, "<reader>", reader->Name());
        }
        if (!edits.empty()) {
            sample->db.Run(edits);
        }
        const std::string cacheEdits = step.cache;
        if (!cacheEdits.empty()) {
            sqlite::Database cache;
            cache.Open(sqlite::DatabaseKey(), cacheFile.c_str());
            cache.Execute(cacheEdits.c_str());
        }
        if (step.failure != Failure::kNone) {
            const std::map<std::string, std::string> heldBefore = HostAttendance(run.Folder());
            const ProgramResult failed = RunFailing(run, step.failure);
            ++runs;
            ASSERT_EQ(1, failed.exitCode) << failed.out << failed.err;
            EXPECT_EQ(heldBefore, HostAttendance(run.Folder())) << "a failed run changed what the host holds";
        }
        const std::string stateOnTheDay = state + "\non " + step.today;
        // A first step that only runs is a first run: one made on the same
        // state by an earlier scenario gives its folder.
        const bool firstRun = i == 0 && step.failure == Failure::kNone && step.loss == CacheLoss::kNone &&
                              cacheEdits.empty() && step.kinds == Kinds::kBoth;
        const FirstRun* earlier = firstRun ? FirstRunOn(stateOnTheDay) : nullptr;
        if (earlier != nullptr) {
            run.CopyFolderOf(earlier->kept / "out", earlier->dsn);
        } else {
            const ProgramResult result = step.loss == CacheLoss::kRemovedWhileTheRunWaits
                                             ? RunLosingTheCacheMeanwhile(run)
                                             : run.Run(step.today, Options(step.kinds));
            ++runs;
            ASSERT_EQ(0, result.exitCode) << result.out << result.err;
            // A folder taken from a first run on another copy of the sample
            // must read as this one's own.
            EXPECT_EQ(std::string::npos, result.out.find("DSN Changed.")) << result.out;
            if (firstRun) {
                Keep(stateOnTheDay, run);
            }
        }
        const std::vector<std::string> rows = UpdateFileRows(run.Folder() + "/" + UpdateFileNames(run.Folder()).back());
        published += rows.size();
        if (allSent && edits.empty()) {
            EXPECT_EQ(std::vector<std::string>(), rows) << "a run after no change";
        }
        sourceChanged = sourceChanged || (!edits.empty() && !step.hostKeeps);
        allSent = step.kinds == Kinds::kBoth;
        // After a run that left a kind unread the host waits for the next.
        if (step.kinds != Kinds::kBoth) {
            continue;
        }
        if (sourceChanged || expectedDay != step.today) {
            const FirstRun* first = FirstRunOn(stateOnTheDay);
            if (first == nullptr) {
                SampleRun fresh(*sample);
                logIn(fresh);
                const ProgramResult result = fresh.Run(step.today, kAttendanceOnly);
                ++runs;
                ASSERT_EQ(0, result.exitCode) << result.out << result.err;
                first = &Keep(stateOnTheDay, fresh);
            }
            expected = first->held;
            expectedDay = step.today;
            sourceChanged = false;
        }
        const std::map<std::string, std::string> held = HostAttendance(run.Folder());
        EXPECT_EQ(expected, held);
        compared += expected.size();
    }
    RecordProperty("Runs", runs);
    RecordProperty("LinesPublished", static_cast<int>(published));
    RecordProperty("RecordsCompared", static_cast<int>(compared));
}

// Two class records under one row, changed a second apart across ten
// o'clock: the later one (17204, cut 12001) is kept, though the other has
// the larger key. The change date holds the time of day here, as a school's
// database holds it; the sample's is a date alone.
const char kTwoClassRecordsASecondApart[] =
    "INSERT INTO STU_ATTENDANCE VALUES (9204, 3001, 11005, 18002, '2026-02-10');"
    "INSERT INTO STU_SCHEDULE_DETAIL VALUES (16204, 15001, 9204);"
    "INSERT INTO STU_SCHEDULE_DETAIL VALUES (16205, 15005, 9204);"
    "INSERT INTO STU_CLASS_ATTENDANCE VALUES (17204, 16204, 12001, '2026-02-10 10:00:00');"
    "INSERT INTO STU_CLASS_ATTENDANCE VALUES (17205, 16205, 12002, '2026-02-10 09:59:59');";

class ChangedTheSameDay : public ::testing::TestWithParam<TestDriver> {};

TEST_P(ChangedTheSameDay, TheLaterChangeIsSent)
{
    auto sample = MakeEngine({GetParam(), SampleLayout::kNew});
    if (!sample) {
        return;
    }
    sample->db.Run(kChangeDateWithTime[GetParam() == TestDriver::kPostgres ? 1 : 0]);
    sample->db.Run(kTwoClassRecordsASecondApart);
    SampleRun run(*sample);
    const ProgramResult result = run.Run();
    ASSERT_EQ(0, result.exitCode) << result.out << result.err;
    std::map<std::string, std::string> sent = LatestCodes(run.Folder(), "Cached Period Attendance");
    EXPECT_EQ("12001", sent["1001\t13/03/2026\t14001"]);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ChangedTheSameDay, ::testing::Values(TestDriver::kSqlite, TestDriver::kPostgres),
                         [](const ::testing::TestParamInfo<TestDriver>& info) {
                             return std::string(TestDriverName(info.param));
                         });

// Whether PostgreSQL's driver takes part in what the scenario shows beyond
// what every run reads through it: a user of its own, SQL of its own, its
// errors for what a run cannot read, or a run that fails or is stopped while
// it reads.
bool MeetsTheDriver(const Scenario& scenario)
{
    if (scenario.readerRuns) {
        return true;
    }
    for (const Step& step : scenario.steps) {
        if (step.sourceOnPostgres != nullptr || step.failure != Failure::kNone || step.hostKeeps) {
            return true;
        }
    }
    return false;
}

// Every scenario on SQLite; on PostgreSQL those that meet its driver, and
// in the full sweep every one.
std::vector<ScenarioCase> AllCases()
{
    std::vector<ScenarioCase> cases;
    for (const TestDriver driver : {TestDriver::kSqlite, TestDriver::kPostgres}) {
        for (const Scenario& scenario : kScenarios) {
            if (driver == TestDriver::kSqlite || MeetsTheDriver(scenario) || FullSweep()) {
                cases.push_back({driver, scenario});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, IncrementalAttendance, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<ScenarioCase>& info) {
                             return std::string(TestDriverName(info.param.driver)) + info.param.scenario.name;
                         });

}  // namespace
