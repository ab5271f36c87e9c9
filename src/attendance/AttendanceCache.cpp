// The cache's tables: creation, the blank step, the existence test, the
// statement store and the log-copy helpers.
#include "attendance/AttendanceCache.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char kDaily[] = "DAILY_ATT";
const char kPeriod[] = "PERIOD_ATT";

// The statements bind every value; only the system's own table and column
// names are part of their text.
const char* const kStatementFormats[] = {
    "INSERT INTO %s (stdkey, attdate, reason, excused, absent, tardy, truant, discipline, %s, header, newcode, "
    "oldcode) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
    "UPDATE %s SET newcode=?1, excused=?2, absent=?3, tardy=?4, truant=?5, discipline=?6 "
    "WHERE stdkey=?7 AND attdate=?8 AND %s=?9 AND header=?10",
    "UPDATE %s SET oldcode=?1, excused=?2, absent=?3, tardy=?4, truant=?5, discipline=?6 "
    "WHERE stdkey=?7 AND attdate=?8 AND %s=?9 AND header=?10",
    // The update of the new code and, when it changes no row, the insert,
    // as one statement; the key is the primary key. %s is the key column
    // twice.
    "INSERT INTO %s (stdkey, attdate, reason, excused, absent, tardy, truant, discipline, %s, header, newcode) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) ON CONFLICT (stdkey, attdate, %s, header) DO UPDATE SET "
    "newcode=excluded.newcode, excused=excluded.excused, absent=excluded.absent, tardy=excluded.tardy, "
    "truant=excluded.truant, discipline=excluded.discipline",
};

// The cache's columns besides the key column, which depends on the table.
const char* const kColumns[] = {"stdkey", "attdate", "reason",  "excused", "absent", "tardy",
                                "truant", "discipline", "header", "oldcode", "newcode"};

// What is wrong with the table, or "" when it is missing or has the cache's
// columns. Reads only the schema, which SQLite refuses to load from a file
// that is not a database or is shorter than its header says; SqlError then.
// A whole-file check would cost a read of every page on every run.
XString TableFault(sqlite::Database& database, const char* table, const char* keyColumn)
{
    sqlite::Query query(database);
    query.Prepare("SELECT name FROM pragma_table_info(?1)");
    query.BindText(1, table);
    std::vector<std::string> present;
    while (query.Step()) {
        std::string name(query.StringColumn(0) != nullptr ? query.StringColumn(0) : "");
        std::transform(name.begin(), name.end(), name.begin(), AsciiToLower);
        present.push_back(name);
    }
    if (present.empty()) {
        return "";
    }
    std::vector<const char*> wanted(std::begin(kColumns), std::end(kColumns));
    wanted.push_back(keyColumn);
    for (const char* column : wanted) {
        if (std::find(present.begin(), present.end(), column) == present.end()) {
            return XString("the table ") + table + " has no column " + column;
        }
    }
    return "";
}

void FormatInto(char* buffer, std::size_t size, const char* format, va_list arguments)
{
    // Only %s conversions: the result does not depend on the locale.
    std::vsnprintf(buffer, size, format, arguments);
}

}  // namespace

namespace Attendance {

const char* KeyColumn(const XString& table)
{
    if (table == kDaily) {
        return "timeframe";
    }
    if (table == kPeriod) {
        return "perkey";
    }
    return nullptr;
}

XString DetailOf(const XException& error)
{
    return XString(error.Detail());
}

Cache::Cache(sqlite::Database& database, LogSink& log) : database_(database), log_(log) {}

Cache::~Cache() = default;

sqlite::Query& Cache::Prepared(Statement statement, const XString& table)
{
    const char* keyColumn = KeyColumn(table);
    if (keyColumn == nullptr) {
        ThrowError(0, "Attendance: Unknown table: %s", table.CStr());
    }
    const int index = static_cast<int>(statement);
    std::unique_ptr<sqlite::Query>& slot = queries_[table == kDaily ? 0 : 1][index];
    if (!slot) {
        auto query = std::make_unique<sqlite::Query>(database_);
        query->Prepare(kStatementFormats[index], table.CStr(), keyColumn, keyColumn);
        slot = std::move(query);
    }
    // The last use may have ended in a failed step.
    Rewind(*slot);
    return *slot;
}

void Rewind(sqlite::Query& query)
{
    try {
        query.Reset();
    } catch (const sqlite::SqlError&) {
        // The step's own failure, repeated; the statement is rewound anyway.
    }
}

bool CreateTable(Cache& cache, const XString& table, XString* failure)
{
    const char* keyColumn = KeyColumn(table);
    if (keyColumn == nullptr) {
        return true;
    }
    try {
        cache.Database().Execute(
            "CREATE TABLE %s (%s VARCHAR(100), %s DATETIME, %s VARCHAR(100), %s VARCHAR(100), %s VARCHAR(100), "
            "%s VARCHAR(100), %s VARCHAR(100), %s VARCHAR(100), %s VARCHAR(100), %s VARCHAR(10), %s VARCHAR(100), "
            "%s VARCHAR(100), PRIMARY KEY (%s, %s, %s, %s))",
            table.CStr(), "stdkey", "attdate", keyColumn, "reason", "excused", "absent", "tardy", "truant",
            "discipline", "header", "oldcode", "newcode", "stdkey", "attdate", keyColumn, "header");
    } catch (const XException& e) {
        cache.Log().Log(8, XString("Attendance: Create Table Failed: ") + table + ": " + DetailOf(e), "");
        if (failure != nullptr) {
            *failure = DetailOf(e);
        }
        return false;
    }
    return true;
}

void RequireSoundTable(Cache& cache, const XString& table)
{
    const char* keyColumn = KeyColumn(table);
    if (keyColumn == nullptr) {
        return;
    }
    XString fault;
    try {
        fault = TableFault(cache.Database(), table.CStr(), keyColumn);
    } catch (const XException& e) {
        fault = e.Detail() != nullptr ? XString(e.Detail()) : XString(e.what());
    }
    if (fault.Length() > 0) {
        ThrowError(0,
                   "The attendance cache %s cannot be used: %s. Move the file away or delete it, and the next "
                   "run starts the cache afresh.",
                   cache.Database().Path(), fault.CStr());
    }
}

void BlankNewCodeInSQLiteDB(Cache& cache, const XString& table, XDate date)
{
    const XString dateText = date.Format("yyyy-mm-dd");
    try {
        cache.Database().Execute("UPDATE %s SET %s='' WHERE %s >= '%s'", table.CStr(), "newcode", "attdate",
                                 dateText.CStr());
    } catch (const sqlite::SqlError& e) {
        // A full or failing disk fails the run rather than the rows' removals.
        if (e.IsStorageFault()) {
            throw;
        }
        cache.Log().Log(8, XString("Attendance::BlankNewCodeInSQLiteDB: ") + DetailOf(e), "");
    }
}

bool EmptiedDays(Cache& cache, const XString& table, XDate date, XDate& firstDay, XDate& lastDay)
{
    const char* const kDayFormat = "yyyy-mm-dd";
    sqlite::Query query(cache.Database());
    query.Prepare("SELECT MIN(attdate), MAX(attdate) FROM %s WHERE newcode = '' AND (oldcode IS NULL OR oldcode <> '') "
                  "AND attdate <> '' AND attdate >= '%s'",
                  table.CStr(), date.Format(kDayFormat).CStr());
    if (!query.Step()) {
        return false;
    }
    const char* first = query.StringColumn(0);
    const char* last = query.StringColumn(1);
    return first != nullptr && last != nullptr && XDate::Parse(XDateFormat(kDayFormat), first, firstDay) &&
           XDate::Parse(XDateFormat(kDayFormat), last, lastDay);
}

}  // namespace Attendance

bool SQLiteTableExists(Attendance::LogSink& log, sqlite::Database& database, const XString& table)
{
    try {
        sqlite::Query query(database);
        query.Prepare("SELECT * FROM sqlite_master WHERE type='table' AND name=%s", table.SingleQuoted().CStr());
        const bool found = query.Step();
        query.Finalize();
        return found;
    } catch (const XException& e) {
        log.Log(8, XString("SQLite: Create Table Failed: ") + table + ": " + Attendance::DetailOf(e), "");
        return false;
    }
}

void FormatIntoBuffer4096(char* buffer, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatInto(buffer, 4096, format, arguments);
    va_end(arguments);
}

void FormatIntoBuffer2048(char* buffer, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    FormatInto(buffer, 2048, format, arguments);
    va_end(arguments);
}
