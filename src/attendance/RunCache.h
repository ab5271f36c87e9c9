#pragma once
// The attendance cache as one run holds it: the connection, and what the
// run changes in the file in two steps. The reads (the tables' upgrades and
// the daily and period fills) are kept together or not at all: a fill
// notes for the next one what the next must read again (the daily records
// whose class records follow them), and a run that failed between them
// would leave the next run nothing to tell it. KeepReads keeps them, and
// only the export calls it, once every fill is done and before its marks
// begin; the next run, which reads the same days again, finds what it
// would have read, and sends every row they changed. The marks of the
// update file follow in a transaction of their own, kept only once the
// file has its name. A run that fails before KeepReads leaves the file as
// it found it; one that fails later keeps what it read and marks nothing.
// Outside a run each fill and the marks keep their changes by themselves.
// Failures leave as sqlite::SqlError (XException when the file cannot be
// opened).

#include <memory>

#include "attendance/KeyList.h"
#include "attendance/SentMarks.h"
#include "utility/Sqlite.h"

namespace Attendance {

class RunCache {
public:
    RunCache() = default;
    // What was not committed rolls back.
    ~RunCache();
    RunCache(const RunCache&) = delete;
    RunCache& operator=(const RunCache&) = delete;

    // Opens the file at path (Windows-1252; shownAs names it in messages),
    // made when missing (unless missing is kFail: then the open fails) with
    // larger pages than the engine's, its temporary files in
    // temporaryFolder (UTF-8); holdChanges holds the reads until KeepReads.
    // Nothing when the cache is open.
    void Open(const char* path, const char* shownAs, const char* temporaryFolder, bool holdChanges,
              sqlite::Database::Missing missing = sqlite::Database::Missing::kMake);
    bool IsOpen() const { return database_.IsOpen(); }
    sqlite::Database& Database() { return database_; }
    SentMarks& Marks() { return marks_; }
    // The daily records that moved or changed their reason since a period
    // fill last read the class records that follow them; kept in the cache
    // with the reads.
    KeyList& MovedDailyRecords();

    // Every fill of the run is done: keeps what they stored. Throws
    // SqlError, with the reads rolled back, when the engine refuses or had
    // ended the transaction before.
    void KeepReads();
    // Begins the marks (of the update file's rows), once the reads are
    // kept: marks inside the reads would go with them. Throws SqlError.
    void BeginMarks();
    // Writes the marks into the file ahead of the publication, their pages'
    // earlier contents safe in the rollback journal: a full or failing disk
    // then fails the run before its point of no return, and the commit
    // after it grows no file. Throws SqlError.
    void WriteAhead();
    // The run has published: keeps the marks when withMarks (the update
    // file has its name), else rolls them back. Throws SqlError, with the
    // marks rolled back, when the engine refuses or had ended their
    // transaction before.
    void Commit(bool withMarks);
    // Rolls back what the run has not kept (the reads too, when no export
    // kept them); never throws.
    void Abandon();
    // Closes the connection; what was not committed rolls back. Throws
    // XException when the engine refuses.
    void Close();

private:
    sqlite::Database database_;
    // The run's reads, until KeepReads.
    std::unique_ptr<sqlite::Savepoint> reads_;
    std::unique_ptr<KeyList> moved_;
    SentMarks marks_;
};

}  // namespace Attendance
