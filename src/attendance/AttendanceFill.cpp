// The fill's windows and its loop over them.
#include "attendance/AttendanceFill.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "utility/StopRequest.h"

namespace Attendance {

namespace {

// No date (-1) ranks below every date.
XDate Larger(XDate a, XDate b)
{
    return a < b ? b : a;
}

XDate Smaller(XDate a, XDate b)
{
    return a < b ? a : b;
}

// Runs the filtered plan and stores every record the row filter keeps. A
// query that was not run must not pass for days without attendance: its
// emptied rows would reach the host as removed.
void ReadFiltered(FillSource& source, RecordStore& store, std::vector<XString>& values, LogSink& log,
                  const XString& what)
{
    log.Log(9, "Write Attendance Table: Done Filtering Attendance", "");
    if (!source.OpenTable()) {
        ThrowError(0, "Write Attendance Table: The query of %s did not open.", what.CStr());
    }
    log.Log(9, "Write Attendance Table: Table Opened", "");
    for (bool more = source.GetFirstRecord(); more; more = source.GetNextRecord()) {
        ThrowIfStopRequested();
        if (!source.IncludeRecord()) {
            continue;
        }
        source.ReadValues(values);
        store.Store(values);
    }
}

// The job text of a read of the days from first to last.
XString Span(const FillTarget& target, XDate first, XDate last)
{
    return target.title + " (" + first.Format(target.dateFormat) + " to " + last.Format(target.dateFormat) + ")";
}

// Reads the records of the list's keys as kind, a statement for each
// kRecordsReadTogether of them, until the source cannot make the read.
void ReadByKeys(FillSource& source, FillTarget& target, RecordStore& store, std::vector<XString>& values,
                KeyList& list, Read::Kind kind, XDate lastChange, const char* what)
{
    LogSink& log = target.cache.Log();
    bool readable = true;
    list.ForEachBatch(kRecordsReadTogether, [&](const std::vector<XString>& keys) {
        Read read;
        read.kind = kind;
        read.keys = keys;
        read.lastChange = lastChange;
        if (!readable || !source.Filter(read)) {
            readable = false;
            return;
        }
        const XString count(static_cast<std::int32_t>(keys.size()));
        log.Log(8, XString("Write Attendance Table: Reading again ") + what + ": " + count, "");
        const XString text = target.title + " (" + count + " " + what + ")";
        source.PutJobText(XString("Reading ") + text + "...");
        ReadFiltered(source, store, values, log, text);
    });
}

}  // namespace

XDate Today()
{
    return XDateTime::Now().date;
}

bool NextAttendanceWindow(XDate schoolStart, XDate& cursor, XDate& start, XDate& end, XDate schoolEnd)
{
    return NextAttendanceWindow(schoolStart, cursor, start, end, schoolEnd, Today());
}

bool NextAttendanceWindow(XDate schoolStart, XDate& cursor, XDate& start, XDate& end, XDate schoolEnd, XDate today)
{
    const XDate limit = Larger(schoolStart, Smaller(today, schoolEnd));
    cursor = Larger(cursor, schoolStart);
    // Without a cursor the windows would step from 1600 to the limit, one
    // source query a week: read everything up to the limit at once instead.
    if (!cursor.IsPresent()) {
        cursor = limit;
        start = XDate();
    } else {
        start = Smaller(cursor, limit);
    }
    if (!limit.IsNull() && cursor.DayNumber() + 6 < limit.DayNumber()) {
        end = XDate(cursor.DayNumber() + 6);
        cursor = end;
        return false;
    }
    end = limit;
    cursor = limit;
    return true;
}

void Fill(FillSource& source, FillTarget& target, XDate updateDate, XDate schoolStart, XDate schoolEnd)
{
    LogSink& log = target.cache.Log();
    sqlite::Database& database = target.cache.Database();
    const auto text = [&target](XDate date) { return date.Format(target.dateFormat); };
    XDate cursor = updateDate;
    XDate start;
    XDate end;
    XString windowText = target.title;

    sqlite::Savepoint fill(database, "attendance_fill");
    log.Log(8, XString("Update Date is: ") + text(cursor), "");
    log.Log(8, XString("startUpdateDate is: ") + text(start), "");
    log.Log(8, XString("endUpdateDate is: ") + text(end), "");
    log.Log(8, XString("School Start Date is: ") + text(schoolStart), "");
    log.Log(8, XString("School End Date is: ") + text(schoolEnd), "");
    try {
        // A cache that does not know every record yet (a first fill, a cache
        // of an earlier build) reads every change of the year, and then
        // knows where each record lies: every row no read brought back is
        // gone, whatever its day. So does one whose last fill lacked a
        // column or lookup of this plan: every record it read lacks its
        // values.
        const FillPlan plan = FillPlanOf(target.columnNames, target.lookupsRead);
        if (target.lacking != nullptr) {
            // Nothing is read or changed. With its plan forgotten, the first
            // fill that can place the records reads every change once: an
            // edit made meanwhile may bear any change date.
            log.Log(4,
                    XString("Skipping ") + target.title + ": its plan lacks " + target.lacking +
                        ", so no record of it is read and no row is sent or changed until a run can read it.",
                    "");
            ForgetFillPlan(target.cache, target.table);
            fill.Release();
            source.ResetAttendanceFilter();
            return;
        }
        const bool filledWithAll = FilledWithAllOf(target.cache, target.table, plan);
        if (!filledWithAll && updateDate.IsPresent()) {
            log.Log(8, "Write Attendance Table: The cache's last fill read with less than this plan, or noted none: "
                       "reading every change.", "");
        }
        const bool readsAll =
            !updateDate.IsPresent() || !KnowsEveryRecord(target.cache, target.table) || !filledWithAll;
        RecordBook book(target.cache, target.table, IsEmpty(target.cache, target.table),
                        readsAll ? XDate() : updateDate, target.movedRecords);
        RecordStore store(target, book);
        std::vector<XString> values;
        XDate lastChange;
        for (bool first = true, last = false; !last; first = false) {
            last = NextAttendanceWindow(schoolStart, cursor, start, end, schoolEnd);
            log.Log(8, XString("Update Date is: ") + text(cursor), "");
            log.Log(8, XString("startUpdateDate is: ") + text(start), "");
            log.Log(8, XString("endUpdateDate is: ") + text(end), "");
            log.Log(8, XString("m_schoolStartDate is: ") + text(schoolStart), "");
            log.Log(8, XString("m_schoolEndDate is: ") + text(schoolEnd), "");
            if (!cursor.IsNull()) {
                windowText = Span(target, start, end);
            }
            source.PutJobText(XString("Reading ") + windowText + "...");
            // The last window takes every change up to today, also after the
            // school's last day (a correction of the year's records).
            Read window;
            window.first = first && readsAll ? XDate() : start;
            window.last = last ? Larger(end, Today()) : end;
            lastChange = window.last;
            source.Filter(window);
            ReadFiltered(source, store, values, log, windowText);
        }
        // The windows read every record there is: none is left to look for.
        if (!readsAll) {
            // Rows that take their day and reason from another table's
            // records that moved or changed their reason in this run,
            // whenever the rows changed themselves.
            if (target.movedReasonRecords != nullptr) {
                ReadByKeys(source, target, store, values, *target.movedReasonRecords, Read::Kind::kReasonRecords,
                           lastChange, "records with a new reason or day");
            }
            // The overlap's records that no read brought back are gone from
            // the source, out of the school's view, moved to another day or
            // last changed before the first window (entered in advance); a
            // displaced record may take a row only once read. They are read
            // by their keys, wherever their days now lie. None of these
            // reads takes a change the windows did not take: one after
            // lastChange waits for its day.
            book.ListUnread();
            ReadByKeys(source, target, store, values, book.ToReadAgain(), Read::Kind::kRecords, lastChange,
                       "records of rows no window read");
        }
        book.Settle();
        // Read, by their keys or by the windows: nothing of them waits.
        if (target.movedReasonRecords != nullptr) {
            target.movedReasonRecords->Clear();
        }
        NoteEveryRecordKnown(target.cache, target.table);
        NoteFillPlan(target.cache, target.table, plan, lastChange);
        fill.Release();
    } catch (...) {
        // Every failure: nothing of the fill stays, so that the next fill
        // reads again what this one read.
        log.Log(7, "Write Attendance Table: Failed with Error.  Cleaning up.", "");
        fill.RollBack();
        source.ResetAttendanceFilter();
        throw;
    }
    source.ResetAttendanceFilter();
}

}  // namespace Attendance
