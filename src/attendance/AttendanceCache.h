#pragma once
// The attendance cache: the tables DAILY_ATT and PERIOD_ATT of Attendance.db
// and the row operations the fill and the export run on them. A Cache borrows
// the open database and the log and owns the statements it prepares, so it
// goes before the database closes. The row operations log their failures and
// report them through their results; only allocation failures leave them.

#include <memory>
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

// The detail text of an exception: the engine's message under a SqlError,
// the empty text for a plain XException.
XString DetailOf(const XException& error);

class Cache {
public:
    enum class Statement { kInsert, kStore };

    Cache(sqlite::Database& database, LogSink& log);
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    sqlite::Database& Database() { return database_; }
    LogSink& Log() { return log_; }

    // The statement for the table, prepared on first use, rewound and ready
    // to bind.
    // Throws SqlError when it cannot be prepared, XException for a table
    // that is neither cached table.
    sqlite::Query& Prepared(Statement statement, const XString& table);

private:
    static constexpr int kStatements = 2;

    sqlite::Database& database_;
    LogSink& log_;
    // Per table (daily, period) and statement; finalised with the cache.
    std::unique_ptr<sqlite::Query> queries_[2][kStatements];
};

// Rewinds a statement after its step. A failed step is reported again by the
// rewind; its handler has that failure already, so the repeat is dropped.
void Rewind(sqlite::Query& query);

// Checks, reading only the schema, that the file is a whole database SQLite
// can read and that the table, when it exists, has the cache's columns.
// Throws XException naming the file and how to start the cache afresh.
void RequireSoundTable(Cache& cache, const XString& table);
// The page size of a new cache: larger than SQLite's default, so that the
// fill and the marks read and write the file in fewer, larger pieces. A file
// keeps the size it was made with.
constexpr int kCachePageSize = 16384;

// True when the statement ran or the name is neither table; false after a
// logged failure, such as the table existing already (its rows stay), with
// the engine's message in failure when one is given.
bool CreateTable(Cache& cache, const XString& table, XString* failure = nullptr);
// Gives a table the columns a cache written by an earlier build lacks (each
// row's source record and change stamp, the reason last sent) and the index
// of the unread rows by date, in one transaction. The rows get their records at their next
// read; the reason last sent is the reason stored. Throws SqlError.
void UpgradeTable(Cache& cache, const XString& table);
// The rows inserted: 1, 0 when both codes are empty, -1 after a logged
// failure. An old code that is given is stored; otherwise oldcode is NULL.
int InsertRow(Cache& cache, const XString& table, const Row& row);
// Stores a row read from the source: inserted when the cache lacks it,
// otherwise updated, unless this run has read the row from a record that
// changed later (the latest change wins, the larger record key on a tie,
// whatever the order of the reads). The reason is stored at every read. A
// row read without a code keeps the code last sent, so its removal goes to
// the host; one never sent is not sent. An old code that is given is
// stored. The change count (0 when a later record holds the row); -1 after
// a logged failure. A full or failing disk throws SqlError.
int UpdateRow(Cache& cache, const XString& table, const Row& row);
// Empties newcode of every row dated on or after date (with no date, of
// every row) and forgets which record this run read it from, so the row
// counts as unread until a read brings it back. Failures are logged.
void BlankNewCodeInSQLiteDB(Cache& cache, const XString& table, XDate date);
// The source records of the rows dated on or after date (every row with no
// date) that no read of this run brought back since the blank step, those
// whose removal was sent included; each once. Throws SqlError.
std::vector<XString> UnreadRecords(Cache& cache, const XString& table, XDate date);
// The source records of the rows read with another reason than the one
// sent with their code; each once. Throws SqlError.
std::vector<XString> RecordsWithANewReason(Cache& cache, const XString& table);
// The days of the unread rows dated on or after date (every dated row with
// no date) that would go to the host as removed, in order. Throws SqlError.
std::vector<XDate> UnreadRemovalDays(Cache& cache, const XString& table, XDate date);

}  // namespace Attendance

// True when the database holds the table; false when it does not or the
// query failed, which is logged.
bool SQLiteTableExists(Attendance::LogSink& log, sqlite::Database& database, const XString& table);

// The log copies of the row statements: printf-style into a buffer of 4096 or
// 2048 bytes, the terminator included; a longer text is cut.
void FormatIntoBuffer4096(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
void FormatIntoBuffer2048(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
