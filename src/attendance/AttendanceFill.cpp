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

using KeyFilter = bool (FillSource::*)(const std::vector<XString>& keys, XDate lastChange);

// Reads the records of the keys through the filter, a statement for each
// kRecordsReadTogether of them, until the filter finds nothing to read.
void ReadByKeys(FillSource& source, FillTarget& target, RecordStore& store, std::vector<XString>& values,
                const std::vector<XString>& keys, KeyFilter filter, XDate lastChange, const char* what)
{
    LogSink& log = target.cache.Log();
    for (std::size_t first = 0; first < keys.size(); first += kRecordsReadTogether) {
        const auto begin = keys.begin() + static_cast<std::ptrdiff_t>(first);
        const std::vector<XString> some(begin, begin + static_cast<std::ptrdiff_t>(
                                                           std::min(keys.size() - first, kRecordsReadTogether)));
        if (!(source.*filter)(some, lastChange)) {
            return;
        }
        const XString count(static_cast<std::int32_t>(some.size()));
        log.Log(8, XString("Write Attendance Table: Reading again ") + what + ": " + count, "");
        const XString text = target.title + " (" + count + " " + what + ")";
        source.PutJobText(XString("Reading ") + text + "...");
        ReadFiltered(source, store, values, log, text);
    }
}

// Rows the blank step emptied that no window brought back are gone from
// the source, out of the school's view, moved to another day, or last
// changed before the first window (entered in advance). Their records are
// read again by their keys, wherever their days now lie; then the days of
// the rows that would still go out as removed (a cache of an earlier build
// knows no records; another record may hold the row's key), so that only
// the rows the source no longer shows stay empty. Neither read takes a
// change the windows did not take: one after lastChange waits for its day.
void ReadUnreadRows(FillSource& source, FillTarget& target, RecordStore& store, std::vector<XString>& values,
                    XDate updateDate, XDate lastChange)
{
    ReadByKeys(source, target, store, values, UnreadRecords(target.cache, target.table, updateDate),
               &FillSource::FilterAttendanceRecords, lastChange, "records of rows no window read");
    const std::vector<XDate> days = UnreadRemovalDays(target.cache, target.table, updateDate);
    if (!days.empty() && source.FilterAttendanceDays(days, lastChange)) {
        LogSink& log = target.cache.Log();
        const XString what = Span(target, days.front(), days.back());
        log.Log(8, XString("Write Attendance Table: Reading again the days of rows no read brought back: ") +
                       XString(static_cast<std::int32_t>(days.size())) + " days, " + what, "");
        source.PutJobText(XString("Reading ") + what + "...");
        ReadFiltered(source, store, values, log, what);
    }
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

    database.Execute("begin transaction");
    log.Log(8, XString("Update Date is: ") + text(cursor), "");
    log.Log(8, XString("startUpdateDate is: ") + text(start), "");
    log.Log(8, XString("endUpdateDate is: ") + text(end), "");
    log.Log(8, XString("School Start Date is: ") + text(schoolStart), "");
    log.Log(8, XString("School End Date is: ") + text(schoolEnd), "");
    try {
        std::vector<XString> values;
        RecordStore store(target);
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
            // A first fill takes every change before its first window too,
            // and the last window every change up to today, also after the
            // school's last day (a correction of the year's records).
            XDate from = first && !updateDate.IsPresent() ? XDate() : start;
            XDate upTo = last ? Larger(end, Today()) : end;
            lastChange = upTo;
            source.FilterAttendance(from, upTo);
            ReadFiltered(source, store, values, log, windowText);
        }
        // Rows that take their reason from another record, which this run
        // read with a new reason, whenever they changed themselves.
        ReadByKeys(source, target, store, values, target.reasonRecords, &FillSource::FilterAttendanceReasonRecords,
                   lastChange, "records with a new reason");
        ReadUnreadRows(source, target, store, values, updateDate, lastChange);
    } catch (...) {
        // Every failure: the rows stored so far stay, then it goes on. The
        // engine may have rolled the transaction back already (a full
        // disk), and a commit that fails too must not hide the first
        // failure; one it left open goes, rather than staying for later.
        log.Log(7, "Write Attendance Table: Failed with Error.  Cleaning up.", "");
        for (const char* end : {"commit transaction", "rollback transaction"}) {
            try {
                if (database.InTransaction()) {
                    database.Execute(end);
                }
            } catch (const XException&) {
                log.Log(8, XString("Write Attendance Table: ") + end + " failed.", "");
            }
        }
        source.ResetAttendanceFilter();
        throw;
    }
    database.Execute("commit transaction");
    source.ResetAttendanceFilter();
}

}  // namespace Attendance
