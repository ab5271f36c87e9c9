/*
 * Checks how a job fills the tables DAILY_ATT and PERIOD_ATT of its attendance cache, from the
 * choice of the windows it reads to the rows it stores. A test scripts the source's records per
 * read, starts the table, declares columns and runs the fill through AttendanceJob. It then
 * compares the windows and record keys the job was asked for, its logs and calls, and the rows in
 * the cache file. The cache is a real SQLite file, so a test must start a table before it can
 * insert rows into it. Parameterized fixtures cover the overlap setting, the noted plan, the
 * column mapping and the refused ranges.
 */
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AttendanceJob.h"
#include "attendance/AttendanceFill.h"
#include "support/TestSupport.h"
#include "writer/TaskLogSink.h"

namespace {

using Records = std::vector<std::vector<std::string>>;

// Joins the ten columns in the order that MappingCase lists for its rows. In SQLite a NULL operand
// makes the whole joined text NULL, which QueryRows returns as "<null>", so an expected text such
// as "1||||A|||||" also proves that the blank columns hold empty strings. Sorting by the text
// makes the result independent of the order of insertion.
const char kDailyRows[] =
    "SELECT stdkey || '|' || attdate || '|' || timeframe || '|' || header || '|' || newcode || '|' || reason || '|' "
    "|| excused || '|' || absent || '|' || tardy || '|' || discipline FROM DAILY_ATT ORDER BY 1";
// The same layout with perkey in the third place, so both tables can be compared with rows written
// in one form.
const char kPeriodRows[] =
    "SELECT stdkey || '|' || attdate || '|' || perkey || '|' || header || '|' || newcode || '|' || reason || '|' "
    "|| excused || '|' || absent || '|' || tardy || '|' || discipline FROM PERIOD_ATT ORDER BY 1";

XDate Ymd(int year, int month, int day)
{
    return XDate::FromYMD(year, month, day);
}

// Keeps the order of the vector, so a comparison with the result checks the order of the header
// names as well as their presence.
std::vector<std::string> Names(const XVector& names)
{
    std::vector<std::string> texts;
    for (int i = 0; i < names.Count(); ++i) {
        texts.push_back(ToStd(*names.Get<XString>(i)));
    }
    return texts;
}

// Each test gets a new folder, cache path and job. Without SaveConfig there is no saved update
// date, and the fill then has no date to start from.
class AttendanceFillTest : public ::testing::Test {
protected:
    // SchoolConfig.xml with the update date and, unless null, the overlap.
    void SaveConfig(const char* updateDate, const char* overlap)
    {
        std::string xml = "<SchoolConfig>\r\n";
        // A null overlap leaves the whole element out, which is a different case from a value
        // without digits: the first gives 14 days, the second 0.
        if (overlap != nullptr) {
            xml += std::string("<OverlapInDays OverlapValue=\"") + overlap + "\"/>\r\n";
        }
        xml += std::string("<UpdateDate UpdateDateValue=\"") + updateDate + "\"/>\r\n</SchoolConfig>\r\n";
        WriteFileBytes(dir / "SchoolConfig.xml", xml);
    }
    // One attendance step: start, declare, fill through the school year.
    void RunStep(const char* table, const std::vector<std::string>& columns, XDate schoolStart, XDate schoolEnd,
                 RowFilter filter = nullptr)
    {
        // The table is started first because this creates the cache that NotePlan and the fill
        // use. The fields of an earlier step are dropped before Declare, since the scripted source
        // hands value i of a record to field i; leftover fields would shift each value to the
        // wrong column.
        job.StartAttTable(table);
        job.fields.clear();
        job.Declare(columns);
        // The plan is noted anew for each step with that step's own columns. Without it the fill
        // would find no plan for the table and read every change from the beginning, as the
        // NoPlanNoted case shows.
        if (everyRecordKnown) {
            NotePlan(table, columns);
        }
        // The scripted source ignores the plan it is given, so an empty one serves here; what the
        // fill stores follows from the declared fields.
        job.WriteAttendanceTable(schoolStart, schoolEnd, filter, AttendancePlan());
    }
    // The cache as fills that read every record, with the plans of the steps
    // that follow, left it.
    void KnowEveryRecord()
    {
        job.StartAttTable("DAILY_ATT");
        job.StartAttTable("PERIOD_ATT");
        // With the value 3 neither table's fill reads back to the beginning. A fill of DAILY_ATT
        // alone on a new cache leaves 1, as CacheThatDoesNotKnowEveryRecordReadsEveryChange
        // expects.
        RunSql(cache, "PRAGMA user_version = 3");
        everyRecordKnown = true;
    }
    // Notes that the table's last fill read with the columns.
    void NotePlan(const char* table, const std::vector<std::string>& columns)
    {
        // Works on the job's own connection, not on a second one as RunSql does. The plan has
        // columns but no lookups. With the null date passed at the end, the next fill still starts
        // at the moved update date: ReadsWeeklyWindowsIntoTheCacheInOneCommittedTransaction
        // expects 06/09/2010 after it.
        TaskLogSink log(job);
        Attendance::Cache rows(job.Db(), log);
        std::vector<XString> names;
        for (const std::string& column : columns) {
            names.emplace_back(column.c_str());
        }
        Attendance::NoteFillPlan(rows, table, Attendance::FillPlanOf(names, {}), XDate());
    }
    // A step over one window: school dates in the past and no saved date.
    void RunOneWindow(const char* table, const std::vector<std::string>& columns, const Records& rows)
    {
        // One entry in records is one read. As the school starts and ends on the same day, the
        // fill asks for a single window, and a further read would find no entry and bring no
        // record.
        job.records = {rows};
        RunStep(table, columns, Ymd(2010, 9, 7), Ymd(2010, 9, 7));
    }

    // The order of these members matters: cache and job are initialized from dir, so dir must come
    // first. Members are destroyed in reverse, so the job ends before its folder does.
    ScopedTempDir dir;
    std::string cache = dir / "Attendance/Attendance.db";
    AttendanceJob job{dir.Path()};
    // Set by KnowEveryRecord and read by RunStep; while false, a step notes no plan of its own
    // before it fills.
    bool everyRecordKnown = false;
};

struct OverlapCase {
    const char* name;
    const char* overlap;  // null: no setting
    // Must stay below 20, because the test subtracts it from the day of 20 September and builds a
    // date from the result.
    int daysBack;
    // The setting as the job keeps it, which is the raw text and not the number read from it: "  7
    // days" stays as it is while the date moves by 7.
    const char* overlapText;
};

// GoogleTest finds this overload through the type's namespace and prints the case name in a
// failure message instead of the bytes of the struct.
void PrintTo(const OverlapCase& c, std::ostream* out)
{
    *out << c.name;
}

// The fixture already derives from ::testing::Test, so WithParamInterface adds just the parameter;
// TestWithParam would bring in a second Test base.
class AttendanceOverlap : public AttendanceFillTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(AttendanceOverlap, MovesTheSavedUpdateDateBack)
{
    const OverlapCase& c = GetParam();
    SaveConfig("20-Sep-2010", c.overlap);

    job.StartAttTable("DAILY_ATT");

    EXPECT_EQ(Ymd(2010, 9, 20 - c.daysBack), job.fillFrom_);
    EXPECT_EQ(c.overlapText, ToStd(job.overlapInDays_));
}

// Leading blanks are skipped and reading stops at the first character that is no digit. The
// default of 14 applies when the setting is missing; a text without digits counts as 0, so 20
// September stays where it is.
const OverlapCase kOverlapCases[] = {
    {"MissingSettingIsFourteenDays", nullptr, 14, "14"},
    {"Fourteen", "14", 14, "14"},
    {"Zero", "0", 0, "0"},
    {"NoDigitsIsZero", "abc", 0, "abc"},
    {"LeadingBlanksAndDigits", "  7 days", 7, "  7 days"},
};

// The generator returns the case name, which becomes part of the test name, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AttendanceOverlap, ::testing::ValuesIn(kOverlapCases),
                         [](const ::testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

TEST_F(AttendanceFillTest, StartMovesTheDateBackAndStartsTheTableWritingNothing)
{
    SaveConfig("20-Sep-2010", nullptr);
    // The first start creates the table that the rows below go into; the second one is under test.
    // It finds the table there, which is logged as a failed creation but does not end the start.
    job.StartAttTable("DAILY_ATT");
    RunSql(cache, "INSERT INTO DAILY_ATT (stdkey, attdate, timeframe, header, newcode) VALUES "
                  "('1', '2010-09-05', '', '', 'A'), ('2', '2010-09-06', '', '', 'A')");

    job.StartAttTable("DAILY_ATT");

    // The overlap of 14 days moves 20 September to 6 September. Row 1 lies before that date and
    // row 2 on it, and both keep their code: emptying rows is left to the fill.
    EXPECT_EQ((std::vector<std::string>{"1:A", "2:A"}),
              QueryRows(cache, "SELECT stdkey || ':' || newcode FROM DAILY_ATT ORDER BY 1"));
    EXPECT_TRUE(job.HasLog(8, "StartAttTable: After: Update Date is: 20/09/2010"));
    EXPECT_TRUE(job.HasLog(8, "StartAttTable: Before StartTable: Update Date is: 06/09/2010"));
    EXPECT_TRUE(job.HasLog(8, "Attendance: Create Table Failed: DAILY_ATT: table DAILY_ATT already exists"));
    EXPECT_EQ("Reading Student Daily Attendance...", job.progress.back());
    EXPECT_EQ("Student Daily Attendance", ToStd(job.currentTitle_));
}

// The rows of the moved date and later, and those on no date, that no read
// brought back go out as removed; the rows before the date stay.
TEST_F(AttendanceFillTest, RowsNoReadBroughtBackFromTheMovedDateOnAreEmptied)
{
    SaveConfig("20-Sep-2010", nullptr);
    KnowEveryRecord();
    // The rows surround the moved date of 6 September: one the day before, one on it, one after it
    // that the first window reads again, and one without a date.
    RunSql(cache, "INSERT INTO DAILY_ATT (stdkey, attdate, timeframe, header, oldcode, newcode) VALUES "
                  "('1', '2010-09-05', '', '', 'A', 'A'), ('2', '2010-09-06', '', '', 'A', 'A'), "
                  "('3', '2010-09-07', '', '', 'A', 'A'), ('4', '', '', '', 'A', 'A')");
    job.records = {{{"3", "07/09/2010", "A"}}, {}, {}};

    RunStep("DAILY_ATT", {"AttStdRef", "AttDate", "AttAttCodeRef"}, Ymd(2010, 8, 30), Ymd(2010, 9, 24));

    // An emptied row stays in the table with an empty newcode; it is not deleted, so the removal
    // can still be sent.
    EXPECT_EQ((std::vector<std::string>{"1:A", "2:", "3:A", "4:"}),
              QueryRows(cache, "SELECT stdkey || ':' || newcode FROM DAILY_ATT ORDER BY 1"));
}

// Without a saved date every day is read again: the rows no read brought
// back go out as removed, whatever their day.
TEST_F(AttendanceFillTest, WithoutSavedDateEveryRowNotReadIsEmptied)
{
    // No configuration is saved, so fillFrom_ stays null. That is why even the row of 2001 is
    // emptied, which a saved date of 2010 would have left alone.
    job.StartAttTable("PERIOD_ATT");
    RunSql(cache, "INSERT INTO PERIOD_ATT (stdkey, attdate, perkey, header, newcode) VALUES "
                  "('1', '2001-01-01', '', '', 'A'), ('2', '', '', '', 'A')");
    job.records = {{}};

    RunStep("PERIOD_ATT", {"AttStdRef", "AttDate", "AttAttCodeRef"}, Ymd(2010, 9, 7), Ymd(2010, 9, 7));

    EXPECT_TRUE(job.fillFrom_.IsNull());
    EXPECT_EQ((std::vector<std::string>{"1:", "2:"}),
              QueryRows(cache, "SELECT stdkey || ':' || newcode FROM PERIOD_ATT ORDER BY 1"));
}

TEST_F(AttendanceFillTest, ReadsWeeklyWindowsIntoTheCacheInOneCommittedTransaction)
{
    SaveConfig("20-Sep-2010", nullptr);
    KnowEveryRecord();
    job.records = {{{"1", "07/09/2010", "A"}}, {{"1", "12/09/2010", "T"}}, {{"2", "20/09/2010", "A"}}};

    RunStep("DAILY_ATT", {"AttStdRef", "AttDate", "AttAttCodeRef"}, Ymd(2010, 8, 30), Ymd(2010, 9, 24));

    ASSERT_EQ(3u, job.windows.size());
    // The overlap sets the start, 20 - 14 = 6 September, as it is later than the school's first
    // day. Each window ends six days after it starts and the next one starts on that same day: 6
    // to 12, 12 to 18, 18 to 24. A change on a shared day is thus inside both bounds.
    EXPECT_EQ(std::make_pair(Ymd(2010, 9, 6), Ymd(2010, 9, 12)), job.windows[0]);
    // The last window takes every change up to today, also after the
    // school's last day.
    EXPECT_EQ(std::make_pair(Ymd(2010, 9, 18), Attendance::Today()), job.windows[2]);
    // The cache had no rows before the fill, so there are no earlier records to read again by key.
    EXPECT_TRUE(job.recordReads.empty());
    // Starting the table writes a progress text too, so the comparison takes the last three. The
    // third text names the school's last day, 24/09/2010, although the filter of that window
    // reaches to today.
    const std::vector<std::string> windowSteps(job.progress.end() - 3, job.progress.end());
    EXPECT_EQ((std::vector<std::string>{"Reading Student Daily Attendance (06/09/2010 to 12/09/2010)...",
                                        "Reading Student Daily Attendance (12/09/2010 to 18/09/2010)...",
                                        "Reading Student Daily Attendance (18/09/2010 to 24/09/2010)..."}),
              windowSteps);
    // QueryRows reads through a connection of its own, which sees the rows because the fill has
    // committed them.
    EXPECT_EQ((std::vector<std::string>{"1|2010-09-07|||A|||||", "1|2010-09-12|||T|||||",
                                        "2|2010-09-20|||A|||||"}),
              QueryRows(cache, kDailyRows));
    EXPECT_EQ("ResetAttendanceFilter", job.calls.back());
    EXPECT_TRUE(job.HasLog(8, "m_schoolEndDate is: 24/09/2010"));
}

TEST_F(AttendanceFillTest, NoSchoolDatesReadOneWindowUpToToday)
{
    SaveConfig("20-Sep-2010", nullptr);
    job.records = {{{"1", "07/09/2010", "A"}}};

    RunStep("DAILY_ATT", {"AttStdRef", "AttDate", "AttAttCodeRef"}, XDate(), XDate());

    ASSERT_EQ(1u, job.windows.size());
    // There are no school dates to divide into weeks, so one window covers all and its progress
    // text carries no dates. The cache here has not read every record either, which by itself
    // would leave the first bound null.
    EXPECT_TRUE(job.windows[0].first.IsNull());
    EXPECT_EQ(Attendance::Today(), job.windows[0].second);
    EXPECT_EQ("Reading Student Daily Attendance...", job.progress.back());
}

TEST_F(AttendanceFillTest, FirstFillTakesTheChangesBeforeTheSchoolStart)
{
    job.records = {{}, {}};

    RunStep("DAILY_ATT", {"AttStdRef", "AttDate", "AttAttCodeRef"}, Ymd(2010, 9, 1), Ymd(2010, 9, 10));

    // Without a saved date the first window has no lower bound. Its end still counts from the
    // school start, 1 + 6 = 7 September; the next step would reach 13, past the last day of 10
    // September, so the second window is the last.
    ASSERT_EQ(2u, job.windows.size());
    EXPECT_TRUE(job.windows[0].first.IsNull());
    EXPECT_EQ(Ymd(2010, 9, 7), job.windows[0].second);
    EXPECT_EQ(Ymd(2010, 9, 7), job.windows[1].first);
}

// A cache that does not know every record yet (an earlier build's, one
// whose file was new) reads every change before the first window too, and
// so learns the record of each row it had without one.
TEST_F(AttendanceFillTest, CacheThatDoesNotKnowEveryRecordReadsEveryChange)
{
    SaveConfig("20-Sep-2010", nullptr);
    job.StartAttTable("DAILY_ATT");
    RunSql(cache, "INSERT INTO DAILY_ATT (stdkey, attdate, timeframe, header, oldcode, newcode) VALUES "
                  "('7', '2010-09-15', '', '', 'A', 'A')");
    job.records = {{{"7", "15/09/2010", "P", "r7"}}, {}, {}};

    RunStep("DAILY_ATT", {"AttStdRef", "AttDate", "AttAttCodeRef", "AttRecordRef"}, Ymd(2010, 8, 30),
            Ymd(2010, 9, 24));

    ASSERT_EQ(3u, job.windows.size());
    // The saved date would give 6 September as the start. The null bound shows that the missing
    // knowledge of the records outweighs it, while the number of windows stays three.
    EXPECT_TRUE(job.windows[0].first.IsNull());
    // The row keeps its oldcode A, takes the new code P and gains the key r7 that it lacked
    // before.
    EXPECT_EQ((std::vector<std::string>{"7:A:P:r7"}),
              QueryRows(cache, "SELECT stdkey || ':' || oldcode || ':' || newcode || ':' || srckey FROM DAILY_ATT"));
    EXPECT_EQ((std::vector<std::string>{"1"}), QueryRows(cache, "PRAGMA user_version"));
}

// A cache whose last fill read with less than a step's plan (a column or a
// lookup the source could not give) lacks those values in every record it
// read: the step reads every change, then notes its own plan. A fill with
// less than the last reads from the overlap, as any other.
struct FilledWithCase {
    const char* name;
    // The columns the last fill read with; none: no plan noted (an earlier
    // build's cache).
    std::vector<std::string> noted;
    // True when the first window must have no lower bound.
    bool readsAll;
};

void PrintTo(const FilledWithCase& c, std::ostream* out)
{
    *out << c.name;
}

class AttendanceFilledWith : public AttendanceFillTest, public ::testing::WithParamInterface<FilledWithCase> {};

// Must be defined before kFilledWithCases, which copies it: objects in one source file that are
// initialized at run time are set up in the order of their definitions.
const std::vector<std::string> kStepWithReasons = {"AttStdRef", "AttDate", "AttAttCodeRef", "AttAttReasonRef"};

TEST_P(AttendanceFilledWith, ReadsEveryChangeWhenTheLastFillLackedPartOfThePlan)
{
    const FilledWithCase& c = GetParam();
    SaveConfig("20-Sep-2010", nullptr);
    job.StartAttTable("DAILY_ATT");
    // Marks every record as known, so that the noted plan alone decides the outcome.
    // KnowEveryRecord is not used, since it would make RunStep note the step's own plan over the
    // one of the case.
    RunSql(cache, "PRAGMA user_version = 3");
    if (!c.noted.empty()) {
        NotePlan("DAILY_ATT", c.noted);
    }
    job.records = {{}, {}, {}};

    RunStep("DAILY_ATT", kStepWithReasons, Ymd(2010, 8, 30), Ymd(2010, 9, 24));

    ASSERT_EQ(3u, job.windows.size());
    EXPECT_EQ(c.readsAll, job.windows[0].first.IsNull());
    job.records = {{}, {}, {}};
    // It reads from the day the first read through.
    RunStep("DAILY_ATT", kStepWithReasons, Ymd(2010, 8, 30), Ymd(2010, 9, 24));
    // Index 3 is the first window of the second fill. Because that fill starts at the day the
    // first one read through, its number of windows is not fixed; the test needs one more at least
    // and stops here before reading past the end.
    ASSERT_LT(3u, job.windows.size());
    EXPECT_FALSE(job.windows[3].first.IsNull()) << "the plan read with was not noted";
}

// The comparison goes one way: a missing column forces the full read, but an additional one, such
// as AttChangeStamp, does not.
const FilledWithCase kFilledWithCases[] = {
    {"NoPlanNoted", {}, true},
    {"ThisPlan", kStepWithReasons, false},
    {"WithoutTheReasons", {"AttStdRef", "AttDate", "AttAttCodeRef"}, true},
    {"WithMoreThanThisPlan", {"AttStdRef", "AttDate", "AttAttCodeRef", "AttAttReasonRef", "AttChangeStamp"}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, AttendanceFilledWith, ::testing::ValuesIn(kFilledWithCases),
                         [](const ::testing::TestParamInfo<FilledWithCase>& info) {
                             return std::string(info.param.name);
                         });

// The records the blank step marked that no window read again are read by
// their keys, wherever they now lie: one read by a window (1); one entered in
// advance (2); one the source no longer has (3), whose row goes out as
// removed; one before the overlap (4), no part; a removal already sent whose
// record comes back (5) and one whose record does not (8); one stored but
// never sent (6); one displaced under row 1 (9). The reads take the changes
// up to the last window's end.
TEST_F(AttendanceFillTest, UnreadRecordsAreReadAgainByTheirKeys)
{
    SaveConfig("20-Sep-2010", nullptr);
    KnowEveryRecord();
    RunSql(cache, "INSERT INTO DAILY_ATT (stdkey, attdate, timeframe, header, oldcode, newcode, srckey, changed) "
                  "VALUES ('1', '2010-09-07', '', '', 'A', 'A', 'r1', '2010-09-07'), "
                  "('2', '2010-09-28', '', '', 'EX', 'EX', 'r2', '2010-08-01'), "
                  "('3', '2010-09-10', '', '', 'P', 'P', 'r3', '2010-09-10'), "
                  "('4', '2010-09-01', '', '', 'A', 'A', 'r4', '2010-09-01'), "
                  "('5', '2010-09-30', '', '', '', '', 'r5', NULL), ('6', '2010-10-02', '', '', NULL, '', 'r6', "
                  "'2010-09-02'), ('8', '2010-09-29', '', '', '', '', 'r8', NULL);"
                  "INSERT INTO DAILY_ATT_DISPLACED (srckey, stdkey, attdate, timeframe, header, newcode, changed) "
                  "VALUES ('r9', '1', '2010-09-07', '', '', 'T', '2010-08-01')");
    // The first three entries answer the weekly windows and the fourth answers the read by keys.
    // It leaves out r3, r6 and r8, which stands for records the source no longer returns.
    job.records = {{{"1", "07/09/2010", "T", "r1", "2010-09-07"}},
                   {},
                   {},
                   {{"2", "28/09/2010", "EX", "r2", "2010-08-01"},
                    {"5", "30/09/2010", "A", "r5", "2010-09-01"},
                    {"1", "07/09/2010", "T", "r9", "2010-08-01"}}};

    RunStep("DAILY_ATT", {"AttStdRef", "AttDate", "AttAttCodeRef", "AttRecordRef", "AttChangeStamp"},
            Ymd(2010, 8, 30), Ymd(2010, 9, 24));

    EXPECT_EQ(3u, job.windows.size());
    EXPECT_FALSE(job.windows[0].first.IsNull());
    ASSERT_EQ(1u, job.recordReads.size());
    std::vector<std::string> records = job.recordReads[0];
    std::sort(records.begin(), records.end());
    // The keys are sorted first because their order within the read does not matter. r1 is absent
    // since the first window brought it back, and r4 since its row of 1 September lies before the
    // start on 6 September.
    EXPECT_EQ((std::vector<std::string>{"r2", "r3", "r5", "r6", "r8", "r9"}), records);
    EXPECT_EQ((std::vector<XDate>{Attendance::Today()}), job.lastChanges);
    // Row 3 keeps its oldcode P beside an empty newcode, which makes it a removal to send. Row 6
    // keeps a NULL oldcode, as it was never sent, and row 5 gets a code again after its removal.
    EXPECT_EQ((std::vector<std::string>{"1:A:T", "2:EX:EX", "3:P:", "4:A:A", "5::A", "6:<null>:", "8::"}),
              QueryRows(cache, "SELECT stdkey || ':' || COALESCE(oldcode, '<null>') || ':' || newcode "
                               "FROM DAILY_ATT ORDER BY 1"));
    // r9 changed on 2010-08-01 and r1 on 2010-09-07, so the later record keeps row 1 and r9 stays
    // displaced even though it was read again.
    EXPECT_EQ((std::vector<std::string>{"r9"}), QueryRows(cache, "SELECT srckey FROM DAILY_ATT_DISPLACED"));
}

TEST_F(AttendanceFillTest, WithoutUnreadRowsNothingIsReadAgain)
{
    SaveConfig("20-Sep-2010", nullptr);
    KnowEveryRecord();
    RunSql(cache, "INSERT INTO DAILY_ATT (stdkey, attdate, timeframe, header, oldcode, newcode, srckey) VALUES "
                  "('1', '2010-09-07', '', '', 'A', 'A', 'r1')");
    // The first window returns r1, the sole record in the cache, so no key is left over and no
    // fourth read takes place.
    job.records = {{{"1", "07/09/2010", "T", "r1"}}, {}, {}};

    RunStep("DAILY_ATT", {"AttStdRef", "AttDate", "AttAttCodeRef", "AttRecordRef"}, Ymd(2010, 8, 30),
            Ymd(2010, 9, 24));

    EXPECT_TRUE(job.recordReads.empty());
}

// A class row takes its day and reason from its daily record: when the daily
// fill read one with another reason (1) or on another day (4) than the cache
// knew, not the same ones (2) or one it did not know (3), the period fill
// reads again the rows that take theirs from it, whenever they changed.
TEST_F(AttendanceFillTest, RowsTakingTheReasonOfARecordWithANewOneAreReadAgain)
{
    // An overlap of one day moves 8 September to 7 September. The cached row of d4, on 1
    // September, lies before that date, yet its new day must still be noticed.
    SaveConfig("08-Sep-2010", "1");
    KnowEveryRecord();
    RunSql(cache, "INSERT INTO DAILY_ATT (stdkey, attdate, timeframe, header, reason, oldreason, oldcode, newcode, "
                  "srckey, changed) VALUES ('1', '2010-09-07', '', '', 'ILL', 'ILL', 'A', 'A', 'd1', '2010-09-07'), "
                  "('2', '2010-09-07', '', '', 'ILL', 'ILL', 'A', 'A', 'd2', '2010-09-07'), "
                  "('4', '2010-09-01', '', '', 'ILL', 'ILL', 'A', 'A', 'd4', '2010-09-01')");
    const std::vector<std::string> daily = {"AttStdRef",       "AttDate",      "AttAttCodeRef",
                                            "AttAttReasonRef", "AttRecordRef", "AttChangeStamp"};
    // The entries run across both steps: the daily window, the period window, which brings
    // nothing, and the period fill's read by reason records. The class row can therefore come from
    // that third read alone.
    job.records = {{{"1", "07/09/2010", "A", "APT", "d1", "2010-09-08"},
                    {"2", "07/09/2010", "A", "ILL", "d2", "2010-09-07"},
                    {"3", "07/09/2010", "A", "APT", "d3", "2010-09-08"},
                    {"4", "07/09/2010", "A", "ILL", "d4", "2010-09-08"}},
                   {},
                   {{"1", "07/09/2010", "S1", "CUT", "APT"}}};
    RunStep("DAILY_ATT", daily, Ymd(2010, 9, 7), Ymd(2010, 9, 7));

    RunStep("PERIOD_ATT", {"AttStdRef", "AttDate", "AttSecRef", "AttAttCodeRef", "AttAttReasonRef"},
            Ymd(2010, 9, 7), Ymd(2010, 9, 7));

    ASSERT_EQ(1u, job.recordReads.size());
    std::vector<std::string> records = job.recordReads[0];
    std::sort(records.begin(), records.end());
    // The job writes "reason of " before keys that were asked for as reason records, so this also
    // checks the kind of the read. d2 came back unchanged and d3 was new to the cache, so neither
    // is asked for.
    EXPECT_EQ((std::vector<std::string>{"reason of d1", "reason of d4"}), records);
    EXPECT_EQ((std::vector<std::string>{"1|2010-09-07|S1|AttSecRef|CUT|APT||||"}), QueryRows(cache, kPeriodRows));
}

// One record goes in, with one value per declared column, and the rows expected in the table come
// out along with both sets of key header names.
struct MappingCase {
    const char* name;
    const char* table;
    std::vector<std::string> columns;
    std::vector<std::string> values;
    std::vector<std::string> rows;  // stdkey|attdate|key|header|newcode|reason|excused|absent|tardy|discipline
    // Starts with AttTimeFrameRef in each case, also in those that fill PERIOD_ATT; a time slot
    // range in a daily step adds to it.
    std::vector<std::string> dailyNames;
    std::vector<std::string> periodNames;
};

void PrintTo(const MappingCase& c, std::ostream* out)
{
    *out << c.name;
}

class AttendanceMapping : public AttendanceFillTest, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(AttendanceMapping, StoresTheColumnsAsCachedRows)
{
    const MappingCase& c = GetParam();

    RunOneWindow(c.table, c.columns, {c.values});

    EXPECT_EQ(c.rows, QueryRows(cache, std::string(c.table) == "DAILY_ATT" ? kDailyRows : kPeriodRows));
    EXPECT_EQ(c.dailyNames, Names(job.dailyHeaderNames_));
    EXPECT_EQ(c.periodNames, Names(job.periodHeaderNames_));
}

// Defined ahead of kMappingCases for the same reason of initialization order: the table copies it.
const std::vector<std::string> kStdDateCode = {"AttStdRef", "AttDate", "AttAttCodeRef"};

// A range becomes one row per number under the plain key name: 2 to 4 gives rows 2, 3 and 4 with
// the header AttPerRef. 4 to 2 gives none, and two empty ends read as 0 to 0. Counts also set the
// excused mark: AttExcAbs 0 gives N and 2 gives Y, while AttUnexcTardy 0 gives Y. An empty count
// changes nothing, so the X of AttExcused stays. With two key columns the later one gives the key,
// but both names join the set.
const MappingCase kMappingCases[] = {
    {"DailyWithoutKeyColumn", "DAILY_ATT", {"AttStdRef", "AttDate", "AttAttCodeRef", "AttAttReasonRef"},
     {"1", "07/09/2010", "A", "ILL"}, {"1|2010-09-07|||A|ILL||||"}, {"AttTimeFrameRef"}, {}},
    {"TimeFrameKey", "DAILY_ATT", {"AttStdRef", "AttTimeFrameRef", "AttAttCodeRef"}, {"1", "AM", "A"},
     {"1||AM|AttTimeFrameRef|A|||||"}, {"AttTimeFrameRef"}, {}},
    {"NamesIgnoreCase", "PERIOD_ATT", {"attstdref", "AttSecRef", "ATTATTCODEREF"}, {"1", "S1", "A"},
     {"1||S1|AttSecRef|A|||||"}, {"AttTimeFrameRef"}, {"AttSecRef"}},
    {"LastKeyColumnWins", "PERIOD_ATT", {"AttStdRef", "AttSecRef", "AttPerRef", "AttAttCodeRef"},
     {"1", "S1", "P2", "A"}, {"1||P2|AttPerRef|A|||||"}, {"AttTimeFrameRef"}, {"AttPerRef", "AttSecRef"}},
    {"PeriodRangeGivesOneRowPerPeriod", "PERIOD_ATT", {"AttStdRef", "AttStartPerRef", "AttEndPerRef", "AttAttCodeRef"},
     {"1", "2", "4", "A"}, {"1||2|AttPerRef|A|||||", "1||3|AttPerRef|A|||||", "1||4|AttPerRef|A|||||"},
     {"AttTimeFrameRef"}, {"AttPerRef"}},
    {"BackwardRangeStoresNothing", "PERIOD_ATT", {"AttStdRef", "AttStartPerRef", "AttEndPerRef", "AttAttCodeRef"},
     {"1", "4", "2", "A"}, {}, {"AttTimeFrameRef"}, {"AttPerRef"}},
    {"EmptyRangeIsPeriodZero", "PERIOD_ATT", {"AttStdRef", "AttStartPerRef", "AttEndPerRef", "AttAttCodeRef"},
     {"1", "", "", "A"}, {"1||0|AttPerRef|A|||||"}, {"AttTimeFrameRef"}, {"AttPerRef"}},
    {"TimeSlotRangeJoinsTheDailySet", "DAILY_ATT",
     {"AttStdRef", "AttStartTimeSlot", "AttEndTimeSlot", "AttAttCodeRef"}, {"1", "1", "2", "A"},
     {"1||1|AttTimeSlot|A|||||", "1||2|AttTimeSlot|A|||||"}, {"AttTimeFrameRef", "AttTimeSlot"}, {}},
    {"PlainTimeSlotJoinsThePeriodSet", "PERIOD_ATT", {"AttStdRef", "AttTimeSlot", "AttAttCodeRef"},
     {"1", "3", "A"}, {"1||3|AttTimeSlot|A|||||"}, {"AttTimeFrameRef"}, {"AttTimeSlot"}},
    {"ExcusedAbsenceZero", "DAILY_ATT", {"AttStdRef", "AttExcAbs", "AttAttCodeRef"}, {"1", "0", "A"},
     {"1||||A||N|0||"}, {"AttTimeFrameRef"}, {}},
    {"ExcusedAbsenceCount", "DAILY_ATT", {"AttStdRef", "AttExcAbs", "AttAttCodeRef"}, {"1", "2", "A"},
     {"1||||A||Y|2||"}, {"AttTimeFrameRef"}, {}},
    {"EmptyCountKeepsExcused", "DAILY_ATT", {"AttStdRef", "AttExcused", "AttExcAbs", "AttAttCodeRef"},
     {"1", "X", "", "A"}, {"1||||A||X|||"}, {"AttTimeFrameRef"}, {}},
    {"UnexcusedTardyZero", "DAILY_ATT", {"AttStdRef", "AttUnexcTardy", "AttAttCodeRef"}, {"1", "0", "A"},
     {"1||||A||Y||0|"}, {"AttTimeFrameRef"}, {}},
    {"DetailColumns", "DAILY_ATT", {"AttStdRef", "AttAbs", "AttTardy", "AttDiscipline", "AttAttCodeRef"},
     {"1", "1", "0", "D", "A"}, {"1||||A|||1|0|D"}, {"AttTimeFrameRef"}, {}},
    {"DateThatDoesNotParseIsEmpty", "DAILY_ATT", kStdDateCode, {"1", "garbage", "A"}, {"1||||A|||||"},
     {"AttTimeFrameRef"}, {}},
    // Remembered, so a record changed earlier under the same row cannot
    // take it; there is nothing to send.
    {"EmptyCodeOfANewRowIsKeptEmpty", "DAILY_ATT", kStdDateCode, {"1", "07/09/2010", ""}, {"1|2010-09-07||||||||"},
     {"AttTimeFrameRef"}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, AttendanceMapping, ::testing::ValuesIn(kMappingCases),
                         [](const ::testing::TestParamInfo<MappingCase>& info) { return std::string(info.param.name); });

struct RefusedRangeCase {
    const char* name;
    const char* start;
    const char* end;
};

void PrintTo(const RefusedRangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class AttendanceRefusedRange : public AttendanceFillTest, public ::testing::WithParamInterface<RefusedRangeCase> {};

TEST_P(AttendanceRefusedRange, EndsTheFillAndKeepsNothingOfIt)
{
    const RefusedRangeCase& c = GetParam();
    // The first record has a valid range and comes before the refused one. The empty table checked
    // at the end thus proves that rows already written by the fill are undone with it.
    job.records = {{{"1", "1", "1", "A"}, {"2", c.start, c.end, "A"}}};
    job.StartAttTable("PERIOD_ATT");
    job.Declare({"AttStdRef", "AttStartPerRef", "AttEndPerRef", "AttAttCodeRef"});

    XDate day = Ymd(2010, 9, 7);
    // Caught by hand rather than with EXPECT_THROW, so that the message can be compared. FAIL is
    // reached when the fill returns normally and ends the test.
    try {
        job.WriteAttendanceTable(day, day, nullptr, AttendancePlan());
        FAIL() << "no exception";
    } catch (const XException& e) {
        EXPECT_STREQ("SQLite Attendance: Unsupported header: AttPerRef, cannot continue.", e.what());
    }

    EXPECT_TRUE(job.HasLog(3, "SQLite Attendance: Unsupported header: AttPerRef, cannot continue because Periods or "
                              "Timeframes are not numeric."));
    EXPECT_TRUE(job.HasLog(7, "Write Attendance Table: Failed with Error.  Cleaning up."));
    EXPECT_EQ(std::vector<std::string>(), QueryRows(cache, kPeriodRows));
    // The source's filter is lifted after a failure too, so it does not stay set for what the job
    // reads next.
    EXPECT_EQ("ResetAttendanceFilter", job.calls.back());
}

// Each case breaks another rule: a character that is no digit, a number too large for a 32-bit
// int, and 1 to 1001, which is one period more than the thousand allowed.
const RefusedRangeCase kRefusedRanges[] = {
    {"NotDigits", "2a", "4"},
    {"BeyondInt", "1", "99999999999"},
    {"WiderThanAThousand", "1", "1001"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AttendanceRefusedRange, ::testing::ValuesIn(kRefusedRanges),
                         [](const ::testing::TestParamInfo<RefusedRangeCase>& info) {
                             return std::string(info.param.name);
                         });

// The largest range still accepted, 1 to 1000, both ends included; the refused case 1 to 1001 is
// its counterpart.
TEST_F(AttendanceFillTest, ARangeOfAThousandIsStored)
{
    RunOneWindow("PERIOD_ATT", {"AttStdRef", "AttStartPerRef", "AttEndPerRef", "AttAttCodeRef"},
                 {{"1", "1", "1000", "A"}});

    EXPECT_EQ((std::vector<std::string>{"1000"}), QueryRows(cache, "SELECT count(*) FROM PERIOD_ATT"));
}

TEST_F(AttendanceFillTest, OneHeaderWarningIsLoggedPerRun)
{
    RunOneWindow("DAILY_ATT", {"AttStdRef", "Foo", "Bar", "AttDiscipline", "AttAttCodeRef"},
                 {{"1", "x", "y", "D", "A"}});
    job.windows.clear();
    RunOneWindow("PERIOD_ATT", {"AttStdRef", "Baz", "AttAttCodeRef"}, {{"1", "z", "A"}});

    std::vector<std::string> warnings;
    for (const ScriptedLogLine& line : job.logs) {
        if (line.level == 4) {
            warnings.push_back(line.message);
        }
    }
    // Foo precedes Bar among the columns, so it is the one named.
    EXPECT_EQ((std::vector<std::string>{"SQLite Attendance: Unsupported header: Foo, skipping."}), warnings);
    // Unknown columns do not cost the record: AttDiscipline, declared after them, is still stored.
    EXPECT_EQ((std::vector<std::string>{"1||||A|||||D"}), QueryRows(cache, kDailyRows));
}

TEST_F(AttendanceFillTest, UntestedColumnIsNamedInTheWarning)
{
    RunOneWindow("DAILY_ATT", {"AttStdRef", "AttUnexcAbs", "AttAttCodeRef"}, {{"1", "1", "A"}});

    EXPECT_TRUE(job.HasLog(4, "SQLite Attendance: Untested header: AttUnexcAbs, please ensure this is tested"));
    // The flag is off after the warning has been given.
    EXPECT_FALSE(job.warnUntestedHeaders_);
}

TEST_F(AttendanceFillTest, RowFilterLeavesRecordsOut)
{
    job.records = {{{"skip", "A"}, {"2", "A"}}};

    // KeepRow belongs to the derived job, so its pointer needs an explicit cast to RowFilter. It
    // looks at the first value of the current record, which is the student here, and leaves out
    // "skip".
    RunStep("DAILY_ATT", {"AttStdRef", "AttAttCodeRef"}, Ymd(2010, 9, 7), Ymd(2010, 9, 7),
            static_cast<RowFilter>(&AttendanceJob::KeepRow));

    EXPECT_EQ((std::vector<std::string>{"2||||A|||||"}), QueryRows(cache, kDailyRows));
}

TEST_F(AttendanceFillTest, HeaderNameJoinsItsSetOnce)
{
    // Three records with two different keys share one header column; the set holds names of
    // columns, not keys, so it has one entry.
    RunOneWindow("PERIOD_ATT", {"AttStdRef", "AttSecRef", "AttAttCodeRef"},
                 {{"1", "S1", "A"}, {"2", "S2", "A"}, {"3", "S1", "T"}});

    EXPECT_EQ((std::vector<std::string>{"AttSecRef"}), Names(job.periodHeaderNames_));
}

TEST_F(AttendanceFillTest, WindowWhoseQueryDoesNotOpenFailsTheFill)
{
    SaveConfig("20-Sep-2010", nullptr);
    job.StartAttTable("DAILY_ATT");
    RunSql(cache, "INSERT INTO DAILY_ATT (stdkey, attdate, timeframe, header, oldcode, newcode) VALUES "
                  "('1', '2010-09-20', '', '', 'A', 'A')");
    job.StartAttTable("DAILY_ATT");
    job.Declare({"AttStdRef", "AttDate", "AttAttCodeRef"});
    job.records = {{{"2", "07/09/2010", "T"}}};
    // The codes are looked up by read: the first window opens and the second gets 1629. A retry
    // sets no new filter and therefore gets the same code again, which is why two windows lead to
    // three runs: one for the first and two for the second.
    job.openCodes = {0, 1629};

    XDate start = Ymd(2010, 8, 30);
    XDate end = Ymd(2010, 9, 24);
    EXPECT_THROW(job.WriteAttendanceTable(start, end, nullptr, AttendancePlan()), XConnectionLost);
    EXPECT_EQ(2u, job.windows.size());
    // The lost window's query ran once more on a new connection, lost again;
    // no reconnect follows the last attempt.
    EXPECT_EQ(3, std::count(job.calls.begin(), job.calls.end(), "Run"));
    EXPECT_EQ(1, std::count(job.calls.begin(), job.calls.end(), "Reconnect"));
    EXPECT_TRUE(job.HasLog(7, "Write Attendance Table: Failed with Error.  Cleaning up."));
    // Nothing of the failed fill stays, and nothing was emptied.
    EXPECT_EQ((std::vector<std::string>{"1:A:A"}),
              QueryRows(cache, "SELECT stdkey || ':' || ifnull(oldcode, '<null>') || ':' || newcode FROM DAILY_ATT "
                               "ORDER BY 1"));
}

TEST_F(AttendanceFillTest, BindingsLeftByAFailedExportAreClearedFirst)
{
    job.StartTable("Students", "Students.tef");
    job.Declare({"StdKey", "StdName"});
    // The fields are dropped from the job's list, and the recorded calls are emptied so that the
    // front of the list is the first call of the attendance step and not one of the export's.
    job.fields.clear();
    job.calls.clear();

    RunOneWindow("DAILY_ATT", kStdDateCode, {{"1", "07/09/2010", "A"}});

    EXPECT_EQ("ClearQuery", job.calls.front());
    EXPECT_EQ((std::vector<std::string>{"1|2010-09-07|||A|||||"}), QueryRows(cache, kDailyRows));
}

TEST_F(AttendanceFillTest, ColumnWithoutHeaderNameIsAnError)
{
    job.records = {{{"1", "A", "x"}}};
    job.StartAttTable("DAILY_ATT");
    job.Declare({"AttStdRef", "AttAttCodeRef"});
    job.fields.push_back(job.AddExportField(&job.table, "EXTRA", DataAccessBase::Required::No,
                                            static_cast<ValueFormatter>(&DataAccessBase::FormatText), nullptr,
                                            nullptr, nullptr, nullptr, nullptr, 0));

    XDate day = Ymd(2010, 9, 7);
    try {
        job.WriteAttendanceTable(day, day, nullptr, AttendancePlan());
        FAIL() << "no exception";
    } catch (const XException& e) {
        EXPECT_STREQ("SQLite Attendance: Column 3 has no header name, cannot continue.", e.what());
    }
    // The two valid columns before it do not save the record; nothing of the fill is kept.
    EXPECT_TRUE(QueryRows(cache, kDailyRows).empty());
}

}  // namespace
