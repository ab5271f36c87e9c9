#pragma once
// The export of changed attendance: every cached row whose code differs from
// the code last sent goes into the open update file, one section per header
// name (those the fill met and those of the changed rows), and is marked as
// sent inside the export's SentMarks. The job supplies its tables and
// per-table end through ExportHost; the export borrows the database, the file
// and the header-name set. A failure of the job while rows are written (the
// student hook) is logged and ends only its section; the others leave as
// exceptions: a failure of the update file, any failure of the cache (a table
// it cannot tell exists, rows it cannot read, a marking statement), or one
// after which the engine ended the marks' transaction. No mark is ever stored
// outside it, no row goes out that the cache could not mark, and no section
// is cut short by the cache.

#include <vector>

#include "attendance/AttendanceCache.h"
#include "attendance/SentMarks.h"
#include "utility/XString.h"
#include "utility/XTextFile.h"
#include "utility/XVector.h"

namespace Attendance {

// What the export needs of the job.
class ExportHost : public LogSink {
public:
    // A progress step and its level-7 log line.
    virtual void PutJobText(const XString& text) = 0;
    // Starts the table (a progress step and a new current header), deletes
    // the column bindings, clears the plan, then gives the header the column
    // names and writes its title and column lines into the update file.
    virtual void StartSection(const XString& title, const XString& dataFile, const std::vector<XString>& columns) = 0;
    virtual bool IsStudentIncluded(const XString& studentKey) = 0;
    // The job's update date-time becomes now and its update date today.
    virtual void StampUpdate() = 0;
    // Closes the query, deletes the bindings, clears the plan, resets the
    // job's field references and logs the end of the table.
    virtual void EndSection() = 0;
};

// What sets the two twins apart.
struct CachedTable {
    const char* table;
    const char* keyColumn;
    // Also takes the changed rows whose header is empty.
    const char* defaultHeader;
    const char* missingText;
    const char* startText;
    const char* title;
    const char* dataFile;
    const char* failurePrefix;
    int failureLevel;
    bool period;
};

extern const CachedTable kDailyAttendance;
extern const CachedTable kPeriodAttendance;

// The first column of every section of an update file: the line that names
// it is the section's header, and each line after it up to "*" a row.
constexpr char kUpdateStudentColumn[] = "AttStdRef";
// The column of a record's code, in the update file and in a fill's plan.
constexpr char kUpdateCodeColumn[] = "AttAttCodeRef";

struct ExportTarget {
    sqlite::Database& database;
    XTextFile& file;
    // The writer's date format, for the "AttDate" field.
    XString dateFormat;
    // Sorted XString set (CompareByText) that owns its names; the period
    // export adds "AttPerRef" to an empty one, and every export the names of
    // the changed rows.
    XVector& headerNames;
    SentMarks& marks;
    bool filterStudents;
};

// Exports one cached table; a missing table gives only its progress text,
// one that cannot be looked for fails the export.
void ExportTable(ExportHost& host, const CachedTable& twin, ExportTarget& target);

// The statements of the group of one header name, as the export runs them.
// The SELECT of its changed rows holds the header name as a quoted literal
// and also reads each row's rowid.
XString ChangedRowsSql(const CachedTable& twin, const XString& header);
// The SELECT of the header names of the changed rows, each once.
XString PendingHeadersSql(const CachedTable& twin);
// The marking UPDATE of many rows at once: oldcode becomes newcode in the
// rows whose rowid is one of ?1 to ?count (a NULL matches none). The export
// marks up to kRowsMarkedTogether rows with one.
XString MarkRowsSql(const CachedTable& twin, int count);
constexpr int kRowsMarkedTogether = 256;
// The marking UPDATE of one row, by its values: oldcode becomes newcode in
// the rows whose stdkey, attdate, key column and newcode equal ?1 to ?4 and
// whose header equals ?5 or, in the default header's group, is empty.
XString MarkSql(const CachedTable& twin, const XString& header);

}  // namespace Attendance
