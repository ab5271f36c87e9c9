/*
 * Runs the SQLite wrapper against the real engine, with database files in temporary folders, and
 * pins down what its calls return and the exact text and code of its failures. Thrown turns an
 * SqlError into a value that a test can inspect, and ExpectWrapperFailure checks the failures that
 * the wrapper raises itself, without a message from the engine. Tests on the SqliteTest fixture
 * start with an open, empty database; those about opening, closed databases and result codes set
 * up their own state. A failure's text is "Sql Error: ", the engine's message, then the text and
 * the place in parentheses, so an empty message leaves two spaces in a row.
 */
#include "utility/Sqlite.h"

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "platform/HeldFolder.h"
#include "support/PlantedEntry.h"
#include "support/TestSupport.h"

namespace {

using sqlite::Database;
using sqlite::DatabaseKey;
using sqlite::Query;
using sqlite::SqlError;

// The SqlError that fn throws, or none.
template <typename Fn>
std::optional<SqlError> Thrown(Fn&& fn)
{
    // An exception of another type is not caught here and fails the calling test.
    try {
        fn();
    } catch (const SqlError& e) {
        // The result is a plain SqlError, so the class of a derived exception is lost in this
        // copy. Tests that care about the class use EXPECT_THROW or typeid instead.
        return e;
    }
    return std::nullopt;
}

// Expects a failure found by the wrapper and not by the engine: code -1 and an empty, but not
// null, detail. With "db not open" and "sqlite::Database::Execute" the whole text must be "Sql
// Error:  (db not open) (sqlite::Database::Execute)".
void ExpectWrapperFailure(const std::optional<SqlError>& e, const char* text, const char* where)
{
    // The lines below dereference e, so the helper must stop here when nothing was thrown. ASSERT
    // leaves just this function; the calling test goes on.
    ASSERT_TRUE(e.has_value()) << "no SqlError for " << where;
    EXPECT_EQ(std::string("Sql Error:  (") + text + ") (" + where + ")", e->what());
    EXPECT_EQ(-1, e->Code());
    ASSERT_NE(nullptr, e->Detail());
    EXPECT_STREQ("", e->Detail());
}

// Gives each test its own folder and an open database without tables. Tests add the table t
// themselves through CreateTable, with no keys when they need it empty.
class SqliteTest : public ::testing::Test {
protected:
    void SetUp() override { database_.Open(DatabaseKey(), (dir_ / "cache.db").c_str()); }

    // Creates t(k TEXT PRIMARY KEY, v TEXT) holding the given keys with v 'x'.
    void CreateTable(std::initializer_list<const char*> keys)
    {
        database_.Execute("CREATE TABLE t(k TEXT PRIMARY KEY, v TEXT)");
        for (const char* key : keys) {
            // The key is pasted between the quotes by %s as it stands, so keys given to
            // CreateTable must not contain a single quote.
            database_.Execute("INSERT INTO t VALUES('%s', 'x')", key);
        }
    }

    // v of the row with key k; "<none>" without a row, "<null>" for NULL.
    std::string ValueOf(const char* k)
    {
        Query query(database_);
        query.Prepare("SELECT v FROM t WHERE k = ?");
        // Binding lets k hold quotes and percent signs, which tests look up here, such as
        // "O'Brien" and "100%".
        query.BindText(1, k);
        if (!query.Step()) {
            return "<none>";
        }
        const char* v = query.StringColumn(0);
        // The null test must come first, since a std::string cannot be built from a null pointer.
        // The returned string is complete before query is destroyed, so it does not depend on the
        // statement.
        return v ? v : "<null>";
    }

    // Members are destroyed in reverse order, so database_ goes before the folder that holds its
    // file. Keep dir_ declared first; SetUp needs it as well.
    ScopedTempDir dir_;
    Database database_;
};

TEST(SqliteDatabase, ExecuteOnClosedDatabaseFailsWithEmptyEngineMessage)
{
    Database database;
    ExpectWrapperFailure(Thrown([&] { database.Execute("SELECT 1"); }), "db not open",
                         "sqlite::Database::Execute");
}

TEST_F(SqliteTest, ExecuteReturnsTheRowsTheStatementChanged)
{
    CreateTable({"a", "b"});
    EXPECT_EQ(1, database_.Execute("INSERT INTO t VALUES('c', 'y')"));
    EXPECT_EQ(0, database_.Execute("UPDATE t SET v = 'z' WHERE k = 'none'"));
    // Matches "a" and "b" from CreateTable but not "c", which was inserted with 'y', hence 2.
    EXPECT_EQ(2, database_.Execute("UPDATE t SET v = 'z' WHERE v = 'x'"));
}

TEST_F(SqliteTest, PlainExecuteRunsTextWithPercentSignsUnchanged)
{
    CreateTable({});
    // Without further arguments the text must not pass through printf formatting: '%s%d' would
    // then read arguments that were never given.
    database_.Execute("INSERT INTO t VALUES('100%', '%s%d')");
    EXPECT_EQ("%s%d", ValueOf("100%"));
}

// %q is the engine's own quoting conversion; the compiler's printf checker
// does not know it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
TEST_F(SqliteTest, PrintfFormsQuoteWithQAndInsertSUnchanged)
{
    CreateTable({});
    // %q doubles the quote, so O'Brien arrives as O''Brien, while %s pastes its argument as it is.
    // The value it''s is therefore already escaped by the caller, and SQL stores it as it's.
    EXPECT_EQ(1, database_.Execute("INSERT INTO %s VALUES('%q', '%s')", "t", "O'Brien", "it''s"));

    Query query(database_);
    query.Prepare("SELECT v FROM %s WHERE k = '%q'", "t", "O'Brien");
    // Sql gives the text after formatting, with the table name and the doubled quote in place.
    EXPECT_STREQ("SELECT v FROM t WHERE k = 'O''Brien'", query.Sql());
    ASSERT_TRUE(query.Step());
    EXPECT_STREQ("it's", query.StringColumn(0));
    EXPECT_FALSE(query.Step());
}
#pragma GCC diagnostic pop

TEST_F(SqliteTest, EngineFailureOfExecuteCarriesTheEngineText)
{
    // Execute puts the engine's message in twice, as the detail and again in the parentheses. A
    // failed Prepare or Step has the fixed word "failed" there instead. Code 1 is SQLITE_ERROR.
    const auto e = Thrown([&] { database_.Execute("INSERT INTO nope VALUES(1)"); });
    ASSERT_TRUE(e.has_value());
    EXPECT_STREQ("Sql Error: no such table: nope (no such table: nope) (sqlite::Database::Execute)",
                 e->what());
    EXPECT_EQ(1, e->Code());
}

TEST_F(SqliteTest, PrepareOnMissingTableReportsTheEngineMessage)
{
    Query query(database_);
    // The place named is the inner prepare function and not Query::Prepare, which appears when the
    // text holds no statement at all.
    const auto e = Thrown([&] { query.Prepare("SELECT UPDATED FROM UPDATECONFIG"); });
    ASSERT_TRUE(e.has_value());
    EXPECT_STREQ("Sql Error: no such table: UPDATECONFIG (failed) (sqlite::QueryImp::prepare)",
                 e->what());
    EXPECT_STREQ("no such table: UPDATECONFIG", e->Detail());
    EXPECT_STREQ("sqlite::QueryImp::prepare", e->Where());
    EXPECT_EQ(1, e->Code());
}

// A text in which Prepare finds no statement to compile.
struct NothingCase {
    const char* name;
    const char* sql;
};

// GoogleTest finds PrintTo by argument lookup and shows the case's name in messages in place of
// the struct's raw bytes. The other case structs have one for the same reason.
void PrintTo(const NothingCase& c, std::ostream* os) { *os << c.name; }

class SqlitePrepareNothing : public SqliteTest, public ::testing::WithParamInterface<NothingCase> {};

// Text without a statement is an error of Prepare and leaves the query without a statement, so a
// following Step fails too. The code is 101, SQLITE_DONE, and not -1, which is why the first
// failure is checked by hand and not by ExpectWrapperFailure.
TEST_P(SqlitePrepareNothing, ThrowsNoStatementToPrepare)
{
    Query query(database_);
    const auto e = Thrown([&] { query.Prepare(GetParam().sql); });
    ASSERT_TRUE(e.has_value());
    EXPECT_STREQ("Sql Error:  (no statement to prepare) (sqlite::Query::Prepare)", e->what());
    EXPECT_EQ(101, e->Code());
    ExpectWrapperFailure(Thrown([&] { query.Step(); }), "No prepared statement",
                         "sqlite::Query::Step");
}

const NothingCase kNothingCases[] = {
    {"Null", nullptr},
    {"Empty", ""},
    {"Blanks", " \t\r\n"},
    {"CommentsOnly", "-- none\n/* nor here */ "},
};

// The name becomes the last part of the test's name, as in
// Cases/SqlitePrepareNothing.ThrowsNoStatementToPrepare/Null. GoogleTest needs these names to be
// unique within the table and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SqlitePrepareNothing, ::testing::ValuesIn(kNothingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One Query method to call without a statement, and the place its failure must name. The lambdas
// in the table capture nothing, so they convert to the plain function pointer.
struct NoStatementCase {
    const char* name;
    const char* where;
    void (*call)(Query&);
};

void PrintTo(const NoStatementCase& c, std::ostream* os) { *os << c.name; }

class SqliteNoStatement : public SqliteTest,
                          public ::testing::WithParamInterface<NoStatementCase> {};

TEST_P(SqliteNoStatement, ThrowsNoPreparedStatement)
{
    Query query(database_);
    ExpectWrapperFailure(Thrown([&] { GetParam().call(query); }), "No prepared statement",
                         GetParam().where);
}

// Finalize brings the query back to the state before Prepare. That includes the Finalize case: a
// second Finalize in a row throws.
TEST_P(SqliteNoStatement, ThrowsNoPreparedStatementAfterFinalize)
{
    Query query(database_);
    query.Prepare("SELECT 1");
    query.Finalize();
    ExpectWrapperFailure(Thrown([&] { GetParam().call(query); }), "No prepared statement",
                         GetParam().where);
}

const NoStatementCase kNoStatementCases[] = {
    {"Step", "sqlite::Query::Step", [](Query& q) { q.Step(); }},
    {"StringColumn", "sqlite::Query::StringColumn", [](Query& q) { q.StringColumn(0); }},
    {"FindColumn", "sqlite::Query::FindColumn", [](Query& q) { q.FindColumn("k"); }},
    {"Finalize", "sqlite::Query::Finalize", [](Query& q) { q.Finalize(); }},
    {"BindText", "sqlite::Query::BindText", [](Query& q) { q.BindText(1, "x"); }},
    {"Reset", "sqlite::Query::Reset", [](Query& q) { q.Reset(); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, SqliteNoStatement, ::testing::ValuesIn(kNoStatementCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteTest, FindColumnIgnoresCaseAndNamesAMissingColumn)
{
    database_.Execute("CREATE TABLE UPDATECONFIG(NAME TEXT, UPDATED TEXT)");
    Query query(database_);
    query.Prepare("SELECT * FROM UPDATECONFIG");
    // Column indexes count from 0 and are known after Prepare, before any Step.
    EXPECT_EQ(1, query.FindColumn("updated"));
    EXPECT_EQ(0, query.FindColumn("Name"));
    ExpectWrapperFailure(Thrown([&] { query.FindColumn("missing"); }),
                         "Request for non-existent column \"missing\"",
                         "sqlite::Query::FindColumn");
}

TEST_F(SqliteTest, StringColumnOfNullIsNull)
{
    CreateTable({});
    database_.Execute("INSERT INTO t VALUES('a', NULL)");
    Query query(database_);
    query.Prepare("SELECT k, v FROM t");
    ASSERT_TRUE(query.Step());
    EXPECT_STREQ("a", query.StringColumn(0));
    // A null pointer, not an empty string, stands for SQL NULL, so callers must test the result
    // before they use it as text.
    EXPECT_EQ(nullptr, query.StringColumn(1));
    EXPECT_FALSE(query.Step());
}

TEST_F(SqliteTest, BoundTextNeedsNoQuotingAndNullBindsSqlNull)
{
    CreateTable({});
    Query insert(database_);
    insert.Prepare("INSERT INTO t VALUES(?, ?)");
    // Parameters count from 1, unlike columns, which count from 0.
    insert.BindText(1, "O'Brien");
    insert.BindText(2, nullptr);
    EXPECT_STREQ("INSERT INTO t VALUES('O''Brien', NULL)", ToStd(insert.ExpandedSql()).c_str());
    // Step tells whether a row is ready. An INSERT gives none, so false means here that it ran to
    // its end; a failure would throw.
    EXPECT_FALSE(insert.Step());
    EXPECT_EQ(1, insert.Changes());

    // Reset must also drop the bound values, as the NULLs in the expanded text show. SQLite's own
    // reset keeps them, so without that step a value left unbound would silently repeat the one
    // from the previous run.
    insert.Reset();
    EXPECT_STREQ("INSERT INTO t VALUES(NULL, NULL)", ToStd(insert.ExpandedSql()).c_str());
    insert.BindText(1, "b");
    // Stored as plain text: the quote cannot end the literal, because bound values are never
    // parsed as SQL.
    insert.BindText(2, "'; DROP TABLE t; --");
    EXPECT_FALSE(insert.Step());

    EXPECT_EQ("<null>", ValueOf("O'Brien"));
    EXPECT_EQ("'; DROP TABLE t; --", ValueOf("b"));
}

// Two statements work on one connection at the same time: the SELECT stays open between its rows
// while the UPDATE changes the row just read. The update touches v and not k, so it does not
// disturb the order being walked. Each key changes one row, and two keys give 2.
TEST_F(SqliteTest, PreparedUpdateReportsItsChangesWhileASelectIsStepped)
{
    CreateTable({"a", "b"});
    Query select(database_);
    select.Prepare("SELECT k FROM t ORDER BY k");
    Query mark(database_);
    mark.Prepare("UPDATE t SET v = 'sent' WHERE k = ?");

    int marked = 0;
    while (select.Step()) {
        mark.BindText(1, select.StringColumn(0));
        EXPECT_FALSE(mark.Step());
        marked += mark.Changes();
        // SQLite refuses to bind to a statement that was stepped and not reset, so without this
        // the second round would fail at BindText.
        mark.Reset();
    }
    EXPECT_EQ(2, marked);
    EXPECT_EQ("sent", ValueOf("b"));

    mark.BindText(1, "none");
    mark.Step();
    // An update that matches no row must report 0 and not the 1 left from the round before.
    EXPECT_EQ(0, mark.Changes());
}

TEST_F(SqliteTest, BindingBeyondTheParametersFails)
{
    Query query(database_);
    query.Prepare("SELECT ?");
    const auto e = Thrown([&] { query.BindText(2, "x"); });
    ASSERT_TRUE(e.has_value());
    // SQLITE_RANGE: the statement has one parameter, and 2 was asked for.
    EXPECT_EQ(25, e->Code());
    EXPECT_STREQ("sqlite::Query::BindText", e->Where());
}

TEST_F(SqliteTest, ExpandedSqlAndSqlAreEmptyWithoutAStatement)
{
    Query query(database_);
    EXPECT_EQ("", ToStd(query.ExpandedSql()));
    EXPECT_STREQ("", query.Sql());
}

TEST_F(SqliteTest, FailedStepCarriesTheExtendedCodeAndTheEngineMessage)
{
    CreateTable({"a"});
    Query insert(database_);
    insert.Prepare("INSERT INTO t VALUES('a', 'again')");
    const auto e = Thrown([&] { insert.Step(); });
    ASSERT_TRUE(e.has_value());
    // The extended code is 19 + 6 * 256 = 1555; the plain code, SQLITE_CONSTRAINT, would be 19.
    EXPECT_EQ(1555, e->Code());  // SQLITE_CONSTRAINT_PRIMARYKEY
    EXPECT_STREQ("Sql Error: UNIQUE constraint failed: t.k (failed) (sqlite::Query::Step)",
                 e->what());
}

// A prepared statement blocks Close, which throws and leaves the connection usable. Callers must
// finalize their queries first; after that the same call succeeds.
TEST_F(SqliteTest, CloseIsRefusedWhileAStatementLives)
{
    Query query(database_);
    query.Prepare("SELECT 1");
    EXPECT_THROW(database_.Close(), sqlite::BusyError);
    EXPECT_EQ(0, database_.Execute("SELECT 1"));  // still open

    query.Finalize();
    database_.Close();
    ExpectWrapperFailure(Thrown([&] { database_.Execute("SELECT 1"); }), "db not open",
                         "sqlite::Database::Execute");
}

TEST_F(SqliteTest, OpenOnAnOpenDatabaseKeepsTheConnection)
{
    CreateTable({"a"});
    // The folder "missing" does not exist, so an attempt to open this path would throw. No
    // exception, and the row still readable, show that the second Open left the first connection
    // in use.
    database_.Open(DatabaseKey(), (dir_ / "missing/other.db").c_str());
    EXPECT_EQ("x", ValueOf("a"));
}

// A file the engine cannot open: the failure says why in the engine's words,
// and the database stays closed.
struct UnopenedCase {
    const char* name;
    const char* path;  // below a fresh folder
    // Whether Open may create a file that is not there.
    Database::Missing missing;
};

void PrintTo(const UnopenedCase& c, std::ostream* os) { *os << c.name; }

class SqliteUnopened : public ::testing::TestWithParam<UnopenedCase> {};

TEST_P(SqliteUnopened, FailsWithTheEnginesReasonAndLeavesTheDatabaseClosed)
{
    const UnopenedCase& c = GetParam();
    ScopedTempDir dir;
    const std::string path = dir / c.path;
    Database database;
    const auto e = Thrown([&] { database.Open(DatabaseKey(), path.c_str(), nullptr, nullptr, c.missing); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ("Sql Error: unable to open database file (" + path + ") (sqlite::Database::Open)", e->what());
    EXPECT_STREQ("unable to open database file", e->Detail());
    // The low eight bits hold the primary code; the bits above may carry an extended code with
    // more detail about the cause.
    EXPECT_EQ(14, e->Code() & 255);  // SQLITE_CANTOPEN
    ExpectWrapperFailure(Thrown([&] { database.Execute("SELECT 1"); }), "db not open",
                         "sqlite::Database::Execute");
}

// SQLite creates a missing file but not a missing folder, so the first case fails although making
// the file is allowed. In the second the folder exists and just the permission to create is
// absent.
const UnopenedCase kUnopenedCases[] = {
    {"PathInMissingFolder", "missing/cache.db", Database::Missing::kMake},
    // As a cache removed just before its open.
    {"MissingFileNotToBeMade", "cache.db", Database::Missing::kFail},
};

INSTANTIATE_TEST_SUITE_P(Cases, SqliteUnopened, ::testing::ValuesIn(kUnopenedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A key with a length is turned down by the wrapper itself, hence code -1 and no engine message.
// The second check makes sure that no unencrypted database was left open in its place.
TEST(SqliteOpen, NonEmptyKeyIsRefusedAndLeavesTheDatabaseClosed)
{
    ScopedTempDir dir;
    DatabaseKey key;
    key.length = 16;
    key.bytes[0] = 0x5A;
    Database database;
    ExpectWrapperFailure(Thrown([&] { database.Open(key, (dir / "secret.db").c_str()); }),
                         "Encryption keys are not supported by this build.",
                         "sqlite::Database::Open");
    ExpectWrapperFailure(Thrown([&] { database.Execute("SELECT 1"); }), "db not open",
                         "sqlite::Database::Execute");
}

TEST(SqliteOpen, Windows1252PathNamesAUtf8File)
{
    ScopedTempDir dir;
    {
        // The inner block destroys the database before the folder is examined.
        Database database;
        // Byte E9 is an e with acute accent in Windows-1252, and C3 A9 is the same letter in
        // UTF-8. A hex escape takes in as many hex digits as follow it; t and the dot are none, so
        // the literals need no splitting.
        database.Open(DatabaseKey(), (dir / "\xE9t\xE9.db").c_str());
        database.Execute("CREATE TABLE t(k TEXT)");
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "\xC3\xA9t\xC3\xA9.db"));
    EXPECT_FALSE(std::filesystem::exists(dir / "\xE9t\xE9.db"));
}

// A database opened through a held folder's path keeps its files in that
// folder, the rollback journal made after the folder's name was swapped for
// a link to a folder elsewhere too.
TEST(SqliteOpen, ThroughAHeldFolderKeepsEveryFileInThatFolder)
{
    namespace fs = std::filesystem;
    ScopedTempDir out;
    ScopedTempDir elsewhere;
    fs::create_directory(out / "Cache");
    const platform::HeldFolder root(out.Path());
    platform::HeldFolder held;
    ASSERT_EQ(0, held.Open(root, "Cache"));
    Database database;
    database.Open(DatabaseKey(), (held.Path() + "Cache.db").c_str());
    database.Execute("CREATE TABLE t(k TEXT)");

    // From here on the name out/Cache leads to elsewhere, while the real folder is called
    // out/Moved. A file created through the name would land in the wrong folder.
    SwapFolderForALink(out / "Cache", out / "Moved", elsewhere.Path());
    database.Execute("BEGIN");
    database.Execute("INSERT INTO t VALUES ('inside')");

    // The journal must be looked for before COMMIT, which deletes it. BEGIN and INSERT come after
    // the swap so that the journal is created under the changed names.
    EXPECT_TRUE(fs::exists(out / "Moved/Cache.db-journal"));
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
    database.Execute("COMMIT");
    database.Close();
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
    Database moved;
    moved.Open(DatabaseKey(), (out / "Moved/Cache.db").c_str());
    // Opened by its new name, the file has the row: one row changed proves that the commit reached
    // the moved folder.
    EXPECT_EQ(1, moved.Execute("UPDATE t SET k = k WHERE k = 'inside'"));
}

// A result code and the exception class it must lead to. The type is held by pointer because
// std::type_info cannot be copied.
struct ClassCase {
    const char* name;
    int code;
    const std::type_info* type;
};

void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

class SqliteCheckResult : public ::testing::TestWithParam<ClassCase> {};

// Calls CheckResult directly with a null database, so the engine message is empty. Catching by
// reference to the base lets typeid see the class that was really thrown, and comparing names
// makes a mismatch readable.
TEST_P(SqliteCheckResult, LowEightBitsChooseTheClassAndTheCodeStaysWhole)
{
    const ClassCase& c = GetParam();
    try {
        sqlite::CheckResult(false, c.code, nullptr, "where", "text");
        FAIL() << "nothing thrown";
    } catch (const XException& e) {
        EXPECT_EQ(c.type->name(), std::string(typeid(e).name()));
        EXPECT_EQ(c.code, e.Code());
        EXPECT_STREQ("Sql Error:  (text) (where)", e.what());
    }
}

// 517 is 5 + 2 * 256 and 266 is 10 + 256, so they share the class of 5 and 10. 2067 is 19 + 8 *
// 256, and 19 has no class of its own here, so it falls to SqlError, as does -1, whose low eight
// bits are 255.
const ClassCase kClassCases[] = {
    {"Perm", 3, &typeid(sqlite::PermError)},
    {"Abort", 4, &typeid(sqlite::AbortError)},
    {"Busy", 5, &typeid(sqlite::BusyError)},
    {"BusySnapshot", 517, &typeid(sqlite::BusyError)},
    {"IoErr", 10, &typeid(sqlite::IOError)},
    {"IoErrRead", 266, &typeid(sqlite::IOError)},
    {"Mismatch", 20, &typeid(sqlite::DataTypeMismatchError)},
    {"Error", 1, &typeid(SqlError)},
    {"ConstraintUnique", 2067, &typeid(SqlError)},
    {"WrapperOwnFailure", -1, &typeid(SqlError)},
};

INSTANTIATE_TEST_SUITE_P(Cases, SqliteCheckResult, ::testing::ValuesIn(kClassCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteCheckResultSuccess, ThrowsNothing)
{
    // The flag decides, not the code: 5 would be a BusyError if the flag were false.
    EXPECT_NO_THROW(sqlite::CheckResult(true, 5, nullptr, "where", "text"));
}

}  // namespace
