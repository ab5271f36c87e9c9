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
// names are part of their text. %s is the key column, twice in the store.
const char* const kStatementFormats[] = {
    "INSERT INTO %s (stdkey, attdate, reason, excused, absent, tardy, truant, discipline, %s, header, newcode, "
    "oldcode, srckey, changed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)",
    // The insert and, for a row the cache holds, the update, as one
    // statement keyed by the primary key. ?12 is an old code given (else
    // NULL). A row read without a code keeps the code last sent (its
    // removal is then sent) or, never sent, takes the empty one, which
    // sends nothing. The update waits for a row of this run read from a
    // record changed later: "changed" is NULL until this run reads the row.
    "INSERT INTO %s (stdkey, attdate, reason, excused, absent, tardy, truant, discipline, %s, header, newcode, "
    "oldcode, srckey, changed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
    "COALESCE(?12, CASE WHEN ?11 = '' THEN '' END), ?13, ?14) "
    "ON CONFLICT (stdkey, attdate, %s, header) DO UPDATE SET newcode=excluded.newcode, reason=excluded.reason, "
    "excused=excluded.excused, absent=excluded.absent, tardy=excluded.tardy, truant=excluded.truant, "
    "discipline=excluded.discipline, srckey=excluded.srckey, changed=excluded.changed, "
    "oldcode=COALESCE(?12, CASE WHEN excluded.newcode = '' THEN COALESCE(oldcode, '') ELSE oldcode END) "
    "WHERE changed IS NULL OR excluded.srckey = srckey OR excluded.changed > changed OR "
    "(excluded.changed = changed AND (length(excluded.srckey) > length(srckey) OR "
    "(length(excluded.srckey) = length(srckey) AND excluded.srckey > srckey)))",
};

// The columns an earlier build's cache lacks, added by UpgradeTable.
const char* const kAddedColumns[] = {"srckey", "changed", "oldreason"};

// The cache's columns besides the key column, which depends on the table.
const char* const kColumns[] = {"stdkey", "attdate", "reason",  "excused", "absent", "tardy",
                                "truant", "discipline", "header", "oldcode", "newcode"};

// The names of the table's columns in lower case; none for a missing
// table. Reads only the schema, which SQLite refuses to load from a file
// that is not a database or is shorter than its header says; SqlError then.
std::vector<std::string> ColumnNames(sqlite::Database& database, const char* table)
{
    sqlite::Query query(database);
    query.Prepare("SELECT name FROM pragma_table_info(?1)");
    query.BindText(1, table);
    std::vector<std::string> names;
    while (query.Step()) {
        std::string name(query.StringColumn(0) != nullptr ? query.StringColumn(0) : "");
        std::transform(name.begin(), name.end(), name.begin(), AsciiToLower);
        names.push_back(name);
    }
    return names;
}

bool Holds(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// What is wrong with the table, or "" when it is missing or has the cache's
// columns. A whole-file check would cost a read of every page on every run.
XString TableFault(sqlite::Database& database, const char* table, const char* keyColumn)
{
    const std::vector<std::string> present = ColumnNames(database, table);
    if (present.empty()) {
        return "";
    }
    std::vector<const char*> wanted(std::begin(kColumns), std::end(kColumns));
    wanted.push_back(keyColumn);
    for (const char* column : wanted) {
        if (!Holds(present, column)) {
            return XString("the table ") + table + " has no column " + column;
        }
    }
    return "";
}

// The unread rows dated on or after date: those the blank step emptied and
// no read of this run brought back. The index of the unread rows serves
// them: it holds only those, so the fill's inserts of rows read, which carry
// their change, cost it nothing.
XString UnreadRowsCondition(const XDate& date)
{
    return XString("changed IS NULL AND attdate >= ") + date.ToISO().SingleQuoted();
}

// The source records of the rows that meet condition, each once.
std::vector<XString> RecordsOfRows(Attendance::Cache& cache, const XString& table, const XString& condition)
{
    sqlite::Query query(cache.Database());
    query.Prepare("SELECT DISTINCT srckey FROM %s WHERE %s AND srckey <> ''", table.CStr(), condition.CStr());
    std::vector<XString> records;
    while (query.Step()) {
        records.emplace_back(query.StringColumn(0));
    }
    return records;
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
        // Sets the size of a new file only.
        cache.Database().Execute("PRAGMA page_size = %d", kCachePageSize);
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

void UpgradeTable(Cache& cache, const XString& table)
{
    sqlite::Database& database = cache.Database();
    const std::vector<std::string> present = ColumnNames(database, table.CStr());
    database.Execute("begin transaction");
    try {
        for (const char* column : kAddedColumns) {
            if (!Holds(present, column)) {
                database.Execute("ALTER TABLE %s ADD COLUMN %s VARCHAR(100)", table.CStr(), column);
            }
        }
        // A row of an earlier build was sent with the reason it holds: that
        // reason was stored once, when the row was first read.
        if (!Holds(present, "oldreason")) {
            database.Execute("UPDATE %s SET oldreason = reason WHERE oldcode IS NOT NULL", table.CStr());
        }
        database.Execute("CREATE INDEX IF NOT EXISTS %s_UNREAD ON %s (attdate) WHERE changed IS NULL", table.CStr(),
                         table.CStr());
        database.Execute("commit transaction");
    } catch (const XException&) {
        if (database.InTransaction()) {
            try {
                database.Execute("rollback transaction");
            } catch (const XException&) {
                // Closing the database rolls it back as well.
            }
        }
        throw;
    }
}

void BlankNewCodeInSQLiteDB(Cache& cache, const XString& table, XDate date)
{
    const XString dateText = date.ToISO();
    try {
        cache.Database().Execute("UPDATE %s SET %s='', changed=NULL WHERE %s >= '%s'", table.CStr(), "newcode",
                                 "attdate", dateText.CStr());
    } catch (const sqlite::SqlError& e) {
        // A full or failing disk fails the run rather than the rows' removals.
        if (e.IsStorageFault()) {
            throw;
        }
        cache.Log().Log(8, XString("Attendance::BlankNewCodeInSQLiteDB: ") + DetailOf(e), "");
    }
}

std::vector<XString> UnreadRecords(Cache& cache, const XString& table, XDate date)
{
    return RecordsOfRows(cache, table, UnreadRowsCondition(date));
}

std::vector<XString> RecordsWithANewReason(Cache& cache, const XString& table)
{
    return RecordsOfRows(cache, table,
                         "changed IS NOT NULL AND oldcode <> '' AND newcode <> '' AND reason IS NOT oldreason");
}

std::vector<XDate> UnreadRemovalDays(Cache& cache, const XString& table, XDate date)
{
    sqlite::Query query(cache.Database());
    query.Prepare("SELECT DISTINCT attdate FROM %s WHERE %s AND attdate <> '' AND newcode = '' "
                  "AND (oldcode IS NULL OR oldcode <> '') ORDER BY attdate",
                  table.CStr(), UnreadRowsCondition(date).CStr());
    std::vector<XDate> days;
    while (query.Step()) {
        XDate day;
        const char* text = query.StringColumn(0);
        if (text != nullptr && XDate::Parse(XDateFormat("yyyy-mm-dd"), text, day)) {
            days.push_back(day);
        }
    }
    return days;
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
