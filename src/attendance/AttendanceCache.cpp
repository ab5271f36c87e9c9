// The cache's tables: creation, soundness, upgrade, indexes and the existence
// test.
#include "attendance/AttendanceCache.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char kDaily[] = "DAILY_ATT";
const char kPeriod[] = "PERIOD_ATT";

// The columns an earlier build's cache lacks, added by UpgradeTable.
const char* const kAddedColumns[] = {"srckey", "changed", "oldreason"};

// The cache's columns besides the key column, which depends on the table.
const char* const kColumns[] = {"stdkey", "attdate", "reason",  "excused", "absent", "tardy",
                                "truant", "discipline", "header", "oldcode", "newcode"};
// The twin's columns besides the key column.
const char* const kDisplacedColumns[] = {"srckey", "stdkey", "attdate", "header", "newcode", "reason", "excused",
                                         "absent", "tardy",  "truant", "discipline", "changed", "unread"};

// The plan each cached table's last kept fill read with: one row per
// table, the plan's names joined by tabs (no name holds one), and the last
// day the fill read changes through ("YYYY-MM-DD"), which a cache of an
// earlier build lacks.
const char kFillPlans[] = "FILL_PLANS";
const char* const kFillPlanColumns[] = {"cachedtable", "plan"};
const char kReadThroughColumn[] = "readthrough";
const char kPlanSeparator = '\t';

// The bit of PRAGMA user_version that says the table knows every record,
// and the version that says both do: no build wrote a larger one.
int KnownBit(const XString& table)
{
    return table == kDaily ? 1 : 2;
}
constexpr int kEveryRecordKnown = 3;

// The bits of the tables whose rows take their day and reason from the
// table's records.
int FollowersBits(const XString& table)
{
    return table == kDaily ? KnownBit(kPeriod) : 0;
}

int UserVersion(sqlite::Database& database)
{
    sqlite::Query query(database);
    query.Prepare("PRAGMA user_version");
    return query.Step() ? static_cast<int>(query.Int64Column(0)) : 0;
}

std::string Lower(const char* text)
{
    std::string lower(text != nullptr ? text : "");
    std::transform(lower.begin(), lower.end(), lower.begin(), AsciiToLower);
    return lower;
}

// The names of the columns of a table or an index in lower case, in order;
// none for a missing one. Reads only the schema, which SQLite refuses to
// load from a file that is not a database or is shorter than its header
// says; SqlError then.
std::vector<std::string> Names(sqlite::Database& database, const char* pragma, const char* name)
{
    sqlite::Query query(database);
    query.Prepare("SELECT name FROM %s(?1)", pragma);
    query.BindText(1, name);
    std::vector<std::string> names;
    while (query.Step()) {
        names.push_back(Lower(query.StringColumn(0)));
    }
    return names;
}

bool Holds(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// True when a unique index of the whole table covers exactly the columns:
// the store's "ON CONFLICT" and the twin's replacement need it.
bool HasUniqueKey(sqlite::Database& database, const char* table, std::vector<std::string> columns)
{
    std::sort(columns.begin(), columns.end());
    sqlite::Query indexes(database);
    indexes.Prepare("SELECT name FROM pragma_index_list(?1) WHERE \"unique\" AND NOT partial");
    indexes.BindText(1, table);
    while (indexes.Step()) {
        std::vector<std::string> covered = Names(database, "pragma_index_info", indexes.StringColumn(0));
        std::sort(covered.begin(), covered.end());
        if (covered == columns) {
            return true;
        }
    }
    return false;
}

// What is wrong with a table, or "" when it is missing or has its columns
// and its unique key. A whole-file check would cost a read of every page on
// every run.
XString TableFault(sqlite::Database& database, const XString& table, const std::vector<const char*>& columns,
                   const std::vector<std::string>& key)
{
    const std::vector<std::string> present = Names(database, "pragma_table_info", table.CStr());
    if (present.empty()) {
        return "";
    }
    for (const char* column : columns) {
        if (!Holds(present, column)) {
            return XString("the table ") + table + " has no column " + column;
        }
    }
    if (!HasUniqueKey(database, table.CStr(), key)) {
        XString list;
        for (const std::string& column : key) {
            list += (list.Length() > 0 ? ", " : "") + XString(column.c_str());
        }
        return XString("the table ") + table + " has no unique key of " + list;
    }
    return "";
}

// The faults of a cached table and of its twin, the first one found.
XString CacheFault(sqlite::Database& database, const XString& table, const char* keyColumn)
{
    std::vector<const char*> columns(std::begin(kColumns), std::end(kColumns));
    columns.push_back(keyColumn);
    const std::vector<std::string> rowKey = {"stdkey", "attdate", keyColumn, "header"};
    XString fault = TableFault(database, table, columns, rowKey);
    if (fault.Length() > 0) {
        return fault;
    }
    std::vector<const char*> twinColumns(std::begin(kDisplacedColumns), std::end(kDisplacedColumns));
    twinColumns.push_back(keyColumn);
    std::vector<std::string> twinKey = rowKey;
    twinKey.push_back("srckey");
    return TableFault(database, Attendance::DisplacedTable(table), twinColumns, twinKey);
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

XString DisplacedTable(const XString& table)
{
    return table + "_DISPLACED";
}

XString DetailOf(const XException& error)
{
    return XString(error.Detail());
}

Cache::Cache(sqlite::Database& database, LogSink& log) : database_(database), log_(log) {}

Cache::~Cache() = default;

sqlite::Query& Cache::Insert(const XString& table)
{
    const char* keyColumn = KeyColumn(table);
    if (keyColumn == nullptr) {
        ThrowError(0, "Attendance: Unknown table: %s", table.CStr());
    }
    std::unique_ptr<sqlite::Query>& slot = inserts_[table == kDaily ? 0 : 1];
    if (!slot) {
        // The statement binds every value; only the system's own table and
        // column names are part of its text.
        auto query = std::make_unique<sqlite::Query>(database_);
        query->Prepare("INSERT INTO %s (stdkey, attdate, reason, excused, absent, tardy, truant, discipline, %s, "
                       "header, newcode, oldcode, srckey, changed) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                       "?11, ?12, ?13, ?14)",
                       table.CStr(), keyColumn);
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
        // The engine may have ended the run's transaction: nothing may go
        // on as if the table were there.
        const auto* sql = dynamic_cast<const sqlite::SqlError*>(&e);
        if (sql != nullptr && sql->IsStorageFault()) {
            throw;
        }
        return false;
    }
    return true;
}

void RequireSoundCache(Cache& cache)
{
    XString fault;
    try {
        for (const char* table : {kDaily, kPeriod}) {
            fault = CacheFault(cache.Database(), table, KeyColumn(table));
            if (fault.Length() > 0) {
                break;
            }
        }
        if (fault.Length() == 0) {
            fault = TableFault(cache.Database(), kFillPlans,
                               std::vector<const char*>(std::begin(kFillPlanColumns), std::end(kFillPlanColumns)),
                               {kFillPlanColumns[0]});
        }
        if (fault.Length() == 0) {
            fault = TableFault(cache.Database(), kMovedDailyRecords, {"key"}, {"key"});
        }
    } catch (const sqlite::SqlError& e) {
        // A read the disk refused says nothing of the file: it stays.
        if (e.IsStorageFault()) {
            ThrowError(e.Code(), "The attendance cache %s could not be read: %s.", cache.Database().Path(),
                       e.EngineMessage());
        }
        fault = e.Detail() != nullptr ? XString(e.Detail()) : XString(e.what());
    }
    if (fault.Length() > 0) {
        ThrowError(0,
                   "The attendance cache %s cannot be used: %s. Move the file away or delete it, and the next "
                   "run starts the cache afresh.",
                   cache.Database().Path(), fault.CStr());
    }
}

bool HoldsCachedTable(sqlite::Database& database, const XString& table)
{
    sqlite::Query query(database);
    // Names of the engine's tables are the same in any letter case.
    query.Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND upper(name) = upper(?1)");
    query.BindText(1, table.CStr());
    return query.Step();
}

void UpgradeTable(Cache& cache, const XString& table)
{
    const char* keyColumn = KeyColumn(table);
    if (keyColumn == nullptr) {
        return;
    }
    sqlite::Database& database = cache.Database();
    const char* name = table.CStr();
    const std::vector<std::string> present = Names(database, "pragma_table_info", name);
    const bool twinPresent = !Names(database, "pragma_table_info", DisplacedTable(table).CStr()).empty();
    sqlite::Savepoint upgrade(database, "attendance_upgrade");
    bool lacking = !twinPresent;
    for (const char* column : kAddedColumns) {
        if (!Holds(present, column)) {
            database.Execute("ALTER TABLE %s ADD COLUMN %s VARCHAR(100)", name, column);
            lacking = true;
        }
    }
    // A row of an earlier build was sent with the reason it holds: that
    // reason was stored once, when the row was first read.
    if (!Holds(present, "oldreason")) {
        database.Execute("UPDATE %s SET oldreason = reason WHERE oldcode IS NOT NULL", name);
    }
    database.Execute("CREATE TABLE IF NOT EXISTS %s_DISPLACED (srckey VARCHAR(100), stdkey VARCHAR(100), "
                     "attdate DATETIME, %s VARCHAR(100), header VARCHAR(100), newcode VARCHAR(100), "
                     "reason VARCHAR(100), excused VARCHAR(100), absent VARCHAR(100), tardy VARCHAR(100), "
                     "truant VARCHAR(100), discipline VARCHAR(100), changed VARCHAR(100), unread VARCHAR(100), "
                     "UNIQUE (stdkey, attdate, %s, header, srckey))",
                     name, keyColumn, keyColumn);
    database.Execute("CREATE TABLE IF NOT EXISTS %s (%s VARCHAR(100) PRIMARY KEY, %s TEXT, %s VARCHAR(10))",
                     kFillPlans, kFillPlanColumns[0], kFillPlanColumns[1], kReadThroughColumn);
    if (!Holds(Names(database, "pragma_table_info", kFillPlans), kReadThroughColumn)) {
        database.Execute("ALTER TABLE %s ADD COLUMN %s VARCHAR(10)", kFillPlans, kReadThroughColumn);
    }
    // An earlier build's index of the rows no read brought back.
    database.Execute("DROP INDEX IF EXISTS %s_UNREAD", name);
    database.Execute("CREATE INDEX IF NOT EXISTS %s_DISPLACED_RECORDS ON %s_DISPLACED (srckey)", name, name);
    IndexRows(cache, table, true);
    IndexPendingRows(database, table, true);
    // What the version claims the cache knows must be there. A table that
    // lacked the records' keys or the twin (an earlier build's, one a tool
    // copied or a backup restored) knows nothing for sure, and neither do
    // the class rows that follow its records; a version no build wrote says
    // nothing of any table. Their next fills read every change of the year.
    const int version = UserVersion(database);
    const int known = version < 0 || version > kEveryRecordKnown ? 0
                      : lacking ? version & ~KnownBit(table) & ~FollowersBits(table)
                                : version;
    if (known != version) {
        database.Execute("PRAGMA user_version = %d", known);
    }
    // A table made anew holds nothing its last noted fill read.
    if (lacking) {
        ForgetFillPlan(cache, table);
    }
    upgrade.Release();
}

bool KnowsEveryRecord(Cache& cache, const XString& table)
{
    return (UserVersion(cache.Database()) & KnownBit(table)) != 0;
}

void NoteEveryRecordKnown(Cache& cache, const XString& table)
{
    const int known = UserVersion(cache.Database());
    cache.Database().Execute("PRAGMA user_version = %d", known | KnownBit(table));
}

FillPlan FillPlanOf(const std::vector<XString>& columns, const std::vector<const char*>& lookups)
{
    FillPlan plan;
    for (const XString& column : columns) {
        plan.emplace_back(column.CStr());
    }
    plan.insert(plan.end(), lookups.begin(), lookups.end());
    std::sort(plan.begin(), plan.end());
    plan.erase(std::unique(plan.begin(), plan.end()), plan.end());
    return plan;
}

bool FilledWithAllOf(Cache& cache, const XString& table, const FillPlan& plan)
{
    sqlite::Query query(cache.Database());
    query.Prepare("SELECT %s FROM %s WHERE %s = ?1", kFillPlanColumns[1], kFillPlans, kFillPlanColumns[0]);
    query.BindText(1, table.CStr());
    if (!query.Step()) {
        return false;
    }
    const char* noted = query.StringColumn(0);
    FillPlan filledWith;
    std::string name;
    for (const char* p = noted != nullptr ? noted : ""; ; ++p) {
        if (*p == kPlanSeparator || *p == '\0') {
            filledWith.push_back(name);
            name.clear();
            if (*p == '\0') {
                break;
            }
        } else {
            name += *p;
        }
    }
    std::sort(filledWith.begin(), filledWith.end());
    return std::includes(filledWith.begin(), filledWith.end(), plan.begin(), plan.end());
}

void NoteFillPlan(Cache& cache, const XString& table, const FillPlan& plan, XDate readThrough)
{
    std::string joined;
    for (const std::string& name : plan) {
        joined += (joined.empty() ? "" : std::string(1, kPlanSeparator)) + name;
    }
    sqlite::Query query(cache.Database());
    query.Prepare("INSERT OR REPLACE INTO %s (%s, %s, %s) VALUES (?1, ?2, ?3)", kFillPlans, kFillPlanColumns[0],
                  kFillPlanColumns[1], kReadThroughColumn);
    query.BindText(1, table.CStr());
    query.BindText(2, joined.c_str());
    query.BindText(3, readThrough.IsPresent() ? readThrough.ToISO().CStr() : "");
    query.Step();
}

void ForgetFillPlan(Cache& cache, const XString& table)
{
    sqlite::Query query(cache.Database());
    query.Prepare("DELETE FROM %s WHERE %s = ?1", kFillPlans, kFillPlanColumns[0]);
    query.BindText(1, table.CStr());
    query.Step();
}

XDate ReadThrough(Cache& cache, const XString& table)
{
    sqlite::Query query(cache.Database());
    query.Prepare("SELECT %s FROM %s WHERE %s = ?1", kReadThroughColumn, kFillPlans, kFillPlanColumns[0]);
    query.BindText(1, table.CStr());
    XDate day;
    if (query.Step()) {
        const char* text = query.StringColumn(0);
        if (!XDate::Parse(XDateFormat("YYYY-MM-DD"), text != nullptr ? text : "", day)) {
            day = XDate();
        }
    }
    return day;
}

bool IsEmpty(Cache& cache, const XString& table)
{
    sqlite::Query query(cache.Database());
    query.Prepare("SELECT 1 FROM %s LIMIT 1", table.CStr());
    return !query.Step();
}

void IndexRows(Cache& cache, const XString& table, bool indexed)
{
    const char* name = table.CStr();
    sqlite::Database& database = cache.Database();
    if (indexed) {
        database.Execute("CREATE INDEX IF NOT EXISTS %s_RECORDS ON %s (srckey) WHERE srckey <> ''", name, name);
        database.Execute("CREATE INDEX IF NOT EXISTS %s_DAYS ON %s (attdate)", name, name);
    } else {
        database.Execute("DROP INDEX IF EXISTS %s_RECORDS", name);
        database.Execute("DROP INDEX IF EXISTS %s_DAYS", name);
        IndexPendingRows(database, table, false);
    }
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
        throw;
    }
}
