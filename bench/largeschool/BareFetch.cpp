// The least any program pays to read a run's queries: executes each SELECT
// of a file (one statement a line, as the run logged them), in order, on one
// connection, and fetches every row through bound column arrays of text,
// 1024 rows a fetch. Prints the statements, rows and seconds, and, with
// --each, one line per statement; with --part TEXT, a second line
// "part statements N rows R seconds S" for the statements holding TEXT
// alone, timed where they run among the others.
//   bare_fetch --dsn NAME [--user U] [--password P] --sql FILE [--each] [--part TEXT]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BareOdbc.h"

namespace {

constexpr SQLULEN kRowsPerFetch = 1024;
// Wider values are cut: the driver still reads them, which is what counts.
constexpr SQLULEN kMaxText = 256;

using bench::BareConnection;
using bench::Check;

SQLCHAR* Text(const std::string& text) { return BareConnection::Text(text); }

struct Column {
    std::vector<SQLCHAR> values;
    std::vector<SQLLEN> indicators;
    SQLLEN width = 0;
};

long FetchAll(SQLHDBC dbc, const std::string& sql)
{
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRowsPerFetch), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    Check(SQLExecDirect(stmt, Text(sql), SQL_NTS), SQL_HANDLE_STMT, stmt, "execute " + sql);

    SQLSMALLINT count = 0;
    Check(SQLNumResultCols(stmt, &count), SQL_HANDLE_STMT, stmt, "SQLNumResultCols");
    std::vector<Column> columns(static_cast<std::size_t>(count));
    for (SQLUSMALLINT i = 1; i <= count; ++i) {
        SQLCHAR name[128];
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        Check(SQLDescribeCol(stmt, i, name, sizeof name, &nameLength, &type, &size, &digits, &nullable),
              SQL_HANDLE_STMT, stmt, "SQLDescribeCol");
        Column& column = columns[i - 1];
        // Numbers and dates as text need more room than their column size.
        column.width = static_cast<SQLLEN>(std::min<SQLULEN>(std::max<SQLULEN>(size, 40), kMaxText) + 1);
        column.values.resize(kRowsPerFetch * static_cast<SQLULEN>(column.width));
        column.indicators.resize(kRowsPerFetch);
        Check(SQLBindCol(stmt, i, SQL_C_CHAR, column.values.data(), column.width, column.indicators.data()),
              SQL_HANDLE_STMT, stmt, "SQLBindCol");
    }
    long rows = 0;
    SQLRETURN rc;
    while (SQL_SUCCEEDED(rc = SQLFetchScroll(stmt, SQL_FETCH_NEXT, 0))) {
        rows += static_cast<long>(fetched);
    }
    if (rc != SQL_NO_DATA) {
        Check(rc, SQL_HANDLE_STMT, stmt, "fetch " + sql);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rows;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dsn, user, password, file, part;
    bool each = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                throw std::runtime_error(arg + " needs a value");
            }
            return argv[++i];
        };
        try {
            if (arg == "--dsn") {
                dsn = value();
            } else if (arg == "--user") {
                user = value();
            } else if (arg == "--password") {
                password = value();
            } else if (arg == "--sql") {
                file = value();
            } else if (arg == "--each") {
                each = true;
            } else if (arg == "--part") {
                part = value();
            } else {
                throw std::runtime_error("unknown option " + arg);
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bare_fetch: %s\n", e.what());
            return 2;
        }
    }
    if (dsn.empty() || file.empty()) {
        std::fprintf(stderr,
                     "usage: bare_fetch --dsn NAME [--user U] [--password P] --sql FILE [--each] [--part TEXT]\n");
        return 2;
    }
    std::ifstream input(file);
    if (!input) {
        std::fprintf(stderr, "bare_fetch: cannot read %s\n", file.c_str());
        return 2;
    }
    std::vector<std::string> statements;
    for (std::string line; std::getline(input, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            statements.push_back(line);
        }
    }

    try {
        const auto start = std::chrono::steady_clock::now();
        const BareConnection connection(dsn, user, password);
        long total = 0;
        std::size_t partStatements = 0;
        long partRows = 0;
        double partSeconds = 0;
        for (const std::string& sql : statements) {
            const auto begin = std::chrono::steady_clock::now();
            const long rows = FetchAll(connection.Handle(), sql);
            const double seconds = Seconds(begin);
            total += rows;
            if (each) {
                std::printf("%10ld rows %9.3f s  %.100s\n", rows, seconds, sql.c_str());
            }
            if (!part.empty() && sql.find(part) != std::string::npos) {
                ++partStatements;
                partRows += rows;
                partSeconds += seconds;
            }
        }
        std::printf("statements %zu rows %ld seconds %.3f\n", statements.size(), total, Seconds(start));
        if (!part.empty()) {
            std::printf("part statements %zu rows %ld seconds %.3f\n", partStatements, partRows, partSeconds);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bare_fetch: %s\n", e.what());
        return 1;
    }
    return 0;
}
