#pragma once
// What the cache knows of the source's attendance records, and how a record
// read is stored. A record holds the row its values fall under, unless
// another record under that row changed later (or as late, with a larger
// key): it then waits in the table's twin of displaced records, values and
// all, to take the row when the holder goes. A record read under another row
// than before leaves the rows it had; a row it held goes to the best record
// displaced under it that this fill has read, or, with none, to the host as
// removed. Which record holds a row follows from the change stamps the cache
// holds for both, never from the order of the reads.
//
// A fill reads the overlap's records again, and most come back unchanged:
// the book writes a row only when something of it changed, and keeps which
// rows a read of this fill brought back in a list of the connection. After
// the last read, the overlap's rows no read brought back are settled: their
// records are gone from the source's view.
//
// A RecordBook serves one fill of one table: it borrows the cache and owns
// its statements, which it leaves rewound after every use. Every failure
// leaves as sqlite::SqlError.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "attendance/AttendanceCache.h"
#include "attendance/KeyList.h"
#include "utility/Sqlite.h"
#include "utility/XDateTime.h"
#include "utility/XString.h"

namespace Attendance {

class RecordBook {
public:
    // firstFill: the table held no row when the fill began, so every row is
    // read in this fill and a record read is known nowhere else; the indexes
    // of the rows wait for Settle. overlap: the first day whose rows the
    // fill reads again (none: every day, when the fill reads every change).
    // moved: where the records that move or change their reason are noted
    // for the rows that take their day and reason from them (null: none
    // do); what it holds stays until those rows are read.
    RecordBook(Cache& cache, const XString& table, bool firstFill, XDate overlap, KeyList* moved);
    RecordBook(const RecordBook&) = delete;
    RecordBook& operator=(const RecordBook&) = delete;

    // Stores a record read under the row of its values, or, with keys, under
    // one row per key (a range). A row without a source record is stored as
    // read, whatever it held.
    void Store(const Row& row);
    void Store(const Row& row, const std::vector<std::string>& keys);

    // The records to read again by their keys: those displaced under a row
    // they may take, and, once ListUnread has run, the overlap's records
    // that no read of this fill brought back. Keys added while it is read
    // come in later batches.
    KeyList& ToReadAgain() { return toReadAgain_; }
    // After the reads of the fill's windows: adds the overlap's records that
    // no read brought back, rows held or displaced, each once.
    void ListUnread();
    // After the last read, the records no read of this fill brought back
    // are gone from the source's view, those of the overlap and those read
    // again by their keys: a displaced one is forgotten; a row one held goes
    // to the best record displaced under it or goes out as removed, its
    // record kept without its change so that a later run may bring it back;
    // a row of the overlap without a record goes out as removed. After a
    // first fill the rows are indexed instead.
    void Settle();

private:
    // A row a record holds, or its place in the twin.
    struct Place {
        bool displaced = false;
        std::int64_t rowid = 0;
        std::string student;
        std::string date;
        std::string key;
        std::string header;
        std::string reason;
    };
    // A row and what it holds; present is false when the cache lacks it.
    struct Holder {
        bool present = false;
        std::int64_t rowid = 0;
        std::string record;
        std::string changed;
        // The row keeps a record no read brought back, without its change:
        // any record read under the row takes it.
        bool gone = false;
        // newcode, reason, excused, absent, tardy, truant, discipline
        std::string values[7];
        bool neverSent = false;
    };

    // Keeps the row's date as stored (empty for no date) for Bind.
    void KeepDate(const Row& row);
    // Binds the row's stored values as ?1 to ?14 (the insert's order).
    void Bind(sqlite::Query& query, const Row& row);
    // Runs a statement bound by Bind once; its change count.
    int StepBound(sqlite::Query& query, const Row& row);
    // Runs a statement whose parameters are the integers given (rowids), in
    // order.
    int StepWith(sqlite::Query& query, std::initializer_list<std::int64_t> values);
    // Inserts the row, or updates a row of the same record changed no later
    // (any row without a record); false when it wrote nothing.
    bool Upsert(const Row& row);

    // Stores a record the quick way could not: it leaves the rows it had
    // that its values no longer name, then contests each row they name.
    void Resolve(const Row& row, const std::vector<std::string>& keys);
    std::vector<Place> PlacesOf(const char* record);
    Holder HolderOf(const Row& row);
    // Stores the record under the row of its values.
    void Put(const Row& row, const Place* displacedHere);
    void Take(std::int64_t rowid, const Row& row);
    // The record of place leaves it.
    void Leave(const Place& place);
    // The best record displaced under the row that this fill has read takes
    // it when it beats the holder given; with no holder given (it left), the
    // best one takes it or the row is vacated. The displaced records not
    // read yet are read again first, and contest the row when they come.
    void HandOver(std::int64_t rowid, const char* student, const char* date, const char* key, const char* header,
                  const Holder* holder);
    void Forget(std::int64_t displacedRowid);
    // Whether a read of this fill brought back the row's record, and the
    // note that one did.
    bool IsRead(std::int64_t rowid);
    void MarkRead(std::int64_t rowid);
    // The condition on the rows (as alias) of the overlap's days, and on
    // those of them no read of this fill brought back.
    XString OverlapDays(const char* alias) const;
    XString Unread(const char* alias) const;

    Cache& cache_;
    XString table_;
    bool firstFill_;
    // The first day of the overlap as the cache stores it; empty for every
    // day.
    XString overlap_;
    // The row's date as stored, for the statements bound by Bind.
    std::string date_;
    KeyList* moved_;
    KeyList read_;
    KeyList toReadAgain_;
    sqlite::Query upsert_;
    sqlite::Query holder_;
    sqlite::Query take_;
    sqlite::Query held_;
    sqlite::Query displaced_;
    sqlite::Query displaceHolder_;
    sqlite::Query displaceRecord_;
    sqlite::Query best_;
    sqlite::Query listDisplaced_;
    sqlite::Query promote_;
    sqlite::Query vacate_;
    sqlite::Query forget_;
};

}  // namespace Attendance
