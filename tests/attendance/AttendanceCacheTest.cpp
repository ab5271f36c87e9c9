#include "attendance/AttendanceCache.h"

#include <ostream>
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
        for (const char* table : {"DAILY_ATT", "PERIOD_ATT"}) {
            ASSERT_TRUE(Attendance::CreateTable(cache, table));
            Attendance::UpgradeTable(cache, table);
        }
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

TEST_F(AttendanceCacheTest, NewCodeInsertsThenUpdatesWithTheLatestReason)
{
    EXPECT_EQ(1, Attendance::UpdateRow(cache, "DAILY_ATT", MakeRow("1", "A")));
    EXPECT_EQ((std::vector<std::string>{"1|2010-09-07|AM|AttTimeFrameRef|<null>|A|R1|Y|1"}), Rows());

    Attendance::Row again = MakeRow("1", "T");
    again.reason = "R2";
    again.excused = "N";
    EXPECT_EQ(1, Attendance::UpdateRow(cache, "DAILY_ATT", again));

    EXPECT_EQ((std::vector<std::string>{"1|2010-09-07|AM|AttTimeFrameRef|<null>|T|R2|N|1"}), Rows());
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

// The source record's key is asked for again: it keeps its apostrophe.
TEST_F(AttendanceCacheTest, ApostrophesAreStrippedSoTheRowIsFoundAgain)
{
    Attendance::Row row = MakeRow("12'34", "A'");
    row.key = "A'M";
    row.sourceKey = "k'1";
    Attendance::UpdateRow(cache, "DAILY_ATT", row);
    row.newCode = "T";
    EXPECT_EQ(1, Attendance::UpdateRow(cache, "DAILY_ATT", row));

    EXPECT_EQ((std::vector<std::string>{"1234|2010-09-07|AM|AttTimeFrameRef|<null>|T|R1|Y|1"}), Rows());
    EXPECT_EQ((std::vector<std::string>{"k'1"}), QueryRows(path, "SELECT srckey FROM DAILY_ATT"));
}

// A record read without a code: a code sent goes out once as removed, a row
// never sent takes the empty code with nothing to send, and a row the cache
// lacks is remembered the same way, so that a record changed earlier under
// it cannot take it.
TEST_F(AttendanceCacheTest, EmptyCodeKeepsTheCodeSentSoItsRemovalGoesOut)
{
    Attendance::UpdateRow(cache, "DAILY_ATT", MakeRow("1", "A"));
    Attendance::UpdateRow(cache, "DAILY_ATT", MakeRow("3", "A"));
    RunSql(path, "UPDATE DAILY_ATT SET oldcode = 'A' WHERE stdkey = '1'");

    for (const char* student : {"1", "2", "3"}) {
        EXPECT_EQ(1, Attendance::UpdateRow(cache, "DAILY_ATT", MakeRow(student, "")));
    }

    EXPECT_EQ((std::vector<std::string>{"1|2010-09-07|AM|AttTimeFrameRef|A||R1|Y|1",
                                        "2|2010-09-07|AM|AttTimeFrameRef|||R1|Y|1",
                                        "3|2010-09-07|AM|AttTimeFrameRef|||R1|Y|1"}),
              Rows());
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

    const char* const rows = "SELECT stdkey || ':' || newcode || ':' || ifnull(changed, '<unread>') FROM DAILY_ATT "
                             "ORDER BY 1";
    Attendance::BlankNewCodeInSQLiteDB(cache, "DAILY_ATT", XDate::FromYMD(2010, 9, 1));
    EXPECT_EQ((std::vector<std::string>{"0:A:", "1::<unread>", "2::<unread>", "31:A:"}), QueryRows(path, rows));

    Attendance::BlankNewCodeInSQLiteDB(cache, "DAILY_ATT", XDate());
    EXPECT_EQ((std::vector<std::string>{"0::<unread>", "1::<unread>", "2::<unread>", "31::<unread>"}),
              QueryRows(path, rows));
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
    EXPECT_EQ("Attendance: Update Row: INSERT INTO DAILY_ATT (stdkey, attdate, reason, excused, absent, tardy, "
              "truant, discipline, timeframe, header, newcode, srckey, changed) VALUES ('1', '2010-09-07', 'R1', 'Y', "
              "'1', '', '', '', 'AM', 'AttTimeFrameRef', '', '', '') ON CONFLICT DO UPDATE",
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
    EXPECT_EQ("Attendance: Update Row: refused", log.lines[1].message);
    EXPECT_EQ(1u, Rows().size());
}

// Two source records under one cached row: the one changed later holds it,
// or on the same change the larger key, in whichever order they are read; a
// record always replaces its own older reading.
struct Reading {
    const char* key;
    const char* changed;
    const char* code;
};

struct WinnerCase {
    const char* name;
    Reading first;
    Reading second;
    const char* held;
};

void PrintTo(const WinnerCase& c, std::ostream* out)
{
    *out << c.name;
}

class LaterChangeHoldsTheRow : public AttendanceCacheTest, public ::testing::WithParamInterface<WinnerCase> {};

TEST_P(LaterChangeHoldsTheRow, InEitherOrder)
{
    const WinnerCase& c = GetParam();
    const auto read = [this](const char* student, const Reading& reading) {
        Attendance::Row row = MakeRow(student, reading.code);
        row.sourceKey = reading.key;
        row.changed = reading.changed;
        Attendance::UpdateRow(cache, "DAILY_ATT", row);
    };
    read("1", c.first);
    read("1", c.second);
    read("2", c.second);
    read("2", c.first);

    EXPECT_EQ((std::vector<std::string>{std::string("1:") + c.held, std::string("2:") + c.held}),
              QueryRows(path, "SELECT stdkey || ':' || newcode FROM DAILY_ATT ORDER BY 1"));
}

const WinnerCase kWinnerCases[] = {
    {"ChangedLater", {"13001", "2026-03-10 08:00:00", "CUT"}, {"13003", "2026-02-04 00:00:00", "LATE"}, "CUT"},
    {"ChangedLaterTheSameDay", {"9", "2026-03-10 08:00:00", "CUT"}, {"10", "2026-03-10 07:59:59", "LATE"}, "CUT"},
    {"SameChangeLargerKey", {"9", "2026-03-10 08:00:00", "CUT"}, {"10", "2026-03-10 08:00:00", "LATE"}, "LATE"},
    {"ChangedLaterWithoutACode", {"1", "2026-03-10 08:00:00", ""}, {"2", "2026-02-04 00:00:00", "LATE"}, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, LaterChangeHoldsTheRow, ::testing::ValuesIn(kWinnerCases),
                         [](const ::testing::TestParamInfo<WinnerCase>& info) { return std::string(info.param.name); });

// Only a reading of this run holds the row: once blanked, the row takes the
// first record read again, and a record's own reading always replaces its
// earlier one, whatever its stamp.
TEST_F(AttendanceCacheTest, BlankedRowTakesTheRecordsReadAgain)
{
    Attendance::Row later = MakeRow("1", "CUT");
    later.sourceKey = "17001";
    later.changed = "2026-03-10 08:00:00";
    Attendance::UpdateRow(cache, "DAILY_ATT", later);
    Attendance::BlankNewCodeInSQLiteDB(cache, "DAILY_ATT", XDate());

    Attendance::Row earlier = MakeRow("1", "LATE");
    earlier.sourceKey = "17003";
    earlier.changed = "2026-02-04 00:00:00";
    EXPECT_EQ(1, Attendance::UpdateRow(cache, "DAILY_ATT", earlier));
    earlier.newCode = "P";
    earlier.changed = "2026-01-01 00:00:00";
    EXPECT_EQ(1, Attendance::UpdateRow(cache, "DAILY_ATT", earlier));

    EXPECT_EQ((std::vector<std::string>{"17003:P:2026-01-01 00:00:00"}),
              QueryRows(path, "SELECT srckey || ':' || newcode || ':' || changed FROM DAILY_ATT"));
}

// A cache of an earlier build: its rows stay, a row sent was sent with the
// reason it holds, its records are learnt at their next read; the upgrade
// can run again.
TEST_F(AttendanceCacheTest, UpgradeKeepsTheRowsOfAnEarlierCache)
{
    database.Execute("DROP TABLE DAILY_ATT");
    ASSERT_TRUE(Attendance::CreateTable(cache, "DAILY_ATT"));
    RunSql(path, "INSERT INTO DAILY_ATT (stdkey, attdate, timeframe, header, reason, oldcode, newcode) VALUES "
                 "('1', '2010-09-07', '', '', 'ILL', 'A', 'A'), ('2', '2010-09-07', '', '', 'APT', NULL, 'A')");

    Attendance::UpgradeTable(cache, "DAILY_ATT");
    Attendance::UpgradeTable(cache, "DAILY_ATT");

    EXPECT_EQ((std::vector<std::string>{"1:A:ILL:<null>:<null>", "2:A:<null>:<null>:<null>"}),
              QueryRows(path, "SELECT stdkey || ':' || newcode || ':' || ifnull(oldreason, '<null>') || ':' || "
                              "ifnull(srckey, '<null>') || ':' || ifnull(changed, '<null>') FROM DAILY_ATT ORDER BY 1"));
    EXPECT_EQ((std::vector<std::string>{"DAILY_ATT_UNREAD"}),
              QueryRows(path, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'DAILY_ATT' "
                              "AND sql IS NOT NULL"));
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
