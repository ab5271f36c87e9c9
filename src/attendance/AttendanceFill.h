#pragma once
// The fill of the attendance cache: the source's attendance read in windows
// of seven days, each record's formatted columns mapped onto one cached row
// (or one per period of a range) and stored with what the cache knows of the
// record, all kept whole or not at all. The job supplies the source through
// FillSource and the writer state through FillTarget; the fill owns nothing
// of either. A failure of the fill leaves it as an exception, with nothing
// it stored kept.

#include <vector>

#include "attendance/AttendanceCache.h"
#include "attendance/KeyList.h"
#include "attendance/RecordBook.h"
#include "attendance/TextMemo.h"
#include "utility/XDateTime.h"
#include "utility/XString.h"
#include "utility/XVector.h"

namespace Attendance {

// One read of the fill: what the source is asked for.
struct Read {
    enum class Kind {
        // The records changed from first to last, both ends included (the
        // whole last day, whatever its time of day); a bound that is none or
        // day 0 leaves its side open.
        kWindow,
        // The records of the keys, wherever their days lie.
        kRecords,
        // The records that take their day and reason from the records of the
        // keys.
        kReasonRecords,
    };
    Kind kind = Kind::kWindow;
    XDate first;
    XDate last;
    std::vector<XString> keys;
    // A read by keys takes only what changed up to the end of this day, as
    // the windows do.
    XDate lastChange;
};

// What the fill reads through: the job's data-access layer and its current
// table, whose plan the job declared before the fill.
class FillSource {
public:
    virtual ~FillSource() = default;
    virtual void PutJobText(const XString& text) = 0;
    // Restricts the plan to the read; false when the plan cannot make it (no
    // record key, no other record to take the reason from, no key given).
    virtual bool Filter(const Read& read) = 0;
    // Runs the plan; false when the query did not open.
    virtual bool OpenTable() = 0;
    virtual bool GetFirstRecord() = 0;
    virtual bool GetNextRecord() = 0;
    // The row filter: true when the current record is to be stored.
    virtual bool IncludeRecord() = 0;
    // The texts of the current record's columns that have a formatter, in
    // declaration order.
    virtual void ReadValues(std::vector<XString>& values) = 0;
    virtual void ResetAttendanceFilter() = 0;
};

// The writer state the fill reads and changes; everything is borrowed.
struct FillTarget {
    Cache& cache;
    // "DAILY_ATT" or "PERIOD_ATT".
    XString table;
    // The current table's title, which begins each window's progress text.
    XString title;
    // The current header's column names, in declaration order.
    std::vector<XString> columnNames;
    XString dateFormat;
    // Sorted XString sets (CompareByText) that own their names.
    XVector& dailyHeaderNames;
    XVector& periodHeaderNames;
    // True until the first untested or unsupported column is reported.
    bool& warnHeaders;
    // Where this table's records that move or change their reason are
    // noted, for the rows that take their day and reason from them; null
    // when none do.
    KeyList* movedRecords;
    // The records this table's rows take their day and reason from that
    // moved or changed their reason since this table's last fill, noted by
    // fills of the other table; null when the rows take them from no other
    // record. This fill reads their rows and empties it.
    KeyList* movedReasonRecords;
    // The tables of the lookups the values pass through that the run read.
    std::vector<const char*> lookupsRead;
    // What places or identifies the rows that the plan lacks, as the log
    // names it; null when it has all of it.
    const char* lacking;
};

// Today as the local system date.
XDate Today();

// Record keys read again in one statement: lists of a thousand, the most
// some databases take, ten of them joined by OR.
constexpr std::size_t kRecordsReadTogether = 10000;

// Sets the next window [start, end] from the cursor and advances the cursor;
// true when the window is the last one. A missing cursor (none, or day 0
// with a school start of day 0) gives one window without a lower bound.
bool NextAttendanceWindow(XDate schoolStart, XDate& cursor, XDate& start, XDate& end, XDate schoolEnd);
bool NextAttendanceWindow(XDate schoolStart, XDate& cursor, XDate& start, XDate& end, XDate schoolEnd, XDate today);

// Maps each record's columns onto a row and stores it through the book (one
// row per period of a range). The column names are looked up once; the
// record's values are borrowed while it is stored.
class RecordStore {
public:
    RecordStore(FillTarget& target, RecordBook& book);

    // Throws XException for a column beyond the header's names and for a
    // range that is not numeric or wider than 1,000 periods, SqlError when
    // the cache refuses the row.
    void Store(const std::vector<XString>& values);

private:
    struct Reading;
    // Sets what column i gives the record being read.
    void Apply(std::size_t i, const char* value, Reading& reading);
    void StoreRange(Reading& reading);

    FillTarget& target_;
    RecordBook& book_;
    // Per column name: the index of its rule, or -1 for an unsupported name.
    std::vector<int> rules_;
    // Per column name: whether its header name has joined its set.
    std::vector<bool> joined_;
    // The day of each date text read.
    TextMemo<XDate> days_;
};

// The whole fill from the update date, in a savepoint of the cache (nested in
// the run's transaction, or one of its own): reads every window (from the
// first change on when the cache does not yet know every record, or its last
// fill read with less than this one's plan), then again the records whose day
// or reason moved under this table's rows and the overlap's records that no
// read brought back (see the source), settles the rows of the records gone,
// notes the plan it read with and the last day it read through, keeps the
// savepoint and resets the source's filter. A plan that lacks what places
// its rows reads nothing and changes no row: it is logged, and its noted
// plan forgotten. A failure inside the reads is logged, the
// savepoint rolled back, the filter reset and the exception thrown on; a
// query that does not open is such a failure.
void Fill(FillSource& source, FillTarget& target, XDate updateDate, XDate schoolStart, XDate schoolEnd);

}  // namespace Attendance
