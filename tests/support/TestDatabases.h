#pragma once
// Real databases for tests, through real ODBC drivers: a fresh SQLite file
// (with the project's Oracle-compatibility extension) or a fresh database on
// the throw-away PostgreSQL server that scripts/test starts. The ODBC ini
// files are written into a temporary folder of the test process, and
// ODBCSYSINI/ODBCINI point at it before the first ODBC call; /etc is never
// read. The data sources use the drivers' streaming settings (StepAPI=1,
// UseDeclareFetch=1), as users are told to. Each TestDatabase owns its
// database and removes it when destroyed.

#include <ostream>
#include <string>

enum class TestDriver { kSqlite, kPostgres };

// "Sqlite" or "Postgres": for test names.
const char* TestDriverName(TestDriver driver);
void PrintTo(TestDriver driver, std::ostream* os);

// Why the driver's database cannot be made in this process ("" when it can).
std::string TestDatabaseUnavailable(TestDriver driver);

// For a fixture's SetUp: when the database cannot be made, skips the test
// with the reason, or fails it when KORVADEL_REQUIRE_PG=1 (scripts/test
// exports it, so CI never skips silently). The caller returns from SetUp when
// the test was skipped or failed (IsSkipped(), HasFatalFailure()).
void SkipOrFailWithoutDatabase(TestDriver driver);

class TestDatabase {
public:
    // Creates the database, registers a DSN for it and, unless told not to,
    // loads tests/fixtures/schema.sql and the engine's all_tab_columns view.
    // Throws std::runtime_error (with the driver's message) on failure.
    explicit TestDatabase(TestDriver driver, bool loadSchema = true);
    // A new database of the same driver holding a copy of another's tables
    // and rows: a copied file, or PostgreSQL's CREATE DATABASE ... TEMPLATE
    // (no session may be open on the original then). Much cheaper than
    // loading the same scripts again.
    struct CopyOf {
        const TestDatabase& original;
    };
    explicit TestDatabase(CopyOf copy);
    // Drops the PostgreSQL database or removes the SQLite file; never throws.
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    TestDriver Driver() const { return driver_; }
    const std::string& Dsn() const { return dsn_; }
    // With false, the data source loses the streaming settings, as a
    // school's staff may write it: the driver then reads each result whole
    // when its statement runs, and reports a failed read there. True puts
    // them back.
    void SetStreaming(bool streaming) const;
    // SQLite: with true, the driver names each column of a result with its
    // table ("table.column", LongNames=1), as other drivers may; false puts
    // the plain names back. The streaming setting stays as it is.
    void SetLongNames(bool longNames) const;
    const std::string& User() const { return user_; }
    const std::string& Password() const { return password_; }
    // SQLite: the database file, for faults forced on its reads; "" for
    // PostgreSQL.
    std::string File() const { return driver_ == TestDriver::kSqlite ? name_ : std::string(); }

    // The ADO connection string the system builds for an ODBC data source:
    // "Data Source=<dsn>;User ID=<user>;Password=<password>;".
    std::string AdoConnectionString() const;
    std::string AdoConnectionString(const std::string& password) const;

    // Runs each statement of a script (';' ends a statement outside quotes;
    // "--" comments are skipped). Throws std::runtime_error on failure.
    void RunScript(const std::string& sql) const;

    // Makes table NUMBERED_ROWS of `rows` rows: N from 1 (INTEGER PRIMARY
    // KEY) and T (VARCHAR), the text N followed by "x", NULL where N is a
    // multiple of 7. Enough rows make a result of several fetch blocks.
    void CreateNumberedRows(int rows) const;

private:
    // Makes the (empty, or copied) database and registers its DSN.
    void Create(const TestDatabase* original);

    TestDriver driver_;
    std::string name_;  // PostgreSQL database name or SQLite file path
    std::string dsn_;
    std::string user_;
    std::string password_;
    // The data source's settings as last registered.
    mutable bool streaming_ = true;
    mutable bool longNames_ = false;
};

// Reads N and T of NUMBERED_ROWS in order.
extern const char* const kNumberedRows;
// Reads N of NUMBERED_ROWS (in the order they went in) with a value that
// fails at row `row` (an integer overflow, a division by zero) only when
// that row is reached, and the words the driver's message then holds.
std::string NumberedRowsFailingAt(TestDriver driver, int row);
const char* NumberedRowsFailure(TestDriver driver);

// The SQLite driver's section in the tests' odbcinst.ini, for a connection
// string without a data source name ("Driver=...").
const char* SqliteDriverSection();

// A DSN that reaches nothing: a PostgreSQL server port on which nobody
// listens, or (SQLite) a database file that does not exist, with NoCreat=1.
std::string UnreachableDsn(TestDriver driver);
// Where the throw-away PostgreSQL server listens, as its messages name it.
std::string TestPostgresHost();
std::string TestPostgresPort();

// The driver's reason for refusing UnreachableDsn, as one line: "[SQLSTATE]
// message", its line breaks as blanks.
std::string UnreachableDsnReason(TestDriver driver);

// The bytes of tests/fixtures/<name>.
std::string ReadFixture(const std::string& name);
