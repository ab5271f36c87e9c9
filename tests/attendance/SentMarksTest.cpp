// The marks of an export are committed only inside the transaction they
// were begun in. Whatever ended that transaction first, the engine on a
// full disk or a statement of someone else, none of them is stored, and a
// transaction opened since never passes for it.
#include "attendance/SentMarks.h"

#include <filesystem>
#include <ostream>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "AttendanceJob.h"
#include "support/TestSupport.h"

namespace {

// Makes every later write of the open rollback journal fail as on a full
// disk; the engine then ends the transaction by itself.
void FillTheDisk(sqlite::Database& database, const std::string& path)
{
    const int journal = DescriptorOf(path + "-journal");
    ASSERT_LE(0, journal) << "no rollback journal open";
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_LE(0, full);
    dup2(full, journal);
    close(full);
    EXPECT_THROW(database.Execute("UPDATE T SET oldcode = 'A'"), sqlite::SqlError);
}

struct EndedMarksCase {
    const char* name;
    // Ends the marks' transaction, after one row was marked.
    void (*end)(sqlite::Database& database, const std::string& path);
    // Opens a transaction of someone else's afterwards.
    bool anotherBegins;
};

void PrintTo(const EndedMarksCase& c, std::ostream* os) { *os << c.name; }

class SentMarksEnded : public ::testing::TestWithParam<EndedMarksCase> {};

TEST_P(SentMarksEnded, AreNeverCommitted)
{
    const EndedMarksCase& c = GetParam();
    ScopedTempDir dir;
    const std::string path = dir / "Attendance.db";
    sqlite::Database database;
    database.Open(sqlite::DatabaseKey(), path.c_str());
    // Rows on many pages, so that marking them all writes more of the
    // rollback journal than the first mark did.
    database.Execute("CREATE TABLE T (k INTEGER PRIMARY KEY, oldcode TEXT, pad TEXT)");
    database.Execute("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 400) "
                     "INSERT INTO T SELECT k, NULL, printf('%.200c', 'x') FROM n");
    database.Execute("CREATE TABLE OTHER (x)");
    Attendance::SentMarks marks;
    marks.Begin(database);
    database.Execute("UPDATE T SET oldcode = 'A' WHERE k = 1");

    c.end(database, path);
    ASSERT_FALSE(database.InTransaction()) << "the transaction goes on";
    if (c.anotherBegins) {
        database.Execute("begin transaction");
        database.Execute("INSERT INTO OTHER VALUES ('not the marks')");
    }

    EXPECT_THROW(marks.Commit(), sqlite::SqlError);
    EXPECT_EQ(c.anotherBegins, database.InTransaction()) << "someone else's transaction was ended";
    if (c.anotherBegins) {
        database.Execute("rollback transaction");
    }
    sqlite::Database reader;
    reader.Open(sqlite::DatabaseKey(), path.c_str());
    sqlite::Query marked(reader);
    marked.Prepare("SELECT count(*) FROM T WHERE oldcode IS NOT NULL");
    ASSERT_TRUE(marked.Step());
    EXPECT_STREQ("0", marked.StringColumn(0));
}

const EndedMarksCase kEndedMarksCases[] = {
    {"FullDisk", FillTheDisk, false},
    {"FullDiskThenAnotherTransaction", FillTheDisk, true},
    {"RolledBackElsewhereThenAnotherTransaction",
     [](sqlite::Database& database, const std::string&) { database.Execute("rollback transaction"); }, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, SentMarksEnded, ::testing::ValuesIn(kEndedMarksCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SentMarks, AreCommittedInsideTheirTransaction)
{
    ScopedTempDir dir;
    sqlite::Database database;
    database.Open(sqlite::DatabaseKey(), (dir / "Attendance.db").c_str());
    database.Execute("CREATE TABLE T (k INTEGER PRIMARY KEY, oldcode TEXT)");
    database.Execute("INSERT INTO T VALUES (1, NULL)");
    Attendance::SentMarks marks;
    marks.Begin(database);
    database.Execute("UPDATE T SET oldcode = 'A'");

    marks.Commit();

    EXPECT_FALSE(database.InTransaction());
    EXPECT_FALSE(marks.IsOpen());
    sqlite::Query marked(database);
    marked.Prepare("SELECT oldcode FROM T");
    ASSERT_TRUE(marked.Step());
    EXPECT_STREQ("A", marked.StringColumn(0));
}

}  // namespace
