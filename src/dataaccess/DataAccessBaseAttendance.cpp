// DataAccessBase: the export of the cached attendance into the update file.
// The cache code does the work; these members lend it the job's tables.
#include "dataaccess/DataAccessBase.h"

#include "attendance/AttendanceExport.h"
#include "utility/XException.h"
#include "utility/XTextFile.h"
#include "writer/SISExpHeader.h"
#include "writer/TaskLogSink.h"

namespace {

// The job as the export sees it. The current header is the writer's, lent
// here.
class JobExportHost : public Attendance::ExportHost {
public:
    JobExportHost(DataAccessBase& job, XVector& columns, SISExpHeader*& currentHeader, XTextFile& file)
        : job_(job), columns_(columns), currentHeader_(currentHeader), file_(file)
    {
    }

    void Log(int level, const XString& message, const XString& method) override { job_.Log(level, message, method); }
    void PutJobText(const XString& text) override { job_.PutJobText(text); }
    void StartSection(const XString& title, const XString& dataFile, const std::vector<XString>& columns) override
    {
        job_.StartTable(title, dataFile);
        DeleteFieldBindings(&columns_);
        job_.ClearQuery();
        for (const XString& column : columns) {
            currentHeader_->AddField(column);
        }
        currentHeader_->WriteHeader(file_);
    }
    bool IsStudentIncluded(const XString& studentKey) override { return job_.IsStudentIncluded(studentKey); }
    void StampUpdate() override { job_.StampUpdate(); }
    void EndSection() override { job_.EndTable(); }

private:
    DataAccessBase& job_;
    XVector& columns_;
    SISExpHeader*& currentHeader_;
    XTextFile& file_;
};

// The export writes into the run's open update file.
XTextFile& UpdateFile(XTextFile* file)
{
    if (file == nullptr) {
        ThrowError(0, "The update file is not open.");
    }
    return *file;
}

}  // namespace

void DataAccessBase::ExportCachedAttendance(bool filterStudents)
{
    UpdateFile(updateFile_);
    Log(8, XString("Students: Total:") + XString(static_cast<std::int32_t>(studentCount)), "");
    Log(8, XString("Students: Total After Filter:") + XString(static_cast<std::int32_t>(filteredStudentCount)), "");
    sqlite::Database& cache = publication_.Cache().Database();
    try {
        if (cache.IsOpen()) {
            // The run reaches its export only once every fill is done (a
            // fill that fails fails the run): here, and only here, what the
            // fills read is kept, whatever the export and the publication
            // make of it. A row it changed and this run does not publish
            // goes out with the next run that does.
            publication_.Cache().KeepReads();
            publication_.Cache().BeginMarks();
        }
        CreateStudentDailyAttendanceFromDB(filterStudents);
        CreateStudentPeriodAttendanceFromDB(filterStudents);
        // A first run exports without the index of the rows to send, every
        // row being one; made now, with the marks, it holds none of them.
        TaskLogSink log(*this);
        for (const char* table : {"DAILY_ATT", "PERIOD_ATT"}) {
            if (cache.IsOpen() && SQLiteTableExists(log, cache, table)) {
                Attendance::IndexPendingRows(cache, table, true);
            }
        }
    } catch (const sqlite::SqlError& e) {
        // The engine's first error ended the export; its message names no
        // file.
        LogAndThrow(2, XString(e.what()) + " in the attendance cache " + XString(cache.Path()), "");
    }
}

void DataAccessBase::CreateStudentDailyAttendanceFromDB(bool filterStudents)
{
    XTextFile& file = UpdateFile(updateFile_);
    JobExportHost host(*this, columns_, currentHeader_, file);
    Attendance::RunCache& cache = publication_.Cache();
    Attendance::ExportTarget target{cache.Database(), file,          dateFormat_, dailyHeaderNames_,
                                    cache.Marks(),    filterStudents};
    Attendance::ExportTable(host, Attendance::kDailyAttendance, target);
}

void DataAccessBase::CreateStudentPeriodAttendanceFromDB(bool filterStudents)
{
    XTextFile& file = UpdateFile(updateFile_);
    JobExportHost host(*this, columns_, currentHeader_, file);
    Attendance::RunCache& cache = publication_.Cache();
    Attendance::ExportTarget target{cache.Database(), file,          dateFormat_, periodHeaderNames_,
                                    cache.Marks(),    filterStudents};
    Attendance::ExportTable(host, Attendance::kPeriodAttendance, target);
}
