/*
 * Checks, on real files in a temporary folder, how the writer opens, falls back from, prunes and
 * ages its attendance cache. The fixture plants a cache with two empty tables in a global folder
 * and hands that folder to the writer, so its tests begin with globalCacheDb_ open and the
 * publication's cache closed. They then act through the writer and look at the result through the
 * connections of RunSql and Tables, which see only what was committed. The age cases add an
 * UPDATECONFIG table to the same cache, and the last test has no open cache at all.
 */
#include "writer/TDEWriter.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "TestWriter.h"
#include "utility/Sqlite.h"

namespace {

// Runs statements on a database file through a connection of its own.
void RunSql(const std::string& path, const char* sql)
{
    sqlite::Database db;
    db.Open(sqlite::DatabaseKey(), path.c_str());
    db.Execute(sql);
}

// Sorted by name, so callers compare against a literal list in alphabetical order; indexes are
// left out by the type filter.
std::vector<std::string> Tables(const std::string& path)
{
    sqlite::Database db;
    db.Open(sqlite::DatabaseKey(), path.c_str());
    sqlite::Query query(db);
    query.Prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    std::vector<std::string> names;
    while (query.Step()) {
        // The name is copied into a string here because SQLite may reuse a column's text buffer at
        // the next step.
        names.emplace_back(query.StringColumn(0));
    }
    return names;
}

// Adding to the day number carries over month and year ends: with 1 on 2026-03-31 the result is
// 2026-04-01.
std::string DayFromToday(int days)
{
    return ToStd(XDate(XDateTime::Now().date.DayNumber() + days).Format("YYYY-MM-DD"));
}

// Another folder's cache (the global folder's) opens on the writer's own
// connection; the output folder's is the run's, which the publication holds.
class TDEWriterCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SQLite creates a missing database file but not its folder, so the folder has to come
        // first.
        std::filesystem::create_directories(dir / "global/Attendance");
        RunSql(cache, "CREATE TABLE DAILY_ATT (stdkey VARCHAR(100)); CREATE TABLE PERIOD_ATT (stdkey VARCHAR(100));");
        // A fatal failure here keeps the test body from running against a writer without its
        // cache.
        ASSERT_TRUE(writer.SetAttendanceDatabase((dir / "global").c_str()));
    }

    // Must stay the first member: the paths and the writer are initialised from it, and it is
    // destroyed last, after the writer.
    ScopedTempDir dir;
    std::string cache = dir / "global/Attendance/Attendance.db";
    std::string runCache = dir / "Attendance/Attendance.db";
    TestWriter writer{dir.Path()};
};

TEST_F(TDEWriterCache, OpensAnotherFoldersCacheWhereItStands)
{
    EXPECT_TRUE(writer.globalCacheDb_.IsOpen());
    EXPECT_TRUE(std::filesystem::is_regular_file(cache));
    EXPECT_FALSE(writer.publication_.Cache().IsOpen());
}

TEST_F(TDEWriterCache, OutputFolderOpensTheRunsCache)
{
    // The global cache is already open from SetUp; the output folder is accepted all the same
    // because its cache lives on a separate connection.
    EXPECT_TRUE(writer.SetAttendanceDatabase(dir.Path().c_str()));

    EXPECT_TRUE(writer.publication_.Cache().IsOpen());
    EXPECT_TRUE(std::filesystem::is_regular_file(runCache));
}

// A temporary table too large for the connection's page cache: the engine
// writes it to a temporary file.
void FillATemporaryTable(sqlite::Database& database)
{
    // Each key is padded with zeros to 100 digits, so 2000 rows hold about 200,000 bytes of keys,
    // and the primary key's index stores them again. Two pages of cache cannot hold that.
    database.Execute("PRAGMA temp.cache_size = 2; CREATE TEMP TABLE LIST (key TEXT PRIMARY KEY);"
                     "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 2000) "
                     "INSERT INTO LIST SELECT printf('%.100d', k) FROM n");
}

// The engine's temporary files of the run's cache (a fill's lists, a
// sort) lie beside the cache, on the output folder's disk, whatever the
// system's temporary folder is; those of every other connection of the
// process (the SQLite ODBC driver's of a source, here the global folder's
// cache) stay where the engine puts them.
TEST_F(TDEWriterCache, TemporaryFilesOfTheRunsCacheAloneLieBesideIt)
{
    ASSERT_TRUE(writer.SetAttendanceDatabase(dir.Path().c_str()));
    FillATemporaryTable(writer.publication_.Cache().Database());
    FillATemporaryTable(writer.globalCacheDb_);

    std::vector<std::string> temporary;
    // SQLite unlinks its temporary files on Unix as soon as they are open, so no folder lists
    // them; the process's own descriptors still lead to them. Both connections must therefore stay
    // open during this scan.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // With the error code, a descriptor that cannot be resolved gives an empty target, which
        // the name test passes over, instead of an exception.
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.find("etilqs_") != std::string::npos) {
            temporary.push_back(std::filesystem::path(target).parent_path().string());
        }
    }
    // One file for each connection; fewer would mean that a table never left memory and the folder
    // check proved nothing.
    ASSERT_EQ(2u, temporary.size());
    EXPECT_EQ(1, std::count(temporary.begin(), temporary.end(), dir / "Attendance"));
}

TEST_F(TDEWriterCache, MissingFolderFallsBackToTheOutputFolder)
{
    const std::string missing = dir / "nope/";

    // Falling back counts as success: the caller gets true, and only the log tells that another
    // folder was used.
    EXPECT_TRUE(writer.SetAttendanceDatabase(missing.c_str()));

    EXPECT_TRUE(writer.publication_.Cache().IsOpen());
    EXPECT_TRUE(std::filesystem::is_regular_file(runCache));
    EXPECT_FALSE(std::filesystem::exists(missing));
    ASSERT_FALSE(writer.logs.empty());
    EXPECT_EQ("Folder does not exist" + missing + " trying: " + dir.Path(), writer.logs.back().message);
    EXPECT_EQ("SetAttendanceDatabase", writer.logs.back().method);
}

// A later folder is answered with true but changes nothing: no cache appears in it, and a table
// made through globalCacheDb_ afterwards turns up in the first folder's file.
TEST_F(TDEWriterCache, SecondFolderKeepsTheFirstConnection)
{
    std::filesystem::create_directory(dir / "other");

    EXPECT_TRUE(writer.SetAttendanceDatabase((dir / "other/").c_str()));

    EXPECT_FALSE(std::filesystem::exists(dir / "other/Attendance/Attendance.db"));
    writer.globalCacheDb_.Execute("CREATE TABLE MARK (x)");
    EXPECT_EQ((std::vector<std::string>{"DAILY_ATT", "MARK", "PERIOD_ATT"}), Tables(cache));
}

TEST_F(TDEWriterCache, DropTableDropsOnlyTheCachedTables)
{
    Attendance::DropTable(writer, "STUDENTS");
    Attendance::DropTable(writer, "DAILY_ATT");

    EXPECT_EQ((std::vector<std::string>{"PERIOD_ATT"}), Tables(cache));

    // The table is already gone, so this drop fails in the engine; the failure ends as a log line
    // at level 3, not as an exception.
    Attendance::DropTable(writer, "DAILY_ATT");
    ASSERT_FALSE(writer.logs.empty());
    EXPECT_EQ(3, writer.logs.back().level);
    EXPECT_EQ(0u, writer.logs.back().message.find("Failed to Drop table: DAILY_ATT: Sql Error: no such table: "
                                                    "DAILY_ATT"))
        << writer.logs.back().message;
}

// DropTable spares a table whose UPDATECONFIG record is still fresh. PERIOD_ATT has no record
// there, which counts as stale, so it goes.
TEST_F(TDEWriterCache, RecentUpdateRecordKeepsTheTable)
{
    RunSql(cache, ("CREATE TABLE UPDATECONFIG (ELEMENT TEXT, UPDATED TEXT);"
                "INSERT INTO UPDATECONFIG VALUES ('DAILY_ATT', '" + DayFromToday(1) + " 00:00:00.000');")
                   .c_str());

    Attendance::DropTable(writer, "DAILY_ATT");
    Attendance::DropTable(writer, "PERIOD_ATT");

    EXPECT_EQ((std::vector<std::string>{"DAILY_ATT", "UPDATECONFIG"}), Tables(cache));
    EXPECT_TRUE(writer.HasLog(9, "UpdateConfig Query: SELECT UPDATED FROM UPDATECONFIG WHERE ELEMENT='DAILY_ATT'"));
}

struct AgeCase {
    const char* name;
    const char* rows;  // INSERT values for UPDATECONFIG, or null for no table
    bool stale;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const AgeCase& c, std::ostream* os) { *os << c.name; }

class TDEWriterCacheAge : public TDEWriterCache, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(TDEWriterCacheAge, StaleAfterTwelveHours)
{
    const AgeCase& c = GetParam();
    if (c.rows != nullptr) {
        std::string sql = std::string("CREATE TABLE UPDATECONFIG (ELEMENT TEXT, UPDATED TEXT);") + c.rows;
        // The replacement holds only digits and dashes, never the placeholder, so the loop ends.
        // Run on 2026-03-15, 'TOMORROW 08:00:00.000' becomes '2026-03-16 08:00:00.000'.
        for (std::string::size_type at; (at = sql.find("TOMORROW")) != std::string::npos;) {
            sql.replace(at, 8, DayFromToday(1));
        }
        RunSql(cache, sql.c_str());
    }

    EXPECT_EQ(c.stale, writer.CheckSQLiteUpdateDate("DAILY_ATT"));
}

// Whatever gives no usable date (no table, no row, NULL, unreadable text) counts as stale, so
// doubt leads to a refill. The dated records are either years old or from tomorrow, which keeps
// the results independent of the hour of the run.
const AgeCase kAgeCases[] = {
    {"NoUpdateTable", nullptr, true},
    {"NoRowForTheTable", "INSERT INTO UPDATECONFIG VALUES ('PERIOD_ATT', 'TOMORROW 00:00:00.000');", true},
    {"OldRecord", "INSERT INTO UPDATECONFIG VALUES ('DAILY_ATT', '2011-07-26 08:00:00.000');", true},
    {"OldDateAlone", "INSERT INTO UPDATECONFIG VALUES ('DAILY_ATT', '2011-07-26');", true},
    {"NullRecord", "INSERT INTO UPDATECONFIG VALUES ('DAILY_ATT', NULL);", true},
    {"UnreadableDate", "INSERT INTO UPDATECONFIG VALUES ('DAILY_ATT', 'yesterday');", true},
    {"RecordInTheFuture", "INSERT INTO UPDATECONFIG VALUES ('DAILY_ATT', 'TOMORROW 00:00:00.000');", false},
    {"LastRowDecides",
     "INSERT INTO UPDATECONFIG VALUES ('DAILY_ATT', '2011-07-26 08:00:00.000');"
     "INSERT INTO UPDATECONFIG VALUES ('DAILY_ATT', 'TOMORROW 08:00:00.000');",
     false},
};

// The names become part of the test names, so each must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, TDEWriterCacheAge, ::testing::ValuesIn(kAgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without the fixture no folder was ever set, so the query fails; the error is logged at level 8
// and the answer is stale, the same as for a missing record.
TEST(TDEWriterCacheClosed, AgeTestOfAClosedCacheIsStale)
{
    ScopedTempDir dir;
    TestWriter writer(dir.Path());

    EXPECT_TRUE(writer.CheckSQLiteUpdateDate("DAILY_ATT"));
    ASSERT_FALSE(writer.logs.empty());
    EXPECT_EQ(8, writer.logs.back().level);
    EXPECT_EQ(0u, writer.logs.back().message.find("Check SQLite Update Date: Sql Error: "));
}

}  // namespace
