// The fill's windows and its loop over them.
#include "attendance/AttendanceFill.h"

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
    if (cursor.IsNull() || cursor.DayNumber() == 0) {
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
        for (bool last = false; !last;) {
            last = NextAttendanceWindow(schoolStart, cursor, start, end, schoolEnd);
            log.Log(8, XString("Update Date is: ") + text(cursor), "");
            log.Log(8, XString("startUpdateDate is: ") + text(start), "");
            log.Log(8, XString("endUpdateDate is: ") + text(end), "");
            log.Log(8, XString("m_schoolStartDate is: ") + text(schoolStart), "");
            log.Log(8, XString("m_schoolEndDate is: ") + text(schoolEnd), "");
            if (!cursor.IsNull()) {
                windowText = target.title + " (" + text(start) + " to " + text(end) + ")";
            }
            source.PutJobText(XString("Reading ") + windowText + "...");
            source.FilterAttendance(start, end);
            log.Log(9, "Write Attendance Table: Done Filtering Attendance", "");
            // A window that was not read must not pass for a week without
            // attendance: its blanked rows would reach the host as removed.
            if (!source.OpenTable()) {
                ThrowError(0, "Write Attendance Table: The query of %s did not open.", windowText.CStr());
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
