#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "AttendanceJob.h"
#include "attendance/AttendanceExport.h"
#include "support/TestSupport.h"

namespace {

const char kDailyHeader[] =
    "// Cached Daily Attendance\r\nAttStdRef\tAttDate\tAttTimeFrameRef\tAttAttCodeRef\tAttAttReasonRef\tAttExcused\t"
    "AttAbs\tAttTardy\tAttTruant\tAttDiscipline\r\n";
const char kPeriodHeader[] =
    "// Cached Period Attendance\r\nAttStdRef\tAttDate\tAttPerRef\tAttAttCodeRef\tAttAttReasonRef\tAttExcused\t"
    "AttAbs\tAttTardy\tAttTruant\tAttDiscipline\r\n";
const char kEnd[] = "*\r\n\r\n";
const char kCodes[] = "SELECT stdkey || ':' || ifnull(oldcode, '<null>') || ':' || ifnull(newcode, '<null>') FROM %s "
                      "ORDER BY rowid";

class NullLog : public Attendance::LogSink {
public:
    void Log(int, const XString&, const XString&) override {}
};

std::vector<std::string> Files(const std::string& folder, const std::string& suffix)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

// The attendance sections of an update file: what lies between the file's
// header block and its timing lines.
std::string Sections(const std::string& bytes)
{
    const std::string opening = "// Import Files and Headers\r\n//\r\n\r\n";
    const size_t start = bytes.find(opening);
    const size_t end = bytes.find("//  Timing ");
    if (start == std::string::npos || end == std::string::npos) {
        return "<incomplete>";
    }
    return bytes.substr(start + opening.size(), end - start - opening.size());
}

class AttendanceExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(job.SetAttendanceDatabase(dir.Path().c_str()));
        NullLog log;
        Attendance::Cache cache(job.Db(), log);
        for (const char* table : {"DAILY_ATT", "PERIOD_ATT"}) {
            Attendance::CreateTable(cache, table);
            Attendance::UpgradeTable(cache, table);
        }
        job.StartUpdateFile();
    }
    // Rows as "stdkey, attdate, key, header, oldcode, newcode" value lists;
    // the details are fixed per student, and a row sent was sent with its
    // reason.
    void Seed(const char* table, const std::string& rows)
    {
        const std::string key = std::string(table) == "DAILY_ATT" ? "timeframe" : "perkey";
        job.Db().Execute(("INSERT INTO " + std::string(table) + " (stdkey, attdate, " + key +
                                   ", header, oldcode, newcode) VALUES " + rows +
                                   "; UPDATE " + table + " SET reason = 'R' || stdkey, excused = 'Y', absent = '1', "
                                   "tardy = '0', truant = 'N', discipline = '', "
                                   "oldreason = CASE WHEN oldcode IS NOT NULL THEN 'R' || stdkey END")
                                      .c_str());
    }
    std::vector<std::string> Codes(const char* table)
    {
        char sql[256];
        std::snprintf(sql, sizeof sql, kCodes, table);
        return QueryRows(cache, sql);
    }
    // Exports, finishes the update file and returns its sections.
    std::string ExportAndFinish(bool filterStudents = false)
    {
        job.ExportCachedAttendance(filterStudents);
        job.FinishUpdate();
        const std::vector<std::string> finals = Files(dir.Path(), ".TDU");
        if (finals.size() != 1) {
            return "<" + std::to_string(finals.size()) + " update files>";
        }
        return Sections(ReadFileBytes(dir / finals[0]));
    }

    ScopedTempDir dir;
    std::string cache = dir / "Attendance/Attendance.db";
    AttendanceJob job{dir.Path()};
};

TEST_F(AttendanceExportTest, WritesChangedRowsAndMarksThemOnceTheFileIsFinal)
{
    Seed("DAILY_ATT", "('1', '2010-09-07', '', '', NULL, 'A'), ('2', '2010-09-07', 'AM', 'AttTimeFrameRef', 'A', 'A'), "
                      "('3', '2010-09-07', 'AM', 'AttTimeFrameRef', 'A', NULL), "
                      "('4', '2010-09-08', 'PM', 'AttTimeFrameRef', 'A', '')");

    job.ExportCachedAttendance(false);

    EXPECT_EQ((std::vector<std::string>{"1:<null>:A", "2:A:A", "3:A:<null>", "4:A:"}), Codes("DAILY_ATT"));
    EXPECT_EQ(1u, Files(dir.Path(), ".TDU.partial").size());
    EXPECT_TRUE(Files(dir.Path(), ".TDU").empty());
    EXPECT_EQ(XDateTime::Now().date, job.updateDate_);

    job.FinishUpdate();

    EXPECT_EQ((std::vector<std::string>{"1:A:A", "2:A:A", "3:A:<null>", "4::"}), Codes("DAILY_ATT"));
    EXPECT_TRUE(Files(dir.Path(), ".TDU.partial").empty());
    const std::vector<std::string> finals = Files(dir.Path(), ".TDU");
    ASSERT_EQ(1u, finals.size());
    EXPECT_EQ(std::string(kDailyHeader) + "1\t07/09/2010\t\tA\tR1\tY\t1\t0\tN\t\r\n" +
                  "4\t08/09/2010\tPM\t\tR4\tY\t1\t0\tN\t\r\n" + kEnd + kPeriodHeader + kEnd,
              Sections(ReadFileBytes(dir / finals[0])));
    EXPECT_TRUE(job.HasLog(7, "Exporting Daily Attendance from DB"));
    EXPECT_TRUE(job.HasLog(8, "Attendance Query: Wrote2 records."));
    EXPECT_TRUE(job.HasLog(8, "Attendance Query: Wrote0 records."));
    EXPECT_TRUE(job.HasLog(8, "CreateStudentPeriodAttendanceFromDB: Either no data returned or No Period Timeframe "
                              "header set, assuming AttPerRef"));
    EXPECT_TRUE(job.HasLog(8, "Students: Total:0"));
    EXPECT_TRUE(job.HasLog(8, "Students: Total After Filter:0"));
    EXPECT_TRUE(job.HasLog(8, "Finished Cached Period Attendance table/query."));
}

// A reason is sent with its code: a row whose reason changed alone is sent
// again, one without a code never is, and once marked neither is sent again.
TEST_F(AttendanceExportTest, ReasonChangedAloneIsSentOnce)
{
    Seed("DAILY_ATT", "('1', '2010-09-07', '', '', 'A', 'A'), ('2', '2010-09-07', '', '', 'A', 'A'), "
                      "('3', '2010-09-07', '', '', '', '')");
    job.Db().Execute("UPDATE DAILY_ATT SET reason = 'ILL' WHERE stdkey IN ('1', '3')");

    EXPECT_EQ(std::string(kDailyHeader) + "1\t07/09/2010\t\tA\tILL\tY\t1\t0\tN\t\r\n" + kEnd + kPeriodHeader +
                  kEnd,
              ExportAndFinish());
    EXPECT_EQ((std::vector<std::string>{"ILL", "R2", "R3"}),
              QueryRows(cache, "SELECT oldreason FROM DAILY_ATT ORDER BY stdkey"));
    EXPECT_TRUE(
        QueryRows(cache, ToStd(Attendance::ChangedRowsSql(Attendance::kDailyAttendance, "AttTimeFrameRef"))).empty());
}

// The header names the fill met (here "AttSecRef") and those of every row
// changed and not yet sent, met or not ("AttTimeSlot", and the empty one,
// the default's), each give a section, in byte order.
TEST_F(AttendanceExportTest, EachHeaderNameHasItsSectionInByteOrder)
{
    job.periodHeaderNames_.Add(new XString("AttSecRef"));
    Seed("DAILY_ATT", "('1', '2010-09-07', '3', 'AttTimeSlot', NULL, 'T'), "
                      "('1', '2010-09-07', '3', 'AttTimeFrameRef', NULL, 'A')");
    Seed("PERIOD_ATT", "('5', '2010-09-07', 'P1', '', NULL, 'A'), ('6', '2010-09-07', 'S1', 'AttSecRef', NULL, 'T')");

    const std::string sections = ExportAndFinish();

    const std::string slotHeader = std::string(kDailyHeader).replace(std::string(kDailyHeader).find("TimeFrameRef"),
                                                                      12, "TimeSlot");
    const std::string sectionHeader = std::string(kPeriodHeader).replace(std::string(kPeriodHeader).find("PerRef"),
                                                                          6, "SecRef");
    EXPECT_EQ(std::string(kDailyHeader) + "1\t07/09/2010\t3\tA\tR1\tY\t1\t0\tN\t\r\n" + kEnd + slotHeader +
                  "1\t07/09/2010\t3\tT\tR1\tY\t1\t0\tN\t\r\n" + kEnd + kPeriodHeader +
                  "5\t07/09/2010\tP1\tA\tR5\tY\t1\t0\tN\t\r\n" + kEnd + sectionHeader +
                  "6\t07/09/2010\tS1\tT\tR6\tY\t1\t0\tN\t\r\n" + kEnd,
              sections);
    EXPECT_EQ((std::vector<std::string>{"1:T:T", "1:A:A"}), Codes("DAILY_ATT"));
    EXPECT_EQ((std::vector<std::string>{"5:A:A", "6:T:T"}), Codes("PERIOD_ATT"));
}

// One mark in the default header's group takes the rows of the same key and
// code whose header is its own or empty, and none of another header: that
// row is still to send when its own section comes.
TEST_F(AttendanceExportTest, DefaultHeaderMarksItsOwnAndEmptyHeaderRowsOnly)
{
    Seed("DAILY_ATT", "('1', '2010-09-07', 'AM', '', NULL, 'A'), ('1', '2010-09-07', 'AM', 'AttTimeSlot', NULL, 'A'), "
                      "('1', '2010-09-07', 'AM', 'AttTimeFrameRef', NULL, 'A')");
    Seed("PERIOD_ATT", "('1', '2010-09-07', 'P1', '', NULL, 'A'), ('1', '2010-09-07', 'P1', 'AttSecRef', NULL, 'A'), "
                       "('1', '2010-09-07', 'P1', 'AttPerRef', NULL, 'A')");

    const std::string sections = ExportAndFinish();

    const std::string slotHeader = std::string(kDailyHeader).replace(std::string(kDailyHeader).find("TimeFrameRef"),
                                                                      12, "TimeSlot");
    const std::string sectionHeader = std::string(kPeriodHeader).replace(std::string(kPeriodHeader).find("PerRef"),
                                                                          6, "SecRef");
    EXPECT_NE(std::string::npos, sections.find(slotHeader + "1\t07/09/2010\tAM\tA\t")) << sections;
    EXPECT_NE(std::string::npos, sections.find(sectionHeader + "1\t07/09/2010\tP1\tA\t")) << sections;
    EXPECT_EQ((std::vector<std::string>{"1:A:A", "1:A:A", "1:A:A"}), Codes("DAILY_ATT"));
    EXPECT_EQ((std::vector<std::string>{"1:A:A", "1:A:A", "1:A:A"}), Codes("PERIOD_ATT"));
    EXPECT_FALSE(job.HasLog(7, "CreateStudentPeriodAttendanceFromDB At least 1 update failed."));
}

TEST_F(AttendanceExportTest, MissingTablesGiveOnlyTheirProgressText)
{
    job.Db().Execute("DROP TABLE DAILY_ATT; DROP TABLE PERIOD_ATT");
    job.updateDate_ = XDate::FromYMD(2010, 9, 6);

    EXPECT_EQ("", ExportAndFinish());

    EXPECT_EQ((std::vector<std::string>{"Daily Attendance Table does not exist, skipping",
                                        "Period Attendance Table does not exist, skipping"}),
              std::vector<std::string>(job.progress.end() - 2, job.progress.end()));
    EXPECT_EQ(XDate::FromYMD(2010, 9, 6), job.updateDate_);
    EXPECT_FALSE(job.HasLog(7, "Exporting Daily Attendance from DB"));
}

TEST_F(AttendanceExportTest, AMarkThatFindsNoRowStopsMarkingItsGroup)
{
    Seed("PERIOD_ATT", "('1', 'someday', 'P1', 'AttPerRef', NULL, 'A'), ('2', '2010-09-07', 'P1', 'AttPerRef', NULL, "
                       "'A')");
    Seed("DAILY_ATT", "('3', '2010-09-07', '', '', NULL, 'A')");

    EXPECT_EQ(std::string(kDailyHeader) + "3\t07/09/2010\t\tA\tR3\tY\t1\t0\tN\t\r\n" + kEnd + kPeriodHeader +
                  "1\t\tP1\tA\tR1\tY\t1\t0\tN\t\r\n2\t07/09/2010\tP1\tA\tR2\tY\t1\t0\tN\t\r\n" + kEnd,
              ExportAndFinish());

    EXPECT_EQ((std::vector<std::string>{"1:<null>:A", "2:<null>:A"}), Codes("PERIOD_ATT"));
    EXPECT_EQ((std::vector<std::string>{"3:A:A"}), Codes("DAILY_ATT"));
    EXPECT_TRUE(job.HasLog(7, "CreateStudentPeriodAttendanceFromDB At least 1 update failed."));
}

// A marking statement the cache refuses, in the first group or a later one:
// the cache would not know what the update file carries, so the export
// fails, naming the cache, and nothing stays marked.
TEST_F(AttendanceExportTest, RefusedMarkFailsTheExportAndMarksNothing)
{
    job.dailyHeaderNames_.Add(new XString("AttTimeSlot"));
    for (const char* refused : {"2", "4"}) {
        SCOPED_TRACE(refused);
        job.Db().Execute("DELETE FROM DAILY_ATT");
        Seed("DAILY_ATT", "('1', '2010-09-07', '', '', NULL, 'A'), ('2', '2010-09-07', '', '', NULL, 'A'), "
                          "('3', '2010-09-07', '', '', NULL, 'A'), ('4', '2010-09-07', '1', 'AttTimeSlot', NULL, "
                          "'T')");
        job.Db().Execute("DROP TRIGGER IF EXISTS refuse; CREATE TRIGGER refuse BEFORE UPDATE OF oldcode ON "
                                  "DAILY_ATT WHEN NEW.stdkey = '%s' BEGIN SELECT RAISE(ABORT, 'refused'); END",
                                  refused);

        try {
            job.ExportCachedAttendance(false);
            FAIL() << "no failure";
        } catch (const XException& e) {
            EXPECT_EQ(std::string("Sql Error: refused (failed) (sqlite::Query::Step) in the attendance cache ") +
                          cache,
                      e.what());
        }
        job.Marks().Abandon();

        EXPECT_EQ((std::vector<std::string>{"1:<null>:A", "2:<null>:A", "3:<null>:A", "4:<null>:T"}),
                  Codes("DAILY_ATT"));
    }
    job.FinishUpdate();
}

// Rows are marked many to a statement; a group longer than one statement
// must end as marking row by row would leave it when row 400 of 600 cannot
// be found by its own statement (its stored date is not a date): marking
// stops there and the rest is only written.
struct LongGroupCase {
    const char* fault;
    int written;
    int marked;
    int logLevel;
    const char* log;
};

class LongGroupTest : public AttendanceExportTest, public ::testing::WithParamInterface<LongGroupCase> {};

TEST_P(LongGroupTest, EndsAsRowByRowMarkingWould)
{
    const LongGroupCase& c = GetParam();
    const std::string fault = c.fault;
    job.Db().Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
        "INSERT INTO PERIOD_ATT (stdkey, attdate, perkey, header, newcode) SELECT i, CASE WHEN i = 400 AND %s "
        "THEN 'someday' ELSE '2010-09-07' END, 'P1', 'AttPerRef', 'A' FROM n",
        fault == "not a date" ? "1" : "0");

    const std::string sections = ExportAndFinish();

    std::vector<std::string> written;
    for (size_t start = 0, end; (end = sections.find("\tP1\tA\t", start)) != std::string::npos; start = end + 1) {
        const size_t lineStart = sections.rfind("\r\n", end) + 2;
        written.push_back(sections.substr(lineStart, sections.find('\t', lineStart) - lineStart));
    }
    ASSERT_EQ(static_cast<size_t>(c.written), written.size());
    const std::vector<std::string> codes = Codes("PERIOD_ATT");
    ASSERT_EQ(600u, codes.size());
    for (int i = 0; i < 600; ++i) {
        if (i < c.written) {
            ASSERT_EQ(std::to_string(i + 1), written[i]) << "line " << i;
        }
        ASSERT_EQ(std::to_string(i + 1) + (i < c.marked ? ":A:A" : ":<null>:A"), codes[i]) << "row " << i;
    }
    if (c.log != nullptr) {
        EXPECT_TRUE(job.HasLog(c.logLevel, c.log)) << c.log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LongGroupTest,
    ::testing::Values(LongGroupCase{"none", 600, 600, 0, nullptr},
                      LongGroupCase{"not a date", 600, 399, 7,
                                    "CreateStudentPeriodAttendanceFromDB At least 1 update failed."}),
    [](const ::testing::TestParamInfo<LongGroupCase>& info) {
        std::string name = info.param.fault;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(AttendanceExportTest, RejectedStudentsAreCountedButNeitherWrittenNorMarked)
{
    Seed("DAILY_ATT", "('1', '2010-09-07', '', '', NULL, 'A'), ('2', '2010-09-07', '', '', NULL, 'A')");
    job.rejectedStudent = "1";

    EXPECT_EQ(std::string(kDailyHeader) + "2\t07/09/2010\t\tA\tR2\tY\t1\t0\tN\t\r\n" + kEnd + kPeriodHeader + kEnd,
              ExportAndFinish(true));

    EXPECT_EQ((std::vector<std::string>{"1:<null>:A", "2:A:A"}), Codes("DAILY_ATT"));
    EXPECT_TRUE(job.HasLog(8, "Attendance Query: Wrote2 records."));
}

TEST_F(AttendanceExportTest, UnfinishedFileOfAnEarlierRunIsRemoved)
{
    job.updateFile.Close();
    EXPECT_TRUE(Files(dir.Path(), ".partial").empty());
    WriteFileBytes(dir / "Update 20100101000000.TDU.partial", "partial");

    AttendanceJob next(dir.Path());
    next.StartUpdateFile();

    EXPECT_FALSE(std::filesystem::exists(dir / "Update 20100101000000.TDU.partial"));
    EXPECT_EQ(1u, Files(dir.Path(), ".TDU.partial").size());
}

// A clock put back (or runs within one second): a new update file takes the
// second after the latest one in the folder, so none is ever replaced and
// their names sort in the order they were written.
TEST_F(AttendanceExportTest, NewUpdateFileIsNamedAfterTheLatestOne)
{
    job.updateFile.Close();
    WriteFileBytes(dir / "Update 20100101000000.TDU", "sent long ago");
    WriteFileBytes(dir / "Update 29991231235959.TDU", "sent under a clock far ahead");
    WriteFileBytes(dir / "Update 20261399000000.TDU", "no date");

    job.StartUpdateFile();

    EXPECT_EQ(dir / "Update 30000101000000.TDU", job.updateFile.GetSpec().path);
}

TEST_F(AttendanceExportTest, FinalNameTakenLeavesTheRowsToBeSentAgain)
{
    Seed("DAILY_ATT", "('1', '2010-09-07', '', '', NULL, 'A')");
    const std::string finalName = job.updateFile.GetSpec().path;
    WriteFileBytes(finalName, "sent before");

    job.ExportCachedAttendance(false);
    EXPECT_THROW(job.FinishUpdate(), XException);

    EXPECT_EQ("sent before", ReadFileBytes(finalName));
    EXPECT_EQ((std::vector<std::string>{"1:<null>:A"}), Codes("DAILY_ATT"));
}

// The job as the export's host, with no sections of its own; every student
// is included unless a test says otherwise.
struct JobHost : Attendance::ExportHost {
    explicit JobHost(AttendanceJob& owner) : job(owner) {}
    void Log(int level, const XString& message, const XString& method) override { job.Log(level, message, method); }
    void PutJobText(const XString&) override {}
    void StartSection(const XString&, const XString&, const std::vector<XString>&) override {}
    bool IsStudentIncluded(const XString&) override { return true; }
    void StampUpdate() override {}
    void EndSection() override {}
    AttendanceJob& job;
};

TEST_F(AttendanceExportTest, PeriodExportCommitsOnlyATransactionItBegan)
{
    Seed("PERIOD_ATT", "('1', '2010-09-07', 'P1', 'AttPerRef', NULL, 'A')");
    NullLog log;
    Attendance::SentMarks none;
    Attendance::ExportTarget target{job.Db(), job.updateFile, "dd/mm/yyyy", job.periodHeaderNames_, none, false};
    JobHost host(job);

    Attendance::ExportTable(host, Attendance::kPeriodAttendance, target);
    EXPECT_EQ((std::vector<std::string>{"1:A:A"}), Codes("PERIOD_ATT"));
    EXPECT_FALSE(job.Db().InTransaction());
    job.FinishUpdate();
}

// A cache the export cannot read, whatever the reason, fails the export: a
// section cut short, or left out as if the table were missing, would tell
// the host less than a clean run does. Nothing is marked.
struct UnreadableCase {
    const char* name;
    // Makes the cache unreadable; undoes it when the returned action runs.
    std::function<std::function<void()>(AttendanceJob& job, const std::string& path)> spoil;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

const UnreadableCase kUnreadableCases[] = {
    // Every read of the file fails, as on a failing disk.
    {"DiskThatCannotRead",
     [](AttendanceJob&, const std::string& path) -> std::function<void()> {
         auto unreadable = std::make_shared<UnreadableFile>(path);
         return [unreadable] { unreadable->Restore(); };
     }},
    {"TableWithoutAColumnItReads",
     [](AttendanceJob& job, const std::string&) -> std::function<void()> {
         job.Db().Execute("ALTER TABLE PERIOD_ATT RENAME COLUMN header TO heading");
         return [] {};
     }},
};

class AttendanceExportOfAnUnreadableCache : public AttendanceExportTest,
                                            public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(AttendanceExportOfAnUnreadableCache, FailsTheExportAndMarksNothing)
{
    Seed("DAILY_ATT", "('1', '2010-09-07', '', '', NULL, 'A')");
    Seed("PERIOD_ATT", "('1', '2010-09-07', 'P1', 'AttPerRef', NULL, 'A')");
    const std::function<void()> restore = GetParam().spoil(job, cache);

    try {
        job.ExportCachedAttendance(false);
        ADD_FAILURE() << "no failure";
    } catch (const XException& e) {
        EXPECT_NE(std::string::npos, std::string(e.what()).find(" in the attendance cache " + cache)) << e.what();
    }
    job.Marks().Abandon();
    restore();

    EXPECT_EQ((std::vector<std::string>{"1:<null>:A"}), Codes("DAILY_ATT"));
    EXPECT_EQ((std::vector<std::string>{"1:<null>:A"}), Codes("PERIOD_ATT"));
    EXPECT_FALSE(job.HasLog(7, "Period Attendance Table does not exist, skipping"));
    job.FinishUpdate();
}

INSTANTIATE_TEST_SUITE_P(Cases, AttendanceExportOfAnUnreadableCache, ::testing::ValuesIn(kUnreadableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A job whose update file fails for a while, as a full disk does: its
// descriptor writes to /dev/full from when a student is asked about until
// the export logs a failure or the host goes.
struct FlakyFileHost : JobHost {
    FlakyFileHost(AttendanceJob& owner, const std::string& updateFile) : JobHost(owner), fd(DescriptorOf(updateFile))
    {
    }
    ~FlakyFileHost() override { Restore(); }
    void Log(int level, const XString& message, const XString& method) override
    {
        if (ToStd(message).find(" Error: ") != std::string::npos) {
            Restore();
        }
        JobHost::Log(level, message, method);
    }
    bool IsStudentIncluded(const XString& studentKey) override
    {
        if (ToStd(studentKey) == "2" && saved < 0) {
            saved = dup(fd);
            const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
            dup2(full, fd);
            close(full);
        }
        return true;
    }
    void Restore()
    {
        if (saved >= 0) {
            dup2(saved, fd);
            close(saved);
            saved = -1;
        }
    }
    int fd;
    int saved = -1;
};

// Exports the daily table through host inside the export's marks, with the
// student hook asked, then publishes the update file; its final name.
std::string ExportDailyAndPublish(AttendanceJob& job, Attendance::ExportHost& host)
{
    Attendance::SentMarks marks;
    marks.Begin(job.Db());
    Attendance::ExportTarget target{job.Db(), job.updateFile, "dd/mm/yyyy", job.dailyHeaderNames_,
                                    marks, true};
    Attendance::ExportTable(host, Attendance::kDailyAttendance, target);
    const std::string finalName = job.updateFile.GetSpec().path;
    marks.Publish(job.updateFile);
    job.updateFile_ = nullptr;
    return finalName;
}

// A write of the update file the system refuses fails the export, and with
// it the run: no row is marked, so every one is sent again.
TEST_F(AttendanceExportTest, FailedWriteFailsTheExportAndMarksNothing)
{
    job.dailyHeaderNames_.Add(new XString("AttTimeSlot"));
    Seed("DAILY_ATT", "('1', '2010-09-07', '', '', NULL, 'A'), ('2', '2010-09-07', '', '', NULL, 'A'), "
                      "('3', '2010-09-07', '1', 'AttTimeSlot', NULL, 'T')");
    FlakyFileHost host(job, std::string(job.updateFile.GetSpec().path) + ".partial");
    ASSERT_LE(0, host.fd);

    EXPECT_THROW(ExportDailyAndPublish(job, host), XWriteError);

    EXPECT_EQ((std::vector<std::string>{"1:<null>:A", "2:<null>:A", "3:<null>:T"}), Codes("DAILY_ATT"));
}

// A failure while the rows are read, here the student hook's: the rows
// written before it are marked, as marking each row when written left them.
TEST_F(AttendanceExportTest, RowsWrittenBeforeAReadFailureAreMarked)
{
    Seed("DAILY_ATT", "('1', '2010-09-07', '', '', NULL, 'A'), ('2', '2010-09-07', '', '', NULL, 'A'), "
                      "('3', '2010-09-07', '', '', NULL, 'A'), ('4', '2010-09-07', '', '', NULL, 'A')");
    struct FailingHost : JobHost {
        using JobHost::JobHost;
        bool IsStudentIncluded(const XString& studentKey) override
        {
            if (ToStd(studentKey) == "3") {
                ThrowError(0, "student unreadable");
            }
            return true;
        }
    } host(job);

    const std::string finalName = ExportDailyAndPublish(job, host);

    const std::string bytes = ReadFileBytes(finalName);
    EXPECT_NE(std::string::npos, bytes.find("1\t07/09/2010\t\tA\tR1\t"));
    EXPECT_NE(std::string::npos, bytes.find("2\t07/09/2010\t\tA\tR2\t"));
    EXPECT_EQ(std::string::npos, bytes.find("3\t07/09/2010"));
    EXPECT_EQ((std::vector<std::string>{"1:A:A", "2:A:A", "3:<null>:A", "4:<null>:A"}), Codes("DAILY_ATT"));
    EXPECT_TRUE(job.HasLog(8, "CreateStudentDailyAttendanceFromDB Error: "));
}

}  // namespace
