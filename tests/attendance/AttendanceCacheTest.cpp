#include "attendance/AttendanceCache.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AttendanceJob.h"
#include "attendance/KeyList.h"
#include "attendance/RecordBook.h"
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
    // Stores as a fill of a cache that held rows before does.
    void Store(const Attendance::Row& row)
    {
        Attendance::RecordBook book(cache, "DAILY_ATT", false, XDate(), nullptr);
        book.Store(row);
    }

    ScopedTempDir dir;
    std::string path = dir / "Attendance.db";
    sqlite::Database database;
    LogLines log;
    Attendance::Cache cache{database, log};
};

TEST_F(AttendanceCacheTest, CreatingAnExistingTableLogsAndKeepsItsRows)
{
    Store(MakeRow("1", "A"));

    EXPECT_FALSE(Attendance::CreateTable(cache, "DAILY_ATT"));

    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ(8, log.lines[0].level);
    EXPECT_EQ("Attendance: Create Table Failed: DAILY_ATT: table DAILY_ATT already exists", log.lines[0].message);
    EXPECT_EQ(1u, Rows().size());
    EXPECT_TRUE(Attendance::CreateTable(cache, "OTHER"));
}

TEST_F(AttendanceCacheTest, NewCodeInsertsThenUpdatesWithTheLatestReason)
{
    Store(MakeRow("1", "A"));
    EXPECT_EQ((std::vector<std::string>{"1|2010-09-07|AM|AttTimeFrameRef|<null>|A|R1|Y|1"}), Rows());

    Attendance::Row again = MakeRow("1", "T");
    again.reason = "R2";
    again.excused = "N";
    Store(again);

    EXPECT_EQ((std::vector<std::string>{"1|2010-09-07|AM|AttTimeFrameRef|<null>|T|R2|N|1"}), Rows());
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(AttendanceCacheTest, EachHeaderNameKeepsItsOwnRow)
{
    Store(MakeRow("1", "A", "AttSecRef"));
    Store(MakeRow("1", "T", "AttPerRef"));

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
    Store(row);
    row.newCode = "T";
    Store(row);

    EXPECT_EQ((std::vector<std::string>{"1234|2010-09-07|AM|AttTimeFrameRef|<null>|T|R1|Y|1"}), Rows());
    EXPECT_EQ((std::vector<std::string>{"k'1"}), QueryRows(path, "SELECT srckey FROM DAILY_ATT"));
}

// A record read without a code: a code sent goes out once as removed, a row
// never sent takes the empty code with nothing to send, and a row the cache
// lacks is remembered the same way, so that a record changed earlier under
// it cannot take it.
TEST_F(AttendanceCacheTest, EmptyCodeKeepsTheCodeSentSoItsRemovalGoesOut)
{
    Store(MakeRow("1", "A"));
    Store(MakeRow("3", "A"));
    RunSql(path, "UPDATE DAILY_ATT SET oldcode = 'A' WHERE stdkey = '1'");

    for (const char* student : {"1", "2", "3"}) {
        Store(MakeRow(student, ""));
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
    Store(MakeRow("1", "A", "AttTimeFrameRefLonger"));

    EXPECT_EQ((std::vector<std::string>{"AttTimeFrameRefLonger"}), QueryRows(path, "SELECT header FROM DAILY_ATT"));
}

// A fill that read rows again from a date on settles those it did not read,
// on that day or later or on no date (a calendar day gone) wherever the date
// lies: they go out as removed. Rows before it take no part, and neither do
// the displaced records of those days.
TEST_F(AttendanceCacheTest, SettleEmptiesTheRowsNoReadBroughtBackFromTheOverlapOn)
{
    for (const char* day : {"31", "1", "2"}) {
        Attendance::Row row = MakeRow(day, "A");
        row.date = day[0] == '3' ? XDate::FromYMD(2010, 8, 31) : XDate::FromYMD(2010, 9, day[0] - '0');
        Store(row);
    }
    Attendance::Row undated = MakeRow("0", "A");
    undated.date = XDate();
    Store(undated);
    RunSql(path, "INSERT INTO DAILY_ATT_DISPLACED (srckey, stdkey, attdate, timeframe, header, changed) VALUES "
                 "('d1', '1', '2010-08-31', '', '', '2010-08-01'), ('d2', '1', '2010-09-02', '', '', '2010-08-01')");

    Attendance::RecordBook book(cache, "DAILY_ATT", false, XDate::FromYMD(2010, 9, 1), nullptr);
    Attendance::Row again = MakeRow("2", "T");
    again.date = XDate::FromYMD(2010, 9, 2);
    book.Store(again);
    book.Settle();

    EXPECT_EQ((std::vector<std::string>{"0:", "1:", "2:T", "31:A"}),
              QueryRows(path, "SELECT stdkey || ':' || newcode FROM DAILY_ATT ORDER BY 1"));
    EXPECT_EQ((std::vector<std::string>{"d1"}), QueryRows(path, "SELECT srckey FROM DAILY_ATT_DISPLACED"));
}

TEST_F(AttendanceCacheTest, TableTestAnswersFalseForMissingTablesAndThrowsFailures)
{
    EXPECT_TRUE(SQLiteTableExists(log, database, "DAILY_ATT"));
    EXPECT_FALSE(SQLiteTableExists(log, database, "NOPE"));
    EXPECT_TRUE(log.lines.empty());

    // A cache it cannot read is no cache without the table.
    sqlite::Database closed;
    EXPECT_THROW(SQLiteTableExists(log, closed, "DAILY_ATT"), sqlite::SqlError);
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ(8, log.lines[0].level);
    EXPECT_EQ(0u, log.lines[0].message.rfind("SQLite: Create Table Failed: DAILY_ATT: ", 0));
}

// A write the cache refuses fails the fill: a row left unstored or unblanked
// would reach the host as a change the source never made. The statement is
// logged as it ran; the next one runs.
TEST_F(AttendanceCacheTest, RefusedWritesThrowAndLogTheStatementThatRan)
{
    RunSql(path, "CREATE TRIGGER refuse BEFORE INSERT ON DAILY_ATT WHEN NEW.stdkey = 'bad' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Attendance::Row bad = MakeRow("bad", "A");
    bad.sourceKey = "9101";
    bad.changed = "2010-09-07 00:00:00";

    EXPECT_THROW(Store(bad), sqlite::SqlError);
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_EQ("Attendance: Update Row: INSERT INTO DAILY_ATT (stdkey, attdate, reason, excused, absent, tardy, "
              "truant, discipline, timeframe, header, newcode, oldcode, srckey, changed) VALUES ('bad', '2010-09-07', "
              "'R1', 'Y', '1', '', '', '', 'AM', 'AttTimeFrameRef', 'A', CASE WHEN 'A' = '' THEN '' END, '9101', "
              "'2010-09-07 00:00:00') ON CONFLICT (stdkey, attdate, timeframe, header) DO UPDATE SET srckey = '9101', "
              "newcode = 'A', reason = 'R1', excused = 'Y', absent = '1', tardy = '', truant = '', discipline = '', "
              "changed = '2010-09-07 00:00:00', oldcode = CASE WHEN 'A' = '' THEN COALESCE(oldcode, '') ELSE "
              "oldcode END WHERE '9101' = '' OR (srckey = '9101' AND changed <= '2010-09-07 00:00:00')",
              log.lines[0].message);
    Store(MakeRow("good", "A"));
    EXPECT_EQ(1u, Rows().size());

    database.Execute("DROP TABLE DAILY_ATT");
    EXPECT_THROW(Attendance::InsertRow(cache, "DAILY_ATT", MakeRow("1", "A")), sqlite::SqlError);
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
    // Each student's records have keys of their own: a record lies in one
    // place only.
    const auto read = [this](const char* student, const Reading& reading) {
        Attendance::Row row = MakeRow(student, reading.code);
        const std::string key = std::string(student) == "1" ? reading.key : std::string("1") + reading.key;
        row.sourceKey = key.c_str();
        row.changed = reading.changed;
        Store(row);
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

// What the cache knows of each record decides where it lies, whatever
// happens to the others. Each case reads records in turn (a record: student
// and day give its row), as a fill that reads every day again and settles
// after the reads or as one that reads no day again, and then shows each
// row (student, day, code sent, code, holder), each displaced record (key,
// student, day), the records noted as moved and those to read again.
struct Record {
    const char* key;
    const char* student;
    int day;  // of September 2010; 0: no date
    const char* changed;
    const char* code;
    const char* reason = "R1";
};

struct KnowledgeCase {
    const char* name;
    std::vector<Record> before;  // read, then sent
    bool blank;                  // read every day again, and settle
    std::vector<Record> reads;
    std::vector<std::string> rows;
    std::vector<std::string> displaced;
    std::vector<std::string> moved;
    std::vector<std::string> again = {};
};

void PrintTo(const KnowledgeCase& c, std::ostream* out)
{
    *out << c.name;
}

class RecordKnowledge : public AttendanceCacheTest, public ::testing::WithParamInterface<KnowledgeCase> {
protected:
    void Read(Attendance::RecordBook& book, const Record& record)
    {
        Attendance::Row row = MakeRow(record.student, record.code);
        row.key = "";
        row.header = "";
        row.date = record.day == 0 ? XDate() : XDate::FromYMD(2010, 9, record.day);
        row.sourceKey = record.key;
        row.changed = record.changed;
        row.reason = record.reason;
        book.Store(row);
    }
};

TEST_P(RecordKnowledge, DecidesEveryRowItsRecordsFallUnder)
{
    const KnowledgeCase& c = GetParam();
    Attendance::KeyList moved(database, "MOVED");
    {
        Attendance::RecordBook book(cache, "DAILY_ATT", true, XDate(), &moved);
        for (const Record& record : c.before) {
            Read(book, record);
        }
        book.Settle();
    }
    database.Execute("UPDATE DAILY_ATT SET oldcode = newcode, oldreason = reason");
    // A fill that reads every day again, or none.
    Attendance::RecordBook book(cache, "DAILY_ATT", false, c.blank ? XDate() : XDate::FromYMD(2011, 1, 1), &moved);
    for (const Record& record : c.reads) {
        Read(book, record);
    }
    const std::vector<std::string> again =
        QueryRows(database, "SELECT key FROM " + ToStd(book.ToReadAgain().Table()) + " ORDER BY 1");
    if (c.blank) {
        book.Settle();
    }

    EXPECT_EQ(c.rows, QueryRows(path, "SELECT stdkey || ' ' || attdate || ' ' || ifnull(oldcode, '<null>') || ':' || "
                                      "newcode || ' ' || ifnull(srckey, '') FROM DAILY_ATT ORDER BY 1"));
    EXPECT_EQ(c.displaced, QueryRows(path, "SELECT srckey || ' ' || stdkey || ' ' || attdate FROM DAILY_ATT_DISPLACED "
                                           "ORDER BY 1"));
    EXPECT_EQ(c.moved, QueryRows(database, "SELECT key FROM " + ToStd(moved.Table()) + " ORDER BY 1"));
    EXPECT_EQ(c.again, again);
}

const char kOld[] = "2010-08-20 00:00:00";
const char kNew[] = "2010-09-20 10:00:00";
const char kNewer[] = "2010-09-21 10:00:00";

const KnowledgeCase kKnowledgeCases[] = {
    // Its day corrected: the old row goes out as removed, never blanked.
    {"MovedRecordEmptiesItsOldRow",
     {{"r1", "1", 2, kOld, "A"}},
     false,
     {{"r1", "1", 9, kNew, "A"}},
     {"1 2010-09-02 A: ", "1 2010-09-09 <null>:A r1"},
     {},
     {"r1"}},
    // A later record takes the row; the earlier one waits beside it, and
    // takes the row back when the later one moves on, once read again.
    {"DisplacedRecordTakesTheRowWhenTheHolderLeaves",
     {{"r1", "1", 2, kOld, "A"}, {"r2", "1", 2, kNew, "T"}},
     false,
     {{"r2", "1", 9, kNewer, "T"}, {"r1", "1", 2, kOld, "A"}},
     {"1 2010-09-02 T:A r1", "1 2010-09-09 <null>:T r2"},
     {},
     {"r2"},
     {"r1"}},
    // One the source no longer has never takes the row: it is read again,
    // does not come back, and the row goes out as removed.
    {"DisplacedRecordGoneWhenTheHolderLeaves",
     {{"r1", "1", 2, kOld, "A"}, {"r2", "1", 2, kNew, "T"}},
     true,
     {{"r2", "1", 9, kNewer, "T"}},
     {"1 2010-09-02 T: ", "1 2010-09-09 <null>:T r2"},
     {},
     {"r2"},
     {"r1"}},
    // The holder's change rewritten as a date alone goes back before the
    // other record's: that one holds the row now, once read again.
    {"HolderWhoseChangeGoesBackYields",
     {{"r1", "1", 2, "2010-08-20 09:00:00", "A"}, {"r2", "1", 2, "2010-08-20 10:00:00", "T"}},
     false,
     {{"r2", "1", 2, "2010-08-20 00:00:00", "T"}, {"r1", "1", 2, "2010-08-20 09:00:00", "A"}},
     {"1 2010-09-02 T:A r1"},
     {"r2 1 2010-09-02"},
     {},
     {"r1"}},
    // A displaced record read under another row leaves the twin.
    {"DisplacedRecordReadElsewhereLeavesTheTwin",
     {{"r1", "1", 2, kOld, "A"}, {"r2", "1", 2, kNew, "T"}},
     false,
     {{"r1", "2", 2, kNew, "A"}},
     {"1 2010-09-02 T:T r2", "2 2010-09-02 <null>:A r1"},
     {},
     {"r1"}},
    // Nothing read again: a holder gone hands the row to the record under
    // it; one with nobody under it leaves an empty row that keeps its record,
    // which may come back.
    {"GoneHoldersHandOverOrLeaveTheirRecord",
     {{"r1", "1", 2, kOld, "A"}, {"r2", "1", 2, kNew, "T"}, {"r3", "2", 2, kOld, "A"}},
     true,
     {{"r1", "1", 2, kOld, "A"}},
     {"1 2010-09-02 T:A r1", "2 2010-09-02 A: r3"},
     {},
     {}},
    // A record displaced and unread is gone too.
    {"GoneDisplacedRecordIsForgotten",
     {{"r1", "1", 2, kOld, "A"}, {"r2", "1", 2, kNew, "T"}},
     true,
     {{"r2", "1", 2, kNew, "T"}},
     {"1 2010-09-02 T:T r2"},
     {},
     {}},
    // An empty row whose record is gone is any record's, however old.
    {"RowOfAGoneRecordIsAnyRecords",
     {{"r1", "1", 2, kNew, "A"}},
     true,
     {{"r9", "1", 2, kOld, "T"}},
     {"1 2010-09-02 A:T r9"},
     {},
     {}},
    // A new reason alone is noted too: rows take their reason from it.
    {"NewReasonIsNoted",
     {{"r1", "1", 2, kOld, "A"}},
     false,
     {{"r1", "1", 2, kOld, "A", "R2"}},
     {"1 2010-09-02 A:A r1"},
     {},
     {"r1"}},
    // Rows on no date take part like any day's.
    {"RecordOnNoDateMovesBack",
     {{"r1", "1", 0, kOld, "A"}},
     true,
     {{"r1", "1", 2, kOld, "A"}},
     {"1  A: ", "1 2010-09-02 <null>:A r1"},
     {},
     {"r1"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RecordKnowledge, ::testing::ValuesIn(kKnowledgeCases),
                         [](const ::testing::TestParamInfo<KnowledgeCase>& info) {
                             return std::string(info.param.name);
                         });

// A cache of an earlier build: its rows stay, a row sent was sent with the
// reason it holds, its records are learnt at their next read, and its index
// of the unread rows gives way; the upgrade can run again. Until a fill has read every record, the cache does not claim to
// know them.
TEST_F(AttendanceCacheTest, UpgradeKeepsTheRowsOfAnEarlierCache)
{
    database.Execute("DROP TABLE DAILY_ATT; DROP TABLE DAILY_ATT_DISPLACED");
    ASSERT_TRUE(Attendance::CreateTable(cache, "DAILY_ATT"));
    RunSql(path, "INSERT INTO DAILY_ATT (stdkey, attdate, timeframe, header, reason, oldcode, newcode) VALUES "
                 "('1', '2010-09-07', '', '', 'ILL', 'A', 'A'), ('2', '2010-09-07', '', '', 'APT', NULL, 'A');"
                 "ALTER TABLE DAILY_ATT ADD COLUMN changed VARCHAR(100);"
                 "CREATE INDEX DAILY_ATT_UNREAD ON DAILY_ATT (attdate) WHERE changed IS NULL");

    Attendance::UpgradeTable(cache, "DAILY_ATT");
    Attendance::UpgradeTable(cache, "DAILY_ATT");

    EXPECT_EQ((std::vector<std::string>{"1:A:ILL:<null>:<null>", "2:A:<null>:<null>:<null>"}),
              QueryRows(path, "SELECT stdkey || ':' || newcode || ':' || ifnull(oldreason, '<null>') || ':' || "
                              "ifnull(srckey, '<null>') || ':' || ifnull(changed, '<null>') FROM DAILY_ATT ORDER BY 1"));
    EXPECT_EQ((std::vector<std::string>{"DAILY_ATT_DAYS", "DAILY_ATT_DISPLACED_RECORDS", "DAILY_ATT_PENDING",
                                        "DAILY_ATT_RECORDS"}),
              QueryRows(path, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name LIKE 'DAILY_ATT%' "
                              "AND sql IS NOT NULL ORDER BY 1"));
    EXPECT_FALSE(Attendance::KnowsEveryRecord(cache, "DAILY_ATT"));
    Attendance::NoteEveryRecordKnown(cache, "DAILY_ATT");
    EXPECT_TRUE(Attendance::KnowsEveryRecord(cache, "DAILY_ATT"));
    EXPECT_FALSE(Attendance::KnowsEveryRecord(cache, "PERIOD_ATT"));
}

// A table a tool copied without its key, or whose twin lost its key: every
// store would fail, or the twin would keep a record twice. The run refuses
// the cache before it writes anything, naming it.
struct FaultCase {
    const char* name;
    const char* damage;
    const char* fault;
};

void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

class UnsoundCache : public AttendanceCacheTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(UnsoundCache, IsRefusedBeforeAnyWrite)
{
    const FaultCase& c = GetParam();
    RunSql(path, c.damage);
    try {
        Attendance::RequireSoundCache(cache);
        FAIL() << "accepted";
    } catch (const XException& e) {
        EXPECT_EQ("The attendance cache " + path + " cannot be used: " + c.fault +
                      ". Move the file away or delete it, and the next run starts the cache afresh.",
                  e.what());
    }
}

const FaultCase kFaultCases[] = {
    {"TableWithoutItsKey",
     "CREATE TABLE COPY AS SELECT * FROM DAILY_ATT; DROP TABLE DAILY_ATT; ALTER TABLE COPY RENAME TO DAILY_ATT",
     "the table DAILY_ATT has no unique key of stdkey, attdate, timeframe, header"},
    {"TwinWithoutItsKey",
     "CREATE TABLE COPY AS SELECT * FROM DAILY_ATT_DISPLACED; DROP TABLE DAILY_ATT_DISPLACED; "
     "ALTER TABLE COPY RENAME TO DAILY_ATT_DISPLACED",
     "the table DAILY_ATT_DISPLACED has no unique key of stdkey, attdate, timeframe, header, srckey"},
    {"MissingColumn", "ALTER TABLE DAILY_ATT DROP COLUMN discipline", "the table DAILY_ATT has no column discipline"},
    {"PeriodTableWithoutItsKey",
     "CREATE TABLE COPY AS SELECT * FROM PERIOD_ATT; DROP TABLE PERIOD_ATT; ALTER TABLE COPY RENAME TO PERIOD_ATT",
     "the table PERIOD_ATT has no unique key of stdkey, attdate, perkey, header"},
    {"PlansWithoutTheirKey",
     "CREATE TABLE COPY AS SELECT * FROM FILL_PLANS; DROP TABLE FILL_PLANS; ALTER TABLE COPY RENAME TO FILL_PLANS",
     "the table FILL_PLANS has no unique key of cachedtable"},
    // A list of moved daily records without its key would hold a record twice.
    {"MovedDailyRecordsWithoutTheirKey",
     "CREATE TABLE MOVED_DAILY_ATT (key TEXT)", "the table MOVED_DAILY_ATT has no unique key of key"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnsoundCache, ::testing::ValuesIn(kFaultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A read of the cache the disk refuses says nothing of the file: the run
// fails saying so, without the advice to throw a sound cache away.
TEST_F(AttendanceCacheTest, UnreadableCacheIsNoDamagedOne)
{
    UnreadableFile unreadable(path);
    ASSERT_TRUE(unreadable.IsActive());
    std::string message;
    try {
        Attendance::RequireSoundCache(cache);
    } catch (const XException& e) {
        message = e.what();
    }
    unreadable.Restore();

    EXPECT_EQ("The attendance cache " + path + " could not be read: disk I/O error.", message);
}

// What the version claims the cache knows is what it holds: a table that
// lacks its twin knows none of its records, nor do the rows that follow its
// records; a version no build wrote claims nothing.
struct ClaimCase {
    const char* name;
    const char* change;  // on a cache that claims to know every record
    int known;           // the version after both tables' upgrade
};

void PrintTo(const ClaimCase& c, std::ostream* out) { *out << c.name; }

class VersionClaim : public AttendanceCacheTest, public ::testing::WithParamInterface<ClaimCase> {};

TEST_P(VersionClaim, HoldsOnlyWhatTheCacheHas)
{
    RunSql(path, std::string("PRAGMA user_version = 3; ") + GetParam().change);

    for (const char* table : {"DAILY_ATT", "PERIOD_ATT"}) {
        Attendance::UpgradeTable(cache, table);
    }

    EXPECT_EQ((std::vector<std::string>{std::to_string(GetParam().known)}), QueryRows(path, "PRAGMA user_version"));
}

const ClaimCase kClaimCases[] = {
    {"EverythingThere", "", 3},
    {"DailyTwinGone", "DROP TABLE DAILY_ATT_DISPLACED", 0},
    {"PeriodTwinGone", "DROP TABLE PERIOD_ATT_DISPLACED", 1},
    {"RecordKeysGone", "DROP INDEX PERIOD_ATT_RECORDS; ALTER TABLE PERIOD_ATT DROP COLUMN srckey", 1},
    {"VersionOfALaterBuild", "PRAGMA user_version = 7", 0},
    {"NegativeVersion", "PRAGMA user_version = -3", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, VersionClaim, ::testing::ValuesIn(kClaimCases),
                         [](const ::testing::TestParamInfo<ClaimCase>& info) { return std::string(info.param.name); });

// Keys come back in the order they came, each once, in batches of the size
// asked for, also when more arrive while the batches are read.
TEST_F(AttendanceCacheTest, KeyListsComeBackInBatchesInTheirOrder)
{
    Attendance::KeyList list(database, "KEYS");
    for (const char* key : {"b", "a", "b", "c", "d"}) {
        list.Add(key);
    }
    std::vector<std::string> batches;
    list.ForEachBatch(3, [&](const std::vector<XString>& keys) {
        std::string batch;
        for (const XString& key : keys) {
            batch += ToStd(key);
        }
        batches.push_back(batch);
        if (batches.size() == 1) {
            list.Add("e");
        }
    });
    EXPECT_EQ((std::vector<std::string>{"bac", "de"}), batches);
    list.Clear();
    list.ForEachBatch(3, [](const std::vector<XString>&) { FAIL() << "cleared"; });
}

}  // namespace
