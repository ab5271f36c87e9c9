#pragma once
// The attendance cache: the tables DAILY_ATT and PERIOD_ATT of Attendance.db,
// each with its twin of displaced records, and the operations the fill and
// the export run on them. A Cache borrows the open database and the log and
// owns the statements it prepares, so it goes before the database closes.
// A failure to write the cache leaves as sqlite::SqlError: a row left
// unstored or unblanked would reach the host as a change the source never
// made. Only the creation of a table reports through its result.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "utility/Sqlite.h"
#include "utility/XDateTime.h"
#include "utility/XException.h"
#include "utility/XString.h"

namespace Attendance {

// Where the cache code writes its log lines: the job's writeLog.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Log(int level, const XString& message, const XString& method) = 0;
};

// The values of one cached row, borrowed from the caller; no text is null.
// The header name and the date come from the system, the other texts from
// the source database.
struct Row {
    const char* header = "";
    const char* studentKey = "";
    const char* key = "";
    XDate date;
    const char* oldCode = "";
    const char* newCode = "";
    const char* reason = "";
    const char* excused = "";
    const char* absent = "";
    const char* tardy = "";
    const char* truant = "";
    const char* discipline = "";
    // The key of the source record the row was read from, kept as the
    // source gives it, and when that record last changed, as text that
    // sorts in time order ("YYYY-MM-DD HH:NN:SS"); empty when the plan has
    // none.
    const char* sourceKey = "";
    const char* changed = "";
};

// "timeframe" for "DAILY_ATT", "perkey" for "PERIOD_ATT", null for any other
// name.
const char* KeyColumn(const XString& table);
// The twin of a cached table that holds its displaced records.
XString DisplacedTable(const XString& table);

// The detail text of an exception: the engine's message under a SqlError,
// the empty text for a plain XException.
XString DetailOf(const XException& error);

class Cache {
public:
    Cache(sqlite::Database& database, LogSink& log);
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    sqlite::Database& Database() { return database_; }
    LogSink& Log() { return log_; }

    // The insert of a row for the table, prepared on first use, rewound and
    // ready to bind. Throws SqlError when it cannot be prepared, XException
    // for a table that is neither cached table.
    sqlite::Query& Insert(const XString& table);

private:
    sqlite::Database& database_;
    LogSink& log_;
    // Per table (daily, period); finalised with the cache.
    std::unique_ptr<sqlite::Query> inserts_[2];
};

// Rewinds a statement after its step. A failed step is reported again by the
// rewind; its handler has that failure already, so the repeat is dropped.
void Rewind(sqlite::Query& query);
// Steps a bound statement that writes a row once and rewinds it; its change
// count. A failure is logged with the statement as it ran, values and all,
// after what ("Attendance: Insert Row: "), and thrown on.
int StepRowStatement(Cache& cache, sqlite::Query& query, const char* what);

// The list (a KeyList of the cache) of the daily records that moved or
// changed their reason since the period fill last read the class records
// that follow them: they wait in the cache for a run that reads period
// attendance.
constexpr char kMovedDailyRecords[] = "MOVED_DAILY_ATT";

// Checks, reading only the schema, that the file is a whole database SQLite
// can read and that both cached tables and their twins, the table of the
// fills' plans and the list of moved daily records, where they exist, have
// the cache's columns and the unique key every store relies on, so that a
// run that cannot use the cache fails before it writes anything.
// Throws XException naming the file and how to start the cache afresh.
void RequireSoundCache(Cache& cache);
// True when the database holds the cached table ("DAILY_ATT" or
// "PERIOD_ATT"), in any letter case. Throws SqlError.
bool HoldsCachedTable(sqlite::Database& database, const XString& table);
// The page size of a new cache: larger than SQLite's default, so that the
// fill and the marks read and write the file in fewer, larger pieces. A file
// keeps the size it was made with.
constexpr int kCachePageSize = 16384;

// True when the statement ran or the name is neither table; false after a
// logged failure, such as the table existing already (its rows stay), with
// the engine's message in failure when one is given. A full or failing disk
// is thrown on as sqlite::SqlError once logged.
bool CreateTable(Cache& cache, const XString& table, XString* failure = nullptr);
// Gives a table what a cache written by an earlier build lacks (each row's
// source record, change stamp and reason last sent; the twin of displaced
// records; the indexes of the rows by record, by day and of the rows to send;
// the table of the plans the fills read with and the days they read
// through), in one savepoint. The reason last sent is the reason stored. A
// table that lacked any of it (also one made anew) is noted as not knowing
// every record, and so are the tables that follow its records, and its
// noted plan is forgotten; a version no build wrote is taken for none.
// Throws SqlError.
void UpgradeTable(Cache& cache, const XString& table);
// True when the cache knows every record of the table that a read of the
// source has met: a fill that read the whole source into it was kept. A
// cache of an earlier build knows only the records holding its rows.
bool KnowsEveryRecord(Cache& cache, const XString& table);
// Notes, inside the fill's savepoint, that the table knows every record.
void NoteEveryRecordKnown(Cache& cache, const XString& table);

// What a fill reads with: the names of its plan's columns and of the tables
// of the lookups its values pass through, each once, in order. A column or
// lookup the source could not give (a table or field missing, or refused to
// the run's user) is not among them, and its values are left out of every
// record the fill reads.
using FillPlan = std::vector<std::string>;
FillPlan FillPlanOf(const std::vector<XString>& columns, const std::vector<const char*>& lookups);
// True when the table's last kept fill read with all of plan. A fill that
// lacked any of it left those values out of the records it read, whatever
// their day, and only a read of every record puts them back; a cache that
// noted no plan (an earlier build's) knows nothing of its fills. Throws
// SqlError.
bool FilledWithAllOf(Cache& cache, const XString& table, const FillPlan& plan);
// Notes, inside the fill's savepoint, the plan the table's fill read with
// and the last day it read changes through. Throws SqlError.
void NoteFillPlan(Cache& cache, const XString& table, const FillPlan& plan, XDate readThrough);
// Forgets the table's noted plan, inside the fill's savepoint: its next fill
// reads every change once. Throws SqlError.
void ForgetFillPlan(Cache& cache, const XString& table);
// The last day the table's last kept fill read changes through; none when
// no fill noted one (none was kept, or a cache of an earlier build). Each
// table keeps its own: a run that does not read a table leaves its day.
// Throws SqlError.
XDate ReadThrough(Cache& cache, const XString& table);
// True when the table holds no row.
bool IsEmpty(Cache& cache, const XString& table);
// Makes or drops the indexes of the table's rows by their records and by
// their days. A first fill goes without them and makes them at its end: one
// sort of every key costs far less than a key put in its place at every row.
// Throws SqlError.
void IndexRows(Cache& cache, const XString& table, bool indexed);
// Makes or drops the index of the rows the export sends (their code or
// reason differs from the one last sent), by header. A first run sends
// every row: it goes without the index until its rows are marked. Throws
// SqlError.
void IndexPendingRows(sqlite::Database& database, const XString& table, bool indexed);
// The rows inserted: 1, 0 when both codes are empty. An old code that is
// given is stored; otherwise oldcode is NULL. Throws SqlError.
int InsertRow(Cache& cache, const XString& table, const Row& row);

}  // namespace Attendance

// True when the database holds the table, false when it does not. A failed
// query is logged and thrown on: a cache that cannot be read is no cache
// without the table.
bool SQLiteTableExists(Attendance::LogSink& log, sqlite::Database& database, const XString& table);
