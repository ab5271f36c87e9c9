// Reads one 900,000-row, 8-column attendance-like result through each ODBC
// driver (SQLite; PostgreSQL when KORVADEL_PG_PORT names a server, as
// scripts/lib/postgres.sh sets it), once with the driver's default settings
// and once with its streaming setting (StepAPI=1, UseDeclareFetch=1), by
// three readers:
//   bare     a plain ODBC loop with bound column arrays, the least any
//            program pays for these rows;
//   forward  ado::Recordset opened as table reads open it (server-side,
//            forward-only), every value read;
//   whole    ado::Recordset opened client-side (every row held), every
//            value read.
// Each case runs in a process of its own, which reports its time and its peak
// resident memory (VmHWM), so the driver's own copies of a result count too.
// Prints the cases and, per driver and settings, our time and peak against
// the bare loop's. The bare loop calls ODBC itself (BareOdbc.h).
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "BareOdbc.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

// C++ allocations of this process, counted to find our own peak beside the
// driver's (which allocates with malloc and is not counted).
namespace {
// Sum of the sizes requested by blocks not yet deleted; the header put before each block is not
// counted.
std::atomic<std::size_t> liveBytes{0};
// Highest value liveBytes has reached since Child last set it.
std::atomic<std::size_t> peakBytes{0};
}  // namespace

// Every block starts with a header holding the requested size, so that delete can subtract it
// without being told. The header is sizeof(max_align_t) wide, which keeps the caller's pointer
// aligned as malloc's was. A request of 100 bytes adds 100 to liveBytes.
void* operator new(std::size_t size)
{
    void* block = std::malloc(size + sizeof(std::max_align_t));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<std::size_t*>(block) = size;
    // The addition yields the new total in one atomic step, so each thread compares the sum it
    // produced itself.
    const std::size_t live = liveBytes += size;
    std::size_t peak = peakBytes.load();
    // A failed exchange loads the current peak into peak, so the loop ends once this total is
    // stored or a higher one is there. With live 500 and peak 400, another thread storing 600
    // first makes the exchange fail, and 500 > 600 then stops the loop.
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + sizeof(std::max_align_t);
}

void operator delete(void* pointer) noexcept
{
    // Deleting null is legal, and null has no header before it to read.
    if (pointer != nullptr) {
        // free needs the address malloc returned, which lies one header before the caller's
        // pointer.
        void* block = static_cast<char*>(pointer) - sizeof(std::max_align_t);
        liveBytes -= *static_cast<std::size_t*>(block);
        std::free(block);
    }
}

// The array and sized forms all lead to the two functions above, so each of these deletes finds
// the header. The size passed to the sized forms is not needed.
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* pointer) noexcept { operator delete(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace {

// Both INSERTs generate this many rows, and Parent fails the run when a reader counts a different
// number.
constexpr long kRows = 900000;
// BareLoop binds these columns by position, 1 to 8, each with its own C type, so a change of order
// or type here must be made there too.
constexpr const char* kQuery =
    "SELECT STUDENT_ID, ATT_DATE, PERIOD, CODE, SCHOOL, REASON, CHANGED_AT, SEQ FROM ATTENDANCE_BENCH";
constexpr const char* kCreate =
    "CREATE TABLE ATTENDANCE_BENCH (STUDENT_ID INTEGER, ATT_DATE DATE, PERIOD INTEGER, CODE VARCHAR(4), "
    "SCHOOL VARCHAR(10), REASON VARCHAR(40), CHANGED_AT TIMESTAMP, SEQ BIGINT)";

// These words become part of the data source names, so each needs its section written by
// PrepareSqlite and PreparePostgres.
const char* const kSettings[] = {"default", "streaming"};
// Child knows "bare" and "forward" by name and takes any other word as the client-side reader. The
// closing table looks up "bare" as its base.
const char* const kReaders[] = {"bare", "forward", "whole"};

// An unset variable reads as empty, so callers need only one test for both.
std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Looks one level down, in the odbc folder of each directory under /usr/lib, where multiarch
// systems keep their drivers. Returns an empty string when none has the file.
std::string FindDriver(const char* file)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib", error)) {
        const auto candidate = entry.path() / "odbc" / file;
        if (std::filesystem::exists(candidate, error)) {
            return candidate.string();
        }
    }
    return "";
}

// --- The parent: data, data sources, cases ---------------------------------

struct Source {
    std::string driver;  // "sqlite" or "postgres"
    // Empty for SQLite, and AdoString then leaves out both user and password.
    std::string user;
    std::string password;
    std::string database;  // PostgreSQL: the database made for the run
};

// Names the section in odbc.ini and the data source a case connects to, so both sides must build
// it here: "sqlite" and "streaming" give bench_sqlite_streaming.
std::string DsnName(const std::string& driver, const std::string& settings)
{
    return "bench_" + driver + "_" + settings;
}

// Each value ends with a semicolon, the last one too, because Part cuts the values out again at
// that mark.
std::string AdoString(const std::string& dsn, const Source& source)
{
    std::string text = "Data Source=" + dsn + ";";
    if (!source.user.empty()) {
        text += "User ID=" + source.user + ";Password=" + source.password + ";";
    }
    return text;
}

// Describes one database file under two data sources, so both settings read the very same rows,
// and fills it through the default one.
void PrepareSqlite(const std::filesystem::path& folder, std::ofstream& ini)
{
    const std::string database = (folder / "bench.db").string();
    // NoCreat=1 keeps the driver from creating a database, so the file must exist before the first
    // connection. SQLite takes an empty file as an empty database.
    std::ofstream(database, std::ios::trunc);
    ini << "[" << DsnName("sqlite", "default") << "]\nDriver=BenchSQLite3\nDatabase=" << database
        << "\nNoCreat=1\n\n";
    ini << "[" << DsnName("sqlite", "streaming") << "]\nDriver=BenchSQLite3\nDatabase=" << database
        << "\nNoCreat=1\nStepAPI=1\n\n";
    // The driver manager reads the file from disk when connecting, so sections still in the
    // stream's buffer would not be found.
    ini.flush();
    Source source{"sqlite", "", "", ""};
    ado::Connection connection;
    connection.Open(AdoString(DsnName("sqlite", "default"), source));
    connection.Execute(kCreate);
    connection.Execute(
        "INSERT INTO ATTENDANCE_BENCH WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N "
        "WHERE I < " + std::to_string(kRows) + ") "
        "SELECT I % 8000 + 1, date('2025-08-25', '+' || (I % 180) || ' days'), I % 8, "
        "substr('PATE', I % 4 + 1, 1), '042', CASE WHEN I % 3 = 0 THEN NULL ELSE 'reason ' || (I % 50) END, "
        "datetime('2025-08-25 08:00:00', '+' || (I % 100000) || ' minutes'), I FROM N");
}

// With streaming, the driver fetches through a cursor in batches instead of taking the whole
// result at once. The planner normally favours a cursor's first rows; a cursor_tuple_fraction of
// 1.0 makes it plan for reading them all, as the readers here do.
void PostgresSection(std::ofstream& ini, const std::string& dsn, const std::string& database, bool streaming)
{
    ini << "[" << dsn << "]\nDriver=BenchPostgreSQL\nServername="
        << (Env("KORVADEL_PG_HOST").empty() ? "127.0.0.1" : Env("KORVADEL_PG_HOST"))
        << "\nPort=" << Env("KORVADEL_PG_PORT") << "\nDatabase=" << database << "\n"
        << (streaming ? "UseDeclareFetch=1\nConnSettings=SET cursor_tuple_fraction = 1.0\n" : "") << "\n";
}

// Creates a database for this run and fills it. The returned source carries the database's name,
// which DropPostgres needs.
Source PreparePostgres(std::ofstream& ini)
{
    Source source{"postgres", Env("KORVADEL_PG_USER"), Env("KORVADEL_PG_PASSWORD"),
                  "korvadel_bench_" + std::to_string(std::random_device{}())};
    const std::string maintenance = Env("KORVADEL_PG_DATABASE").empty() ? "postgres" : Env("KORVADEL_PG_DATABASE");
    // A database can only be created from a connection to another one, hence this third data
    // source. DropPostgres uses it again.
    PostgresSection(ini, "bench_postgres_maintenance", maintenance, false);
    PostgresSection(ini, DsnName("postgres", "default"), source.database, false);
    PostgresSection(ini, DsnName("postgres", "streaming"), source.database, true);
    ini.flush();
    {
        // CREATE DATABASE cannot run inside a transaction block, so it is sent as a statement of
        // its own.
        ado::Connection connection;
        connection.Open(AdoString("bench_postgres_maintenance", source));
        connection.Execute("CREATE DATABASE " + source.database + " ENCODING 'UTF8'");
    }
    ado::Connection connection;
    connection.Open(AdoString(DsnName("postgres", "default"), source));
    connection.Execute(kCreate);
    // Must yield the same rows as the SQLite INSERT, or the two drivers' figures would not
    // compare. Adding an integer to a DATE adds days.
    connection.Execute(
        "INSERT INTO ATTENDANCE_BENCH SELECT I % 8000 + 1, DATE '2025-08-25' + (I % 180), I % 8, "
        "substr('PATE', I % 4 + 1, 1), '042', CASE WHEN I % 3 = 0 THEN NULL ELSE 'reason ' || (I % 50) END, "
        "TIMESTAMP '2025-08-25 08:00:00' + (I % 100000) * INTERVAL '1 minute', I "
        "FROM generate_series(1, " + std::to_string(kRows) + ") AS I");
    return source;
}

// Goes through the maintenance database, since PostgreSQL refuses to drop the one a session is
// connected to. FORCE ends sessions still open on it.
void DropPostgres(const Source& source)
{
    try {
        ado::Connection connection;
        connection.Open(AdoString("bench_postgres_maintenance", source));
        connection.Execute("DROP DATABASE IF EXISTS " + source.database + " WITH (FORCE)");
    } catch (const ado::ComError&) {
        // The throw-away server goes with its folder.
    }
}

struct CaseResult {
    // Set only when the child exited with 0 and all four numbers were read; the figures below
    // count only then.
    bool ok = false;
    long rows = 0;
    double seconds = 0;
    double peakMb = 0;      // VmHWM of the case's process
    double ownPeakMb = 0;   // C++ allocations at their peak (our record set)
    // What the child printed, or a short text when it printed nothing or could not be started.
    std::string error;
};

// Runs one case in a child process (this program with --case) and reads the
// line it prints.
CaseResult RunCase(const std::string& driver, const std::string& settings, const std::string& reader,
                   const Source& source)
{
    // The link gives the running program's full path, whatever the working directory or argv[0].
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The connection string is quoted because its spaces and semicolons would split the command in
    // the shell. Error output joins the same pipe, so a failed case can report it.
    const std::string command = "'" + self + "' --case " + driver + " " + settings + " " + reader + " '" +
                                AdoString(DsnName(driver, settings), source) + "' 2>&1";
    CaseResult result;
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr) {
        result.error = "cannot start the case";
        return result;
    }
    char line[1024];
    std::string output;
    while (std::fgets(line, sizeof line, child) != nullptr) {
        output += line;
    }
    const int status = pclose(child);
    // The output must begin with Child's line; any text before it makes the case count as failed.
    // Both peaks arrive in KB and are turned into MB below, so 204800 becomes 200.
    if (status == 0 && std::sscanf(output.c_str(), "rows=%ld seconds=%lf peak_kb=%lf own_kb=%lf", &result.rows,
                                   &result.seconds, &result.peakMb, &result.ownPeakMb) == 4) {
        result.ok = true;
        result.peakMb /= 1024.0;
        result.ownPeakMb /= 1024.0;
    } else {
        result.error = output.empty() ? "failed" : output;
    }
    return result;
}

int Parent()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("korvadel-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "odbcinst.ini") << "[BenchSQLite3]\nDriver=" << FindDriver("libsqlite3odbc.so")
                                           << "\n\n[BenchPostgreSQL]\nDriver=" << FindDriver("psqlodbcw.so")
                                           << "\n";
    std::ofstream ini(folder / "odbc.ini", std::ios::trunc);
    // Set before the first connection, so that the driver manager finds the driver and data source
    // files in this folder. The child processes inherit both variables.
    setenv("ODBCSYSINI", folder.c_str(), 1);
    setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);

    // The exit code: a failed case, a wrong row count or an exception makes it 1, while the
    // remaining cases still run after the first two.
    int status = 0;
    std::vector<Source> sources;
    // Once true, the last entry of sources is the PostgreSQL one, which the cleanup relies on.
    bool postgresMade = false;
    try {
        auto start = std::chrono::steady_clock::now();
        PrepareSqlite(folder, ini);
        sources.push_back(Source{"sqlite", "", "", ""});
        std::printf("prepared %ld rows in SQLite in %.1f s\n", kRows, Seconds(start));
        if (Env("KORVADEL_PG_PORT").empty()) {
            std::printf("PostgreSQL left out: KORVADEL_PG_PORT is not set (source scripts/lib/postgres.sh and "
                        "run korvadel_pg_start)\n");
        } else {
            start = std::chrono::steady_clock::now();
            sources.push_back(PreparePostgres(ini));
            postgresMade = true;
            std::printf("prepared %ld rows in PostgreSQL in %.1f s\n", kRows, Seconds(start));
        }

        std::printf("\n%-9s %-10s %-8s %9s %9s %12s %12s\n", "driver", "settings", "reader", "rows", "seconds",
                    "peak RSS MB", "our peak MB");
        std::map<std::string, CaseResult> results;
        for (const Source& source : sources) {
            for (const char* settings : kSettings) {
                for (const char* reader : kReaders) {
                    const CaseResult r = RunCase(source.driver, settings, reader, source);
                    // Stored before the check, so a failed case is on record with ok false and the
                    // second table passes over it.
                    results[source.driver + settings + reader] = r;
                    if (!r.ok) {
                        std::printf("%-9s %-10s %-8s failed: %s\n", source.driver.c_str(), settings, reader,
                                    r.error.c_str());
                        status = 1;
                        continue;
                    }
                    if (r.rows != kRows) {
                        std::printf("%-9s %-10s %-8s read %ld rows, not %ld\n", source.driver.c_str(), settings,
                                    reader, r.rows, kRows);
                        status = 1;
                    }
                    std::printf("%-9s %-10s %-8s %9ld %9.2f %12.1f %12.1f\n", source.driver.c_str(), settings,
                                reader, r.rows, r.seconds, r.peakMb, r.ownPeakMb);
                }
            }
        }

        std::printf("\nagainst the bare loop of the same driver and settings (time ratio, peak RSS ratio):\n");
        for (const Source& source : sources) {
            for (const char* settings : kSettings) {
                // This reference stays valid through the lookups below, because a std::map does
                // not move its elements.
                const CaseResult& bare = results[source.driver + settings + "bare"];
                for (const char* reader : {"forward", "whole"}) {
                    const CaseResult& ours = results[source.driver + settings + reader];
                    if (bare.ok && ours.ok) {
                        std::printf("%-9s %-10s %-8s time x%.2f   peak x%.2f (%.0f MB against %.0f MB)\n",
                                    source.driver.c_str(), settings, reader, ours.seconds / bare.seconds,
                                    ours.peakMb / bare.peakMb, ours.peakMb, bare.peakMb);
                    }
                }
            }
        }
    } catch (const ado::ComError& error) {
        std::fprintf(stderr, "bench: %s\n", error.Description().c_str());
        status = 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench: %s\n", error.what());
        status = 1;
    }
    // Stands after the handlers, so the database is dropped when a later step threw as well.
    if (postgresMade) {
        DropPostgres(sources.back());
    }
    std::error_code ignored;
    // With an error code given, a folder that cannot be removed throws nothing and leaves the
    // status as it was.
    std::filesystem::remove_all(folder, ignored);
    return status;
}

// --- A child: one case -----------------------------------------------------

long PeakResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The line looks like "VmHWM:   204800 kB". strtol starts after the six characters of the
        // label, skips the blanks and stops before the unit.
        if (line.compare(0, 6, "VmHWM:") == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

using bench::Check;

// Bound column arrays, 1024 rows a fetch: the fastest plain ODBC read.
long BareLoop(const std::string& dsn, const std::string& user, const std::string& password)
{
    const bench::BareConnection connection(dsn, user, password);
    const SQLHDBC dbc = connection.Handle();
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");

    constexpr SQLULEN kArray = 1024;
    // Bytes per text cell, terminator included. The widest column, REASON, has 40 characters; at
    // up to four bytes each that takes 40 * 4 + 1 = 161.
    constexpr SQLLEN kText = 161;
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kArray), 0);
    // The driver writes the row count of each fetch here, so the variable must outlive the fetch
    // loop.
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    Check(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kQuery)), SQL_NTS), SQL_HANDLE_STMT,
          stmt, "execute");

    std::vector<SQLINTEGER> ints[2];
    std::vector<SQLBIGINT> bigs(kArray);
    std::vector<SQLCHAR> texts[3];
    std::vector<SQL_DATE_STRUCT> dates(kArray);
    std::vector<SQL_TIMESTAMP_STRUCT> stamps(kArray);
    // One length or NULL mark per cell. REASON is NULL in every third row, and fetching a NULL
    // without an indicator is an error in ODBC.
    std::vector<SQLLEN> indicators[8];
    // All arrays get their full size before binding, since the driver keeps the raw pointers; a
    // later resize could leave it writing to freed memory.
    for (auto& column : indicators) {
        column.resize(kArray);
    }
    for (auto& column : ints) {
        column.resize(kArray);
    }
    for (auto& column : texts) {
        column.resize(kArray * kText);
    }
    Check(SQLBindCol(stmt, 1, SQL_C_SLONG, ints[0].data(), 0, indicators[0].data()), SQL_HANDLE_STMT, stmt, "bind");
    Check(SQLBindCol(stmt, 2, SQL_C_TYPE_DATE, dates.data(), sizeof(SQL_DATE_STRUCT), indicators[1].data()),
          SQL_HANDLE_STMT, stmt, "bind");
    Check(SQLBindCol(stmt, 3, SQL_C_SLONG, ints[1].data(), 0, indicators[2].data()), SQL_HANDLE_STMT, stmt, "bind");
    // Columns 4 to 6 are CODE, SCHOOL and REASON. Their indicators sit at the column number less
    // one, so i = 2 binds column 6 with indicators[5].
    for (int i = 0; i < 3; ++i) {
        Check(SQLBindCol(stmt, static_cast<SQLUSMALLINT>(i + 4), SQL_C_CHAR, texts[i].data(), kText,
                         indicators[i + 3].data()),
              SQL_HANDLE_STMT, stmt, "bind");
    }
    Check(SQLBindCol(stmt, 7, SQL_C_TYPE_TIMESTAMP, stamps.data(), sizeof(SQL_TIMESTAMP_STRUCT),
                     indicators[6].data()),
          SQL_HANDLE_STMT, stmt, "bind");
    Check(SQLBindCol(stmt, 8, SQL_C_SBIGINT, bigs.data(), 0, indicators[7].data()), SQL_HANDLE_STMT, stmt, "bind");

    long rows = 0;
    SQLRETURN rc;
    // The last block may be partly filled, so the driver's count is added, not kArray: 900,000
    // rows come as 878 full blocks and one of 928.
    while (SQL_SUCCEEDED(rc = SQLFetchScroll(stmt, SQL_FETCH_NEXT, 0))) {
        rows += static_cast<long>(fetched);
    }
    // The loop ends on any failure code as well as at the end of the rows; only SQL_NO_DATA means
    // that all were read.
    if (rc != SQL_NO_DATA) {
        Check(rc, SQL_HANDLE_STMT, stmt, "fetch");
    }
    // Freed before the connection's destructor disconnects. If a check throws earlier,
    // SQLDisconnect frees the statement.
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rows;
}

// Our record set, every value of every row read.
long Ours(const std::string& connectionString, bool forward)
{
    ado::Connection connection;
    connection.Open(connectionString);
    ado::Recordset records;
    records.SetCursorLocation(forward ? ado::adUseServer : ado::adUseClient);
    records.Open(kQuery, connection, forward ? ado::adOpenForwardOnly : ado::adOpenStatic);
    // The fields are looked up once and read again after each MoveNext, which keeps the lookup by
    // index out of the timed loop's inner part.
    const ado::Fields fields = records.Fields();
    std::vector<ado::Field> columns;
    for (std::int16_t i = 0; i < fields.Count(); ++i) {
        columns.push_back(fields.Item(i));
    }
    long rows = 0;
    // Sums the type codes so that the values read are put to use. A total of zero over one or more
    // rows means no read gave a typed value, and the case then fails.
    std::size_t checksum = 0;
    for (; !records.IsEOF(); records.MoveNext()) {
        for (const ado::Field& field : columns) {
            checksum += static_cast<std::size_t>(field.GetValue().VarType());
        }
        ++rows;
    }
    if (checksum == 0 && rows > 0) {
        throw std::runtime_error("no values read");
    }
    return rows;
}

// The DSN, user and password of an ADO string this program wrote.
std::string Part(const std::string& text, const std::string& key)
{
    // In "Data Source=bench_sqlite_default;" the value begins at 12 and the semicolon is at 32, so
    // 20 characters are returned. A key that is absent, such as User ID for SQLite, gives an empty
    // string.
    const std::size_t at = text.find(key + "=");
    if (at == std::string::npos) {
        return "";
    }
    const std::size_t begin = at + key.size() + 1;
    return text.substr(begin, text.find(';', begin) - begin);
}

int Child(const std::string& reader, const std::string& connectionString)
{
    try {
        // Start-up allocations are left out: the peak restarts from what is live now, and that
        // amount is subtracted at the end. With 70,000 bytes live before and a peak of 1,118,576,
        // the case reports 1024 KB.
        peakBytes = liveBytes.load();
        const std::size_t before = liveBytes.load();
        // The time covers connecting, running the query, reading and releasing everything, for
        // each reader alike.
        const auto start = std::chrono::steady_clock::now();
        const long rows = reader == "bare" ? BareLoop(Part(connectionString, "Data Source"),
                                                      Part(connectionString, "User ID"),
                                                      Part(connectionString, "Password"))
                                           : Ours(connectionString, reader == "forward");
        const double seconds = Seconds(start);
        // RunCase parses this line, so its labels and order must match the sscanf there. VmHWM is
        // a high-water mark, so reading it after the work still gives the peak.
        std::printf("rows=%ld seconds=%.3f peak_kb=%ld own_kb=%.0f\n", rows, seconds, PeakResidentKb(),
                    (peakBytes.load() - before) / 1024.0);
        return 0;
    } catch (const ado::ComError& error) {
        // Goes to standard output, which RunCase reads; the exit code of 1 makes it take the text
        // as the error.
        std::printf("%s\n", error.Description().c_str());
    } catch (const std::exception& error) {
        std::printf("%s\n", error.what());
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // --case <driver> <settings> <reader> <ADO connection string>
    if (argc == 6 && std::strcmp(argv[1], "--case") == 0) {
        // The driver and settings in argv[2] and argv[3] are not needed here, since the connection
        // string already names their data source.
        return Child(argv[4], argv[5]);
    }
    return Parent();
}
