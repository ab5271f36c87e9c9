/*
 * Carries one connection through two steps that must not overlap: Open may start a savepoint for
 * the reads, KeepReads releases it, and only then does BeginMarks go ahead. A null reads_ means no
 * reads are held, whether they were kept, rolled back or never held. Close runs Abandon first, so
 * pending work is undone before the connection goes.
 */
#include "attendance/RunCache.h"

#include "attendance/AttendanceCache.h"

namespace Attendance {

RunCache::~RunCache()
{
    try {
        Close();
    } catch (const XException&) {
        // The engine closes the connection when the process ends.
    }
}

void RunCache::Open(const char* path, const char* shownAs, const char* temporaryFolder, bool holdChanges,
                    sqlite::Database::Missing missing)
{
    // A second call changes nothing, so its holdChanges and missing are ignored.
    if (database_.IsOpen()) {
        return;
    }
    database_.Open(sqlite::DatabaseKey(), path, shownAs, temporaryFolder, missing);
    // Sets the size of a new file only, before anything reads it.
    database_.Execute("PRAGMA page_size = %d", kCachePageSize);
    if (holdChanges) {
        reads_ = std::make_unique<sqlite::Savepoint>(database_, "run_reads");
    }
}

KeyList& RunCache::MovedDailyRecords()
{
    if (moved_ == nullptr) {
        moved_ = std::make_unique<KeyList>(database_, kMovedDailyRecords, KeyList::Keys::kTexts,
                                           KeyList::Lifetime::kCache);
    }
    return *moved_;
}

void RunCache::KeepReads()
{
    // Emptying the member first means that, even if Release throws, a later Abandon does not roll
    // back the same savepoint again.
    const std::unique_ptr<sqlite::Savepoint> reads = std::move(reads_);
    if (reads != nullptr) {
        reads->Release();
    }
}

void RunCache::BeginMarks()
{
    if (reads_ != nullptr) {
        throw sqlite::SqlError(-1, "Attendance::RunCache::BeginMarks", "", "the run's reads are not kept yet");
    }
    marks_.Begin(database_);
}

void RunCache::WriteAhead()
{
    if (database_.IsOpen() && database_.InTransaction()) {
        database_.WriteChangedPages();
    }
}

void RunCache::Commit(bool withMarks)
{
    if (withMarks) {
        marks_.Commit();
    } else {
        marks_.Abandon();
    }
}

void RunCache::Abandon()
{
    marks_.Abandon();
    if (reads_ != nullptr) {
        reads_->RollBack();
        reads_.reset();
    }
}

void RunCache::Close()
{
    Abandon();
    // The list was built on this connection, so it goes first; references from MovedDailyRecords
    // end here.
    moved_.reset();
    if (database_.IsOpen()) {
        database_.Close();
    }
}

}  // namespace Attendance
