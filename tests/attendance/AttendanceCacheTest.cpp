#include "attendance/AttendanceCache.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AttendanceJob.h"
#include "support/TestSupport.h"

namespace {

struct Line {
    int level;
    std::string message;
};

class LogLines : public Attendance::LogSink {
public:
    void Log(int level, const XString& message, const XString&) override { lines.push_back({level, ToStd(message)}); }
    std::vector<Line> lines;
};

const char kRows[] =
    "SELECT stdkey || '|' || attdate || '|' || timeframe || '|' || header || '|' || ifnull(oldcode, '<null>') || '|' "
    "|| newcode || '|' || reason || '|' || excused || '|' || absent FROM DAILY_ATT ORDER BY 1";

Attendance::Row MakeRow(const char* student, const char* code, const char* header = "AttTimeFrameRef")
{
    Attendance::Row row;
    row.header = header;
    row.studentKey = student;
    row.key = "AM";
    row.date = XDate::FromYMD(2010, 9, 7);
    row.newCode = code;
    row.reason = "R1";
    row.excused = "Y";
    row.absent = "1";
    return row;
}

class AttendanceCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database.Open(sqlite::DatabaseKey(), path.c_str());
        ASSERT_TRUE(Attendance::CreateTable(cache, "DAILY_ATT"));
        ASSERT_TRUE(Attendance::CreateTable(cache, "PERIOD_ATT"));
    }
    std::vector<std::string> Rows() { return QueryRows(path, kRows); }

    ScopedTempDir dir;
    std::string path = dir / "Attendance.db";
    sqlite::Database database;
    LogLines log;
    Attendance::Cache cache{database, log};
};

TEST_F(AttendanceCacheTest, CreatingAnExistingTableLogsAndKeepsItsRows)
{
    ASSERT_EQ(1, Attendance::UpdateRow(cache, "DAILY_ATT", MakeRow("1", "A")));

    EXPECT_FALSE(Attendance::CreateTable(cache, "DAILY_ATT"));

    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ(8, log.lines[0].level);
    EXPECT_EQ("Attendance: Create Table Failed: DAILY_ATT: table DAILY_ATT already exists", log.lines[0].message);
    EXPECT_EQ(1u, Rows().size());
    EXPECT_TRUE(Attendance::CreateTable(cache, "OTHER"));
}

TEST_F(AttendanceCacheTest, NewCodeInsertsThenUpdatesKeepingTheFirstReason)
{
    EXPECT_EQ(1, Attendance::UpdateRow(cache, "DAILY_ATT", MakeRow("1", "A")));
    EXPECT_EQ((std::vector<std::string>{"1|2010-09-07|AM|AttTimeFrameRef|<null>|A|R1|Y|1"}), Rows());

    Attendance::Row again = MakeRow("1", "T");
    again.reason = "R2";
    again.excused = "N";
    EXPECT_EQ(1, Attendance::UpdateRow(cache, "DAILY_ATT", again));

    EXPECT_EQ((std::vector<std::string>{"1|2010-09-07|AM|AttTimeFrameRef|<null>|T|R1|N|1"}), Rows());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(AttendanceCacheTest, EachHeaderNameKeepsItsOwnRow)
{
    Attendance::UpdateRow(cache, "DAILY_ATT", MakeRow("1", "A", "AttSecRef"));
    Attendance::UpdateRow(cache, "DAILY_ATT", MakeRow("1", "T", "AttPerRef"));

    EXPECT_EQ((std::vector<std::string>{"1|2010-09-07|AM|AttPerRef|<null>|T|R1|Y|1",
                                        "1|2010-09-07|AM|AttSecRef|<null>|A|R1|Y|1"}),
              Rows());
}

TEST_F(AttendanceCacheTest, ApostrophesAreStrippedSoTheRowIsFoundAgain)
{
    Attendance::Row row = MakeRow("12'34", "A'");
    row.key = "A'M";
    Attendance::UpdateRow(cache, "DAILY_ATT", row);
    row.newCode = "T";
    EXPECT_EQ(1, Attendance::UpdateRow(cache, "DAILY_ATT", row));

    EXPECT_EQ((std::vector<std::string>{"1234|2010-09-07|AM|AttTimeFrameRef|<null>|T|R1|Y|1"}), Rows());
}

TEST_F(AttendanceCacheTest, EmptyNewCodeClearsBothCodesAndInsertsNothingNew)
{
    Attendance::UpdateRow(cache, "DAILY_ATT", MakeRow("1", "A"));
    RunSql(path, "UPDATE DAILY_ATT SET oldcode = 'A'");

    EXPECT_EQ(1, Attendance::UpdateRow(cache, "DAILY_ATT", MakeRow("1", "")));
    EXPECT_EQ(0, Attendance::UpdateRow(cache, "DAILY_ATT", MakeRow("2", "")));

    EXPECT_EQ((std::vector<std::string>{"1|2010-09-07|AM|AttTimeFrameRef|||R1|Y|1"}), Rows());
}

TEST_F(AttendanceCacheTest, InsertWithoutCodesRunsNothing)
{
    Attendance::Row row = MakeRow("1", "");
    EXPECT_EQ(0, Attendance::InsertRow(cache, "DAILY_ATT", row));
    EXPECT_TRUE(Rows().empty());
}

TEST_F(AttendanceCacheTest, LongHeaderNameIsStoredWhole)
{
    Attendance::UpdateRow(cache, "DAILY_ATT", MakeRow("1", "A", "AttTimeFrameRefLonger"));

    EXPECT_EQ((std::vector<std::string>{"AttTimeFrameRefLonger"}), QueryRows(path, "SELECT header FROM DAILY_ATT"));
}

TEST_F(AttendanceCacheTest, BlankingClearsNewCodesFromTheDateOn)
{
    for (const char* day : {"31", "1", "2"}) {
        Attendance::Row row = MakeRow(day, "A");
        row.date = day[0] == '3' ? XDate::FromYMD(2010, 8, 31) : XDate::FromYMD(2010, 9, day[0] - '0');
        Attendance::UpdateRow(cache, "DAILY_ATT", row);
    }
    Attendance::UpdateRow(cache, "DAILY_ATT", [] {
        Attendance::Row undated = MakeRow("0", "A");
        undated.date = XDate();
        return undated;
    }());

    Attendance::BlankNewCodeInSQLiteDB(cache, "DAILY_ATT", XDate::FromYMD(2010, 9, 1));
    EXPECT_EQ((std::vector<std::string>{"0:A", "1:", "2:", "31:A"}),
              QueryRows(path, "SELECT stdkey || ':' || newcode FROM DAILY_ATT ORDER BY 1"));

    Attendance::BlankNewCodeInSQLiteDB(cache, "DAILY_ATT", XDate());
    EXPECT_EQ((std::vector<std::string>{"0:", "1:", "2:", "31:"}),
              QueryRows(path, "SELECT stdkey || ':' || newcode FROM DAILY_ATT ORDER BY 1"));
}

TEST_F(AttendanceCacheTest, TableTestAnswersFalseForMissingTablesAndLogsOnlyFailures)
{
    EXPECT_TRUE(SQLiteTableExists(log, database, "DAILY_ATT"));
    EXPECT_FALSE(SQLiteTableExists(log, database, "NOPE"));
    EXPECT_TRUE(log.lines.empty());

    sqlite::Database closed;
    EXPECT_FALSE(SQLiteTableExists(log, closed, "DAILY_ATT"));
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ(8, log.lines[0].level);
    EXPECT_EQ(0u, log.lines[0].message.rfind("SQLite: Create Table Failed: DAILY_ATT: ", 0));
}

TEST_F(AttendanceCacheTest, FailedStatementsLogTheirCopyAndTheEngineMessage)
{
    database.Execute("DROP TABLE DAILY_ATT");

    EXPECT_EQ(-1, Attendance::UpdateRow(cache, "DAILY_ATT", MakeRow("1", "")));
    ASSERT_EQ(2u, log.lines.size());
    EXPECT_EQ("Attendance: Update Row: UPDATE DAILY_ATT SET newcode='', excused='Y', absent='1', tardy='', "
              "truant='', discipline='' WHERE stdkey='1' AND attdate='2010-09-07' AND timeframe='AM' AND "
              "header='AttTimeFrameRef'",
              log.lines[0].message);
    EXPECT_EQ("Attendance: Update Row: no such table: DAILY_ATT", log.lines[1].message);

    log.lines.clear();
    EXPECT_EQ(-1, Attendance::InsertRow(cache, "DAILY_ATT", MakeRow("1", "A")));
    ASSERT_EQ(2u, log.lines.size());
    EXPECT_EQ("Attendance: Insert Row: INSERT INTO DAILY_ATT (stdkey, attdate, reason, excused, absent, tardy, "
              "truant, discipline, timeframe, header, newcode) VALUES ('1', '2010-09-07', 'R1', 'Y', '1', '', '', "
              "'', 'AM', 'AttTimeFrameRef', 'A')",
              log.lines[0].message);
    EXPECT_EQ(8, log.lines[1].level);

    log.lines.clear();
    Attendance::BlankNewCodeInSQLiteDB(cache, "DAILY_ATT", XDate());
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("Attendance::BlankNewCodeInSQLiteDB: no such table: DAILY_ATT", log.lines[0].message);
}

TEST_F(AttendanceCacheTest, StatementsSurviveAFailedStepAndRunAgain)
{
    RunSql(path, "CREATE TRIGGER refuse BEFORE INSERT ON DAILY_ATT WHEN NEW.stdkey = 'bad' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END");

    EXPECT_EQ(-1, Attendance::UpdateRow(cache, "DAILY_ATT", MakeRow("bad", "A")));
    EXPECT_EQ(1, Attendance::UpdateRow(cache, "DAILY_ATT", MakeRow("good", "A")));

    ASSERT_EQ(2u, log.lines.size());
    EXPECT_EQ("Attendance: Insert Row: refused", log.lines[1].message);
    EXPECT_EQ(1u, Rows().size());
}

TEST(AttendanceLogCopy, NeverOverrunsItsBuffer)
{
    const std::string value(5000, 'x');
    char small[2048 + 16];
    std::fill(std::begin(small), std::end(small), '#');
    FormatIntoBuffer2048(small, "a%sb", value.c_str());
    EXPECT_EQ(2047u, std::string(small).size());
    EXPECT_EQ('#', small[2048]);

    char large[4096 + 16];
    std::fill(std::begin(large), std::end(large), '#');
    FormatIntoBuffer4096(large, "%s", value.c_str());
    EXPECT_EQ(4095u, std::string(large).size());
    EXPECT_EQ('#', large[4096]);
}

}  // namespace
