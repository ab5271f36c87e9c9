// TDEWriter: the attendance fill's two steps. The cache code does the work;
// these members hand it the writer's state and the job's data access.
#include "writer/TDEWriter.h"

#include <climits>
#include <cstdint>

#include "attendance/AttendanceExport.h"
#include "attendance/AttendanceFill.h"
#include "writer/SISExpHeader.h"
#include "writer/SchoolConfig.h"
#include "writer/TaskLogSink.h"
#include "writer/UpdateFiles.h"

namespace {

// The job's data access and its current table as the fill reads them. The
// bindings and the binding being written are the writer's, lent here.
class WriterFillSource : public Attendance::FillSource {
public:
    WriterFillSource(TDEWriter& writer, const AttendancePlan& plan, RowFilter filter, XVector& columns,
                     ExportFieldBinding*& currentColumn)
        : writer_(writer), plan_(plan), filter_(filter), columns_(columns), currentColumn_(currentColumn)
    {
    }

    void PutJobText(const XString& text) override { writer_.PutJobText(text); }
    bool Filter(const Attendance::Read& read) override { return writer_.FilterAttendance(plan_, read); }
    bool OpenTable() override { return writer_.OpenTable(true); }
    bool GetFirstRecord() override { return writer_.GetFirstRecord(); }
    bool GetNextRecord() override { return writer_.GetNextRecord(); }
    bool IncludeRecord() override { return filter_ == nullptr || (writer_.*filter_)(); }
    void ReadValues(std::vector<XString>& values) override
    {
        // The formatters read the field of the binding being written; none
        // is being written once this returns, however it returns.
        struct Unset {
            ExportFieldBinding*& column;
            ~Unset() { column = nullptr; }
        } unset{currentColumn_};
        values.clear();
        for (int i = 0; i < columns_.Count(); ++i) {
            ExportFieldBinding* binding = columns_.Get<ExportFieldBinding>(i);
            if (binding != nullptr && binding->formatter != nullptr) {
                currentColumn_ = binding;
                values.push_back((writer_.*binding->formatter)());
            }
        }
    }
    void ResetAttendanceFilter() override { writer_.ResetAttendanceFilter(); }

private:
    TDEWriter& writer_;
    const AttendancePlan& plan_;
    RowFilter filter_;
    XVector& columns_;
    ExportFieldBinding*& currentColumn_;
};

// The leading decimal number of a text as the C library reads it: blanks,
// a sign, digits; none gives 0. Held within int.
std::int64_t LeadingNumber(const XString& text)
{
    const char* p = text.CStr();
    while (AsciiIsSpace(*p)) {
        ++p;
    }
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') {
        ++p;
    }
    std::int64_t value = 0;
    for (; AsciiIsDigit(*p) && value <= INT_MAX; ++p) {
        value = value * 10 + (*p - '0');
    }
    return negative ? -value : value;
}

// The engine's message ("database or disk is full") names no file.
XString InTheCache(const sqlite::SqlError& error, const sqlite::Database& cache)
{
    return XString(error.what()) + " in the attendance cache " + XString(cache.Path());
}

}  // namespace

void TDEWriter::StartAttTable(const XString& tableName)
{
    attendanceTable_ = tableName;
    attendanceFlag_ = false;
    Log(7, XString("Start Attendance Table at: ") + StampNow(), "");
    // The run's cache is the publication's: what keeps it from opening is
    // the reason the run fails (SetAttendanceDatabase would only log it).
    try {
        publication_.OpenCache();
    } catch (const XException& e) {
        LogAndThrow(2, e.what(), "");
    }
    sqlite::Database& database = publication_.Cache().Database();
    TaskLogSink log(*this);
    Attendance::Cache cache(database, log);
    XDate readThrough;
    try {
        XString failure;
        if (!Attendance::CreateTable(cache, tableName, &failure) && !SQLiteTableExists(log, database, tableName)) {
            LogAndThrow(2, XString("Could not create the table ") + tableName + " in the attendance cache " +
                               XString(database.Path()) + ": " + failure, "");
        }
        Attendance::UpgradeTable(cache, tableName);
        readThrough = Attendance::ReadThrough(cache, tableName);
    } catch (const sqlite::SqlError& e) {
        LogAndThrow(2, InTheCache(e, database), "");
    }
    const bool daily = tableName == "DAILY_ATT";
    const XString title = daily ? "Student Daily Attendance" : "Student Period Attendance";
    const XString dataFile = daily ? "StudentDailyAtt.tef" : "StudentPeriodAtt.tef";

    // Each table reads from the day its own last fill read through, saved
    // one day back as the update date is, whatever other tables the runs
    // between read. A cache of an earlier build noted none: the stored
    // update date serves. A run that started over as it opened the cache
    // reads from none.
    fillFrom_ = readThrough.IsPresent() ? XDate(readThrough.DayNumber() - 1) : StoredUpdateDate();
    Log(8, XString("StartAttTable: After: Update Date is: ") + fillFrom_.Format(dateFormat_), "");
    overlapInDays_ = StoredOverlapInDays();
    if (overlapInDays_.Length() == 0) {
        overlapInDays_ = "14";
    }
    if (fillFrom_.IsPresent()) {
        const std::int64_t moved = fillFrom_.DayNumber() - LeadingNumber(overlapInDays_);
        // An overlap reaching before 1600 reads from the first day there is.
        fillFrom_ = XDate(static_cast<std::int32_t>(moved < 0 ? 0 : moved > INT_MAX ? INT_MAX : moved));
    }
    Log(8, XString("StartAttTable: Before StartTable: Update Date is: ") + fillFrom_.Format(dateFormat_), "");

    // Bindings or a plan left by an export that failed would shift this
    // step's columns.
    DeleteFieldBindings(&columns_);
    ClearQuery();
    StartTable(title, dataFile);
}

void TDEWriter::WriteAttendanceTable(XDate& schoolStartDate, XDate& schoolEndDate, RowFilter filter,
                                     const AttendancePlan& plan)
{
    attendanceFilterCount = 0;
    TaskLogSink log(*this);
    sqlite::Database& database = publication_.Cache().Database();
    Attendance::Cache cache(database, log);
    const bool daily = attendanceTable_ == "DAILY_ATT";
    // A reset replaces every update file: rows of this table they carry
    // that the run cannot read again would be lost to the host.
    if (plan.lacking != nullptr && publication_.IsResetting() &&
        UpdateFilesCarryRows(tdeFolder_, daily ? Attendance::kDailyAttendance : Attendance::kPeriodAttendance)) {
        LogAndThrow(2,
                    XString("The output folder is to start over, but ") + currentTitle_ +
                        " cannot be read: its plan lacks " + plan.lacking +
                        ", and the folder's update files carry its rows. Nothing was changed; the first run that can "
                        "read it starts the folder over.",
                    "");
    }
    Attendance::FillTarget target{cache,       attendanceTable_,  currentTitle_,      {},
                                  dateFormat_, dailyHeaderNames_, periodHeaderNames_, warnUntestedHeaders_,
                                  nullptr,     nullptr,           plan.lookupsRead,   plan.lacking};
    if (currentHeader_ != nullptr) {
        for (int i = 0; i < currentHeader_->fields.Count(); ++i) {
            target.columnNames.push_back(currentHeader_->fields.Get<SISExpHeaderField>(i)->name);
        }
    }
    WriterFillSource source(*this, plan, filter, columns_, currentColumn_);
    try {
        // A class record takes its day and reason from its daily record,
        // which the daily fill has read by now.
        Attendance::KeyList& moved = publication_.Cache().MovedDailyRecords();
        (daily ? target.movedRecords : target.movedReasonRecords) = &moved;
        Attendance::Fill(source, target, fillFrom_, schoolStartDate, schoolEndDate);
    } catch (const sqlite::SqlError& e) {
        LogAndThrow(2, InTheCache(e, database), "");
    }
}
