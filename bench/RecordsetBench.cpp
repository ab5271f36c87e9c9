// Reads one 1,000,000-row, 10-column result through the SQLite ODBC driver
// through ado::Recordset (every row into memory, then every value read) and
// through a bare ODBC loop with bound column arrays, the fastest way to pull
// the rows, three rounds each in one run. Prints rows per second of each, their ratio,
// and the peak memory our record set took against the raw size of the data.
// The bare loop calls ODBC itself, so this file includes the ODBC headers.
#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

// C++ allocations of this process, counted to find the record set's peak.
// The driver allocates with malloc and is not counted.
namespace {
std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};
}  // namespace

void* operator new(std::size_t size)
{
    void* block = std::malloc(size + sizeof(std::max_align_t));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<std::size_t*>(block) = size;
    const std::size_t live = liveBytes += size;
    std::size_t peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return static_cast<char*>(block) + sizeof(std::max_align_t);
}

void operator delete(void* pointer) noexcept
{
    if (pointer != nullptr) {
        void* block = static_cast<char*>(pointer) - sizeof(std::max_align_t);
        liveBytes -= *static_cast<std::size_t*>(block);
        std::free(block);
    }
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* pointer) noexcept { operator delete(pointer); }
void operator delete(void* pointer, std::size_t) noexcept { operator delete(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { operator delete(pointer); }

namespace {

constexpr long kRows = 1000000;
constexpr const char* kQuery = "SELECT ID, A, B, C, X, Y, S1, S2, S3, D FROM BENCH";

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string FindSqliteDriver()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib", error)) {
        const auto candidate = entry.path() / "odbc" / "libsqlite3odbc.so";
        if (std::filesystem::exists(candidate, error)) {
            return candidate.string();
        }
    }
    throw std::runtime_error("the SQLite ODBC driver (libsqliteodbc) is not installed");
}

// ODBC ini files and the database in a folder of their own.
std::string Prepare(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    const std::string database = (folder / "bench.db").string();
    std::ofstream(folder / "odbcinst.ini") << "[BenchSQLite3]\nDriver=" << FindSqliteDriver() << "\n";
    std::ofstream(folder / "odbc.ini") << "[korvadel_bench]\nDriver=BenchSQLite3\nDatabase=" << database
                                       << "\nNoCreat=1\n";
    std::ofstream(database, std::ios::trunc);
    setenv("ODBCSYSINI", folder.c_str(), 1);
    setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);

    ado::Connection connection;
    connection.Open("Data Source=korvadel_bench;");
    connection.Execute(
        "CREATE TABLE BENCH (ID INTEGER, A INTEGER, B INTEGER, C BIGINT, X DOUBLE PRECISION, "
        "Y DOUBLE PRECISION, S1 VARCHAR(40), S2 VARCHAR(40), S3 VARCHAR(40), D DATE)");
    connection.Execute(
        "INSERT INTO BENCH WITH RECURSIVE SEQ(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM SEQ "
        "WHERE N < " + std::to_string(kRows) + ") "
        "SELECT N, N % 1000, N * 7, N * 100000, N / 3.0, N * 0.25, 'name ' || N, "
        "'street ' || (N % 5000) || ' road', 'x' || hex(N), date('2000-01-01', '+' || (N % 9000) || ' days') "
        "FROM SEQ");
    return "Data Source=korvadel_bench;";
}

struct BareResult {
    long rows = 0;
    std::size_t rawBytes = 0;  // fixed sizes plus text lengths
    double seconds = 0;
};

void Check(SQLRETURN rc, const char* what)
{
    if (!SQL_SUCCEEDED(rc)) {
        throw std::runtime_error(std::string("bare loop: ") + what + " failed");
    }
}

// Bound column arrays, 1024 rows a fetch: the fastest plain ODBC read.
BareResult BareLoop()
{
    const auto start = std::chrono::steady_clock::now();
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    Check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), "SQLAllocHandle");
    Check(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0), "version");
    Check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), "SQLAllocHandle");
    SQLCHAR dsn[] = "DSN=korvadel_bench;";
    Check(SQLDriverConnect(dbc, nullptr, dsn, SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT), "connect");
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), "SQLAllocHandle");

    constexpr SQLULEN kArray = 1024;
    constexpr SQLLEN kText = 161;
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kArray), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    SQLCHAR query[] = "SELECT ID, A, B, C, X, Y, S1, S2, S3, D FROM BENCH";
    Check(SQLExecDirect(stmt, query, SQL_NTS), "execute");

    std::vector<SQLINTEGER> ints[3];
    std::vector<SQLBIGINT> bigs(kArray);
    std::vector<SQLDOUBLE> doubles[2];
    std::vector<SQLCHAR> texts[3];
    std::vector<SQL_DATE_STRUCT> dates(kArray);
    std::vector<SQLLEN> indicators[10];
    for (auto& column : indicators) {
        column.resize(kArray);
    }
    for (int i = 0; i < 3; ++i) {
        ints[i].resize(kArray);
        Check(SQLBindCol(stmt, i + 1, SQL_C_SLONG, ints[i].data(), 0, indicators[i].data()), "bind");
    }
    Check(SQLBindCol(stmt, 4, SQL_C_SBIGINT, bigs.data(), 0, indicators[3].data()), "bind");
    for (int i = 0; i < 2; ++i) {
        doubles[i].resize(kArray);
        Check(SQLBindCol(stmt, i + 5, SQL_C_DOUBLE, doubles[i].data(), 0, indicators[i + 4].data()), "bind");
    }
    for (int i = 0; i < 3; ++i) {
        texts[i].resize(kArray * kText);
        Check(SQLBindCol(stmt, i + 7, SQL_C_CHAR, texts[i].data(), kText, indicators[i + 6].data()), "bind");
    }
    Check(SQLBindCol(stmt, 10, SQL_C_TYPE_DATE, dates.data(), sizeof(SQL_DATE_STRUCT), indicators[9].data()),
          "bind");

    BareResult result;
    SQLRETURN rc;
    while (SQL_SUCCEEDED(rc = SQLFetchScroll(stmt, SQL_FETCH_NEXT, 0))) {
        for (SQLULEN row = 0; row < fetched; ++row) {
            result.rawBytes += 3 * sizeof(SQLINTEGER) + sizeof(SQLBIGINT) + 2 * sizeof(SQLDOUBLE) +
                               sizeof(double);  // a date is held as a double
            for (int i = 6; i < 9; ++i) {
                result.rawBytes += indicators[i][row] > 0 ? static_cast<std::size_t>(indicators[i][row]) : 0;
            }
        }
        result.rows += static_cast<long>(fetched);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    result.seconds = Seconds(start);
    return result;
}

struct OursResult {
    long rows = 0;
    double openSeconds = 0;
    double readSeconds = 0;
    std::size_t peakBytes = 0;
    std::size_t heldBytes = 0;
};

OursResult Ours(const std::string& connectionString)
{
    OursResult result;
    ado::Connection connection;
    connection.Open(connectionString);
    const std::size_t before = liveBytes.load();
    peakBytes = before;
    const auto start = std::chrono::steady_clock::now();
    ado::Recordset records;
    records.Open(kQuery, connection);
    result.openSeconds = Seconds(start);
    result.heldBytes = liveBytes.load() - before;
    result.peakBytes = peakBytes.load() - before;
    result.rows = records.RecordCount();

    const auto readStart = std::chrono::steady_clock::now();
    const ado::Fields fields = records.Fields();
    std::vector<ado::Field> columns;
    for (std::int16_t i = 0; i < fields.Count(); ++i) {
        columns.push_back(fields.Item(i));
    }
    std::size_t checksum = 0;
    for (; !records.IsEOF(); records.MoveNext()) {
        for (const ado::Field& field : columns) {
            checksum += static_cast<std::size_t>(field.GetValue().VarType());
        }
    }
    result.readSeconds = Seconds(readStart);
    if (checksum == 0) {
        std::printf("no values read\n");
    }
    return result;
}

}  // namespace

int main()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("korvadel-bench-" + std::to_string(std::random_device{}()));
    int status = 0;
    try {
        const auto prepareStart = std::chrono::steady_clock::now();
        const std::string connectionString = Prepare(folder);
        std::printf("prepared %ld rows in %.2f s\n", kRows, Seconds(prepareStart));

        // Three rounds, alternating, best time of each: the machine may be busy.
        BareResult bare;
        OursResult ours;
        for (int round = 0; round < 3; ++round) {
            const BareResult b = BareLoop();
            const OursResult o = Ours(connectionString);
            if (b.rows != kRows || o.rows != kRows) {
                throw std::runtime_error("row counts differ: bare " + std::to_string(b.rows) + ", ours " +
                                         std::to_string(o.rows));
            }
            if (round == 0 || b.seconds < bare.seconds) {
                bare = b;
            }
            if (round == 0 || o.openSeconds < ours.openSeconds) {
                ours = o;
            }
            std::printf("round %d: bare %.2f s, ours %.2f s\n", round + 1, b.seconds, o.openSeconds);
        }
        const double bareRate = bare.rows / bare.seconds;
        const double oursRate = ours.rows / ours.openSeconds;
        std::printf("bare ODBC loop (bound arrays):   %10.0f rows/s  (%.2f s)\n", bareRate, bare.seconds);
        std::printf("ado::Recordset::Open (fetch all): %10.0f rows/s  (%.2f s)\n", oursRate, ours.openSeconds);
        std::printf("ratio ours/bare:                  %10.2f\n", oursRate / bareRate);
        std::printf("then reading every value:         %10.0f rows/s  (%.2f s)\n", ours.rows / ours.readSeconds,
                    ours.readSeconds);
        std::printf("raw data:                         %10.1f MB\n", bare.rawBytes / 1e6);
        std::printf("record set held after Open:       %10.1f MB  (%.2f x raw)\n", ours.heldBytes / 1e6,
                    static_cast<double>(ours.heldBytes) / bare.rawBytes);
        std::printf("record set peak during Open:      %10.1f MB  (%.2f x raw)\n", ours.peakBytes / 1e6,
                    static_cast<double>(ours.peakBytes) / bare.rawBytes);
    } catch (const ado::ComError& error) {
        std::fprintf(stderr, "bench: %s\n", error.Description().c_str());
        status = 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench: %s\n", error.what());
        status = 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
