/*
 * Creates SQLite and PostgreSQL databases for tests, removes them again, and keeps the ODBC
 * configuration that makes them reachable. One OdbcConfig per process owns the temporary folder
 * and the map of data sources, and a change to that map rewrites odbc.ini. A TestDatabase first
 * makes its file or server database, then registers a DSN with a random suffix, and only after
 * that can RunScript connect to load the schema. SetStreaming and SetLongNames register the same
 * DSN again with other attributes, and the destructor takes the DSN out before it removes the
 * database.
 */
#include "support/TestDatabases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/CodePage.h"
#include "platform/ado/Connection.h"
#include "support/TestSupport.h"

#ifndef KORVADEL_SQLITE_EXTENSION
#error "KORVADEL_SQLITE_EXTENSION must name the built SQLite extension"
#endif
#ifndef KORVADEL_FIXTURES_DIR
#error "KORVADEL_FIXTURES_DIR must name tests/fixtures"
#endif

namespace {

// The section names tie two files together: odbcinst.ini defines the driver under this name, and
// each data source in odbc.ini refers to it by "Driver=". Both are written from these constants,
// so they cannot drift apart.
constexpr const char* kSqliteDriverSection = "KorvadelSQLite3";
constexpr const char* kPostgresDriverSection = "KorvadelPostgreSQL";
constexpr const char* kMaintenanceDsn = "korvadel_pg_maintenance";

// An unset variable and an empty one give the same "", so callers need only test empty(). The null
// check matters because a std::string must not be built from a null pointer.
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The driver library under /usr/lib/<triplet>/odbc/ (or /usr/lib/odbc/).
std::string FindDriver(const std::string& file)
{
    namespace fs = std::filesystem;
    // With the error code, an unreadable /usr/lib gives an empty loop instead of an exception
    // during start-up. The result is then "", which TestDatabaseUnavailable turns into a readable
    // reason.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/usr/lib", error)) {
        const fs::path candidate = entry.path() / "odbc" / file;
        if (fs::exists(candidate, error)) {
            return candidate.string();
        }
    }
    const fs::path flat = fs::path("/usr/lib/odbc") / file;
    return fs::exists(flat, error) ? flat.string() : "";
}

// The generator is seeded once per process, so each call continues one sequence, and test
// processes that share a PostgreSQL server get different names. The text is up to 16 lowercase hex
// digits, without leading zeros.
std::string RandomSuffix()
{
    static std::mt19937_64 generator(std::random_device{}());
    std::ostringstream text;
    text << std::hex << generator();
    return text.str();
}

// The process's ODBC configuration: written once, before the first ODBC call.
class OdbcConfig {
public:
    // Writes the driver sections even when a driver was not found; its path is then empty, and
    // TestDatabaseUnavailable keeps tests from using it. The maintenance DSN exists only when
    // KORVADEL_PG_PORT is set.
    OdbcConfig()
        : sqliteDriver_(FindDriver("libsqlite3odbc.so")), postgresDriver_(FindDriver("psqlodbcw.so"))
    {
        // DontDLClose keeps a driver loaded after its last connection, so
        // LeakSanitizer still knows the driver's name at exit.
        std::ofstream drivers(dir_ / "odbcinst.ini", std::ios::trunc);
        drivers << "[" << kSqliteDriverSection << "]\nDriver=" << sqliteDriver_ << "\nDontDLClose=1\n\n"
                << "[" << kPostgresDriverSection << "]\nDriver=" << postgresDriver_ << "\nDontDLClose=1\n";
        // Leaves an empty odbc.ini, so ODBCINI names an existing file even when no data source is
        // ever registered.
        std::ofstream(dir_ / "odbc.ini", std::ios::trunc);
        // ODBCSYSINI names the folder that holds odbcinst.ini, while ODBCINI names the data source
        // file itself. The last argument, 1, replaces values inherited from the shell.
        setenv("ODBCSYSINI", dir_.Path().c_str(), 1);
        setenv("ODBCINI", (dir_ / "odbc.ini").c_str(), 1);
        if (!PostgresPort().empty()) {
            RegisterPostgresDsn(kMaintenanceDsn, PostgresPort(), Env("KORVADEL_PG_DATABASE").empty()
                                                                     ? "postgres"
                                                                     : Env("KORVADEL_PG_DATABASE"));
        }
    }

    const std::string& SqliteDriver() const { return sqliteDriver_; }
    const std::string& PostgresDriver() const { return postgresDriver_; }
    std::string Folder() const { return dir_.Path(); }
    static std::string PostgresPort() { return Env("KORVADEL_PG_PORT"); }
    static std::string PostgresHost()
    {
        const std::string host = Env("KORVADEL_PG_HOST");
        return host.empty() ? "127.0.0.1" : host;
    }

    // Adds the data source, or replaces what it says.
    void RegisterDsn(const std::string& dsn, const std::string& attributes)
    {
        sections_[dsn] = attributes;
        Write();
    }

    // Takes a data source out once its database is gone: the driver manager
    // reads the whole file at every connection, the program's too.
    void UnregisterDsn(const std::string& dsn)
    {
        // Only a name that was really registered causes a rewrite; an unknown one leaves the file
        // untouched.
        if (sections_.erase(dsn) != 0) {
            Write();
        }
    }

    // With `streaming` false, the driver reads each result whole when the
    // statement runs, as it does unless told otherwise.
    void RegisterPostgresDsn(const std::string& dsn, const std::string& port, const std::string& database,
                             bool streaming = true)
    {
        // Each attribute needs its own line, so the optional piece carries its own line break.
        // With streaming false only UseDeclareFetch goes away; the cursor setting stays, without
        // effect on plain queries.
        RegisterDsn(dsn, std::string("Driver=") + kPostgresDriverSection + "\nServername=" + PostgresHost() +
                             "\nPort=" + port + "\nDatabase=" + database +
                             // Booleans as SQL_BIT rather than the text "1"/"0";
                             // rows fetched through a cursor as they are read,
                             // not the whole result at once. Every row of a
                             // cursor is read: planned as a plain query is,
                             // not for its first rows.
                             "\nBoolsAsChar=0\n" + (streaming ? "UseDeclareFetch=1\n" : "") +
                             "ConnSettings=SET cursor_tuple_fraction = 1.0\n");
    }

    void RegisterSqliteDsn(const std::string& dsn, const std::string& file, bool streaming = true,
                           bool longNames = false)
    {
        // The line break after the extension's path is written in both cases of streaming, so
        // LongNames=1 starts on a line of its own whether or not StepAPI=1 stands before it.
        RegisterDsn(dsn, std::string("Driver=") + kSqliteDriverSection + "\nDatabase=" + file +
                             "\nNoCreat=1\nLoadExt=" + KORVADEL_SQLITE_EXTENSION +
                             // Rows stepped as they are read, not the whole
                             // result at once.
                             (streaming ? "\nStepAPI=1\n" : "\n") + (longNames ? "LongNames=1\n" : ""));
    }

private:
    // The file is written anew under another name and then takes its own,
    // so a program that reads it meanwhile finds it whole.
    void Write() const
    {
        const std::filesystem::path ini = dir_ / "odbc.ini";
        const std::filesystem::path partial = dir_ / "odbc.ini.partial";
        {
            // The inner block closes the stream, and so flushes it, before the rename. Without it
            // the file could take its final name while part of the text was still in the buffer.
            std::ofstream file(partial, std::ios::trunc);
            for (const auto& [name, text] : sections_) {
                file << "\n[" << name << "]\n" << text;
            }
        }
        std::filesystem::rename(partial, ini);
    }

    ScopedTempDir dir_;
    // The data sources of odbc.ini: name -> attributes.
    std::map<std::string, std::string> sections_;
    std::string sqliteDriver_;
    std::string postgresDriver_;
};

OdbcConfig& Config()
{
    // Made at the first call, whoever makes it, so code that runs during static initialisation
    // gets a finished configuration too.
    static OdbcConfig config;
    return config;
}

// The driver manager reads ODBCSYSINI when the first environment handle is
// made, by any test: set it before main.
const bool kConfigured = (Config(), true);

std::string AdoString(const std::string& dsn, const std::string& user, const std::string& password)
{
    // The values go in as they are, without quoting, so a ';' inside one would be read as the end
    // of that value.
    return "Data Source=" + dsn + ";User ID=" + user + ";Password=" + password + ";";
}

std::string MaintenanceString()
{
    return AdoString(kMaintenanceDsn, Env("KORVADEL_PG_USER"), Env("KORVADEL_PG_PASSWORD"));
}

// The description arrives in code page 1252 and is converted, so the exception text is UTF-8 like
// the rest of the message.
[[noreturn]] void Fail(const std::string& what, const ado::ComError& error)
{
    throw std::runtime_error(what + ": " + platform::Utf8FromCp1252(error.Description()));
}

}  // namespace

// GoogleTest finds this overload by the argument's type and uses it to print a parameter, so its
// output shows the driver's name instead of a bare value.
void PrintTo(TestDriver driver, std::ostream* os)
{
    *os << TestDriverName(driver);
}

const char* TestDriverName(TestDriver driver)
{
    return driver == TestDriver::kSqlite ? "Sqlite" : "Postgres";
}

// Checks only what can be seen without connecting: the driver library, the built extension, the
// port variable. A server that is configured but down passes here and shows up as an exception
// from Create.
std::string TestDatabaseUnavailable(TestDriver driver)
{
    OdbcConfig& config = Config();
    if (driver == TestDriver::kSqlite) {
        if (config.SqliteDriver().empty()) {
            return "the SQLite ODBC driver (libsqliteodbc) is not installed";
        }
        if (!std::filesystem::exists(KORVADEL_SQLITE_EXTENSION)) {
            return std::string("the SQLite extension was not built: ") + KORVADEL_SQLITE_EXTENSION;
        }
        return "";
    }
    if (config.PostgresDriver().empty()) {
        return "the PostgreSQL ODBC driver (odbc-postgresql) is not installed";
    }
    if (OdbcConfig::PostgresPort().empty()) {
        return "no PostgreSQL test server: KORVADEL_PG_PORT is not set (scripts/test starts one)";
    }
    return "";
}

void SkipOrFailWithoutDatabase(TestDriver driver)
{
    const std::string reason = TestDatabaseUnavailable(driver);
    if (reason.empty()) {
        return;
    }
    // A missing SQLite setup fails the test whatever KORVADEL_REQUIRE_PG says; only PostgreSQL may
    // be skipped. Both macros return from this function alone, so the test goes on unless its
    // caller checks.
    if (driver == TestDriver::kSqlite || Env("KORVADEL_REQUIRE_PG") == "1") {
        GTEST_FAIL() << reason;
    }
    GTEST_SKIP() << reason;
}

const char* const kNumberedRows = "SELECT N, T FROM NUMBERED_ROWS ORDER BY N";

std::string NumberedRowsFailingAt(TestDriver driver, int row)
{
    // No ORDER BY: a sort would compute every row before the first. A fresh
    // table gives its rows in the order they went in.
    const std::string at = std::to_string(row);
    // SQLite's abs() has no result for the smallest 64-bit integer and reports an overflow.
    // PostgreSQL divides by the distance to the row: for row 3, N = 1 gives 10000 / -2 = -5000, N
    // = 2 gives -10000, and N = 3 divides by zero.
    return "SELECT N, " +
           (driver == TestDriver::kSqlite ? "CASE WHEN N = " + at + " THEN abs(-9223372036854775807 - 1) ELSE N END"
                                          : "10000 / (N - " + at + ")") +
           " AS V FROM NUMBERED_ROWS";
}

const char* NumberedRowsFailure(TestDriver driver)
{
    return driver == TestDriver::kSqlite ? "integer overflow" : "division by zero";
}

// The recursive query starts at 1 and adds rows while N is below the limit, so a limit under 1
// still gives one row. With 8 rows, N = 6 has T '6x', N = 7 has NULL and N = 8 has '8x'.
void TestDatabase::CreateNumberedRows(int rows) const
{
    RunScript("CREATE TABLE NUMBERED_ROWS (N INTEGER PRIMARY KEY, T VARCHAR(12));\n"
              "INSERT INTO NUMBERED_ROWS WITH RECURSIVE SEQ(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM SEQ "
              "WHERE N < " + std::to_string(rows) +
              ") SELECT N, CASE WHEN N % 7 = 0 THEN NULL ELSE CAST(N AS VARCHAR(10)) || 'x' END FROM SEQ;\n");
}

std::string ReadFixture(const std::string& name)
{
    const std::string path = std::string(KORVADEL_FIXTURES_DIR) + "/" + name;
    // ReadFileBytes gives "" for a file it cannot open, which RunScript would accept as an empty
    // script; the check turns a wrong name into an error.
    if (!std::filesystem::exists(path)) {
        throw std::runtime_error("missing fixture " + path);
    }
    return ReadFileBytes(path);
}

TestDatabase::TestDatabase(TestDriver driver, bool loadSchema) : driver_(driver)
{
    Create(nullptr);
    if (!loadSchema) {
        return;
    }
    const char* engineScript = driver == TestDriver::kSqlite ? "engine-sqlite.sql" : "engine-postgres.sql";
    RunScript(ReadFixture("schema.sql") + "\n" + ReadFixture(engineScript));
    if (driver == TestDriver::kSqlite) {
        // A bad LoadExt path does not fail the connection: check the function.
        RunScript("SELECT to_date('20240131', 'YYYYMMDD');");
    }
}

// The copy starts with the default data source settings, streaming on and plain column names,
// whatever was set on the original.
TestDatabase::TestDatabase(CopyOf copy) : driver_(copy.original.driver_)
{
    Create(&copy.original);
}

// The DSN is registered last, so a failed creation leaves no entry in odbc.ini.
void TestDatabase::Create(const TestDatabase* original)
{
    const std::string reason = TestDatabaseUnavailable(driver_);
    if (!reason.empty()) {
        throw std::runtime_error(reason);
    }
    OdbcConfig& config = Config();
    const std::string suffix = RandomSuffix();
    if (driver_ == TestDriver::kSqlite) {
        name_ = config.Folder() + "sqlite-" + suffix + ".db";
        if (original != nullptr) {
            std::filesystem::copy_file(original->name_, name_);
        } else {
            // NoCreat=1 wants the file to exist; an empty file is an empty database.
            std::ofstream(name_, std::ios::trunc);
        }
        dsn_ = "korvadel_sqlite_" + suffix;
        config.RegisterSqliteDsn(dsn_, name_);
        return;
    }
    name_ = "korvadel_t_" + suffix;
    user_ = Env("KORVADEL_PG_USER");
    password_ = Env("KORVADEL_PG_PASSWORD");
    // PostgreSQL accepts an encoding other than the template's only with template0. A copied
    // original was itself made with UTF8, so the same statement fits both cases.
    const std::string templateName = original != nullptr ? original->name_ : "template0";
    try {
        ado::Connection maintenance;
        maintenance.Open(MaintenanceString());
        maintenance.Execute("CREATE DATABASE " + name_ + " TEMPLATE " + templateName + " ENCODING 'UTF8'");
    } catch (const ado::ComError& error) {
        Fail("cannot create the PostgreSQL test database", error);
    }
    dsn_ = "korvadel_pg_" + suffix;
    config.RegisterPostgresDsn(dsn_, OdbcConfig::PostgresPort(), name_);
}

TestDatabase::~TestDatabase()
{
    Config().UnregisterDsn(dsn_);
    std::error_code ignored;
    if (driver_ == TestDriver::kSqlite) {
        std::filesystem::remove(name_, ignored);
        return;
    }
    try {
        ado::Connection maintenance;
        maintenance.Open(MaintenanceString());
        // The statement goes through the maintenance database because PostgreSQL refuses to drop
        // the database a session is connected to. FORCE ends sessions a test left open, which
        // would otherwise block the drop.
        maintenance.Execute("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const ado::ComError&) {
        // The server goes away with its folder at the end of the run.
    }
}

// Rewrites the DSN under its old name, so connections opened afterwards get the setting.
// longNames_ is passed along because registering replaces the whole section.
void TestDatabase::SetStreaming(bool streaming) const
{
    streaming_ = streaming;
    if (driver_ == TestDriver::kSqlite) {
        Config().RegisterSqliteDsn(dsn_, name_, streaming_, longNames_);
    } else {
        Config().RegisterPostgresDsn(dsn_, OdbcConfig::PostgresPort(), name_, streaming_);
    }
}

void TestDatabase::SetLongNames(bool longNames) const
{
    longNames_ = longNames;
    SetStreaming(streaming_);
}

std::string TestDatabase::AdoConnectionString() const
{
    return AdoString(dsn_, user_, password_);
}

std::string TestDatabase::AdoConnectionString(const std::string& password) const
{
    return AdoString(dsn_, user_, password);
}

// Splits and runs in one pass. "SELECT 'a;b'; -- x" followed by a line "SELECT 2" gives two
// statements: the first ';' is quoted and kept, the second one runs the text so far, and the end
// of the script runs the rest. Only single quotes and "--" are recognised, so a ';' in a
// dollar-quoted body or a block comment would split there.
void TestDatabase::RunScript(const std::string& sqlUtf8) const
{
    ado::Connection connection;
    try {
        connection.Open(AdoConnectionString());
    } catch (const ado::ComError& error) {
        Fail("cannot connect to " + dsn_, error);
    }
    std::string statement;
    auto run = [&]() {
        // Text left between statements, such as the line break after the last ';', is blank and
        // never reaches the driver.
        if (statement.find_first_not_of(" \t\r\n") != std::string::npos) {
            try {
                connection.Execute(platform::Cp1252FromUtf8(statement));
            } catch (const ado::ComError& error) {
                Fail("statement failed: " + statement, error);
            }
        }
        statement.clear();
    };
    bool quoted = false;
    for (std::size_t i = 0; i < sqlUtf8.size(); ++i) {
        const char c = sqlUtf8[i];
        if (!quoted && c == '-' && i + 1 < sqlUtf8.size() && sqlUtf8[i + 1] == '-') {
            // Moves to the line break, which the loop then steps over. One is added to the
            // statement instead, so the words before and after the comment stay apart. A comment
            // that ends the script without a line break leaves the loop, and the last run() still
            // executes what came before it.
            i = sqlUtf8.find('\n', i);
            if (i == std::string::npos) {
                break;
            }
            statement += '\n';
            continue;
        }
        if (c == '\'') {
            quoted = !quoted;  // a doubled quote toggles twice
        }
        if (!quoted && c == ';') {
            run();
            continue;
        }
        statement += c;
    }
    run();
}

const char* SqliteDriverSection()
{
    return kSqliteDriverSection;
}

std::string UnreachableDsn(TestDriver driver)
{
    OdbcConfig& config = Config();
    const std::string dsn = std::string("korvadel_unreachable_") + TestDriverName(driver);
    static bool registered[2] = {false, false};
    // One flag per driver: the entry never changes, so later calls return the name without writing
    // odbc.ini again.
    bool& done = registered[driver == TestDriver::kSqlite ? 0 : 1];
    if (!done) {
        if (driver == TestDriver::kSqlite) {
            config.RegisterSqliteDsn(dsn, config.Folder() + "missing/none.db");
        } else {
            // Port 1 on the loopback: nothing listens there.
            config.RegisterPostgresDsn(dsn, "1", "postgres");
        }
        done = true;
    }
    return dsn;
}

std::string TestPostgresHost()
{
    return OdbcConfig::PostgresHost();
}

std::string TestPostgresPort()
{
    return OdbcConfig::PostgresPort();
}

// The PostgreSQL text repeats the host and port 1 that UnreachableDsn registers, so the two must
// change together.
std::string UnreachableDsnReason(TestDriver driver)
{
    if (driver == TestDriver::kSqlite) {
        return "[HY000] [unixODBC][SQLite]connect failed";
    }
    return "[08001] [unixODBC]connection to server at \"" + OdbcConfig::PostgresHost() +
           "\", port 1 failed: Connection refused  Is the server running on that host and accepting TCP/IP "
           "connections?";
}
