#pragma once
// TDEWriter turns the engine's exports into the host's import files: the TDE
// main file, one .tef data file per table, the TDU update file, the custom
// field configuration files and SchoolConfig.xml. It owns the table headers,
// the current table's column bindings and the attendance name sets; it
// borrows the custom-field lists the job registers. It reads no database
// itself: the data-access operations it needs are pure virtual and the
// data-access layer below fills them. The import files and the update file
// go into the task's publication and take their names together at the end
// of the run (PublishImportFiles), the run's one point of no return: the
// attendance cache the publication holds for the run keeps what the run
// changed in it only after it, and a reset of the output folder happens
// there. File failures are the file
// layer's XWriteErrors, which fail the run; any other failed table write is
// logged and thrown again as an XException naming the data file and the
// query.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/HeldFolder.h"
#include "utility/Sqlite.h"
#include "utility/XDateTime.h"
#include "utility/XFile.h"
#include "utility/XString.h"
#include "utility/XVector.h"
#include "writer/AttendancePlan.h"
#include "writer/SISExpCustomField.h"
#include "writer/TaskBase.h"

class DataAccessField;
class SISExpHeader;
class TDEWriter;
class XTextFile;

// A value formatter: a member of the job object that returns the current
// row's text for the column being written (the binding in currentColumn_).
// Members of classes below TDEWriter are passed with
// static_cast<ValueFormatter>(&DataAccessBase::FormatText); the call is made
// on the job object itself, whose class always has the member. A full pointer
// to member keeps virtual dispatch and the object adjustment.
using ValueFormatter = XString (TDEWriter::*)();
// A row filter, a member of the job object called once per record before the
// row is written; false leaves the row out. Passed like a formatter.
using RowFilter = bool (TDEWriter::*)();

// One output column of the current table. The field is borrowed from the
// query plan and may be null; with a formatter the command is not used.
struct ExportFieldBinding {
    static constexpr int kCommandText = 1;     // write text as the field
    static constexpr int kCommandEndLine = 2;  // end the line; the next field starts one
    static constexpr int kCommandHook = 4;     // call TDEWriter::FieldHook with field

    ExportFieldBinding(DataAccessField* bindingField, const XString& bindingText, ValueFormatter bindingFormatter,
                       int bindingCommand)
        : field(bindingField), text(bindingText), formatter(bindingFormatter), command(bindingCommand)
    {
    }

    DataAccessField* field;
    XString text;
    ValueFormatter formatter;
    int command;
};

// Deletes every binding and empties the vector.
void DeleteFieldBindings(XVector* bindings);

namespace Attendance {
struct Read;
// Drops "DAILY_ATT" or "PERIOD_ATT" from the open cache when the writer's
// staleness test allows it; failures are logged, never thrown.
void DropTable(TDEWriter& writer, const char* name);
}  // namespace Attendance

class TDEWriter : public TaskBase {
public:
    TDEWriter();
    ~TDEWriter() override;

    // The writer's virtual operations, in the order of the job's table.
    virtual void FieldHook(DataAccessField* field);
    // Reads the global folder; when the stored settings changed, the run
    // starts from none, fills a fresh cache and resets the output folder at
    // its publication (a run that finds the attendance cache lost starts
    // over as it opens it: ImportPublication::OpenCache). Throws, naming
    // the path, when the fresh cache's place cannot be cleared.
    virtual void StartWriter();
    virtual void FinishExport();
    virtual void StartImport();
    // Writes the main file, then the configuration files that do not exist.
    virtual void FinishImport();
    virtual void SpareHook();
    // The caller creates the file (TAB separator, no quotes) and keeps it
    // alive until FinishUpdate. The file is written under a temporary name;
    // one left by an unfinished run is removed first.
    virtual void StartUpdate(XTextFile* file);
    // Completes the update file and hands it to the import set, never to
    // replace a file of its name; outside a run (the set not open) it takes
    // its name now and the cached-attendance marks are committed then. A
    // failure rolls the marks back, so their rows are sent again.
    virtual void FinishUpdate();

    // The data-access contract, filled by the data-access layer.
    // Restricts the plan to one read of the attendance fill; false when the
    // plan cannot make it (no record key, no other record to take the
    // reason from, no key given). A window's bounds are whole days, any time
    // of day included; a bound that is no date leaves its side open.
    virtual bool FilterAttendance(const AttendancePlan& plan, const Attendance::Read& read) = 0;
    virtual void ResetAttendanceFilter() = 0;
    virtual void ExportAllCachedAttendance() = 0;
    // Runs the declared query; true when it is open.
    virtual bool OpenTable(bool run) = 0;
    // False when there is no row, or no open query.
    virtual bool GetFirstRecord() = 0;
    virtual bool GetNextRecord() = 0;
    virtual void ClearQuery() = 0;
    // The text of the current query, for messages.
    virtual XString BuildQuery() = 0;
    virtual XString& GetDSN() = 0;

    // Deletes the folder's "*.tde" files, sparing "CustomFieldConfig.tde".
    virtual void DeleteTDEFiles(XFileSpec folder);
    // True when the cached table may be dropped: its update record is more
    // than twelve hours old, missing or unreadable. Never throws.
    virtual bool CheckSQLiteUpdateDate(const char* name);

    // Tables and columns.
    void StartTable(const XString& title, const XString& file);
    // Any argument may be null: no column, or no custom field.
    void AddHeaderField(const char* columnName, const char* customName, const char* customTitle,
                        const char* customKind, const char* customFormat);
    void AddFieldBinding(DataAccessField* field, const XString& text, ValueFormatter formatter, int command);
    void FinishTable();
    XFileSpec GetTableFilePath(const XString& fileName) const;
    // Writes the current table and returns the number of rows written. A
    // table that fails is taken out of the main file and its data file
    // leaves the import set; the failure leaves as an XException (a lost
    // connection or a write error as it came).
    int WriteTable(const XString& prefix, RowFilter filter);

    // The import files.
    void WriteMainFile();
    void WriteFileHeader(XFile& file);
    void WritePragmas(XFile& file);
    void WriteTiming(XFile& file);
    void WriteCustomFieldFiles();
    void OpenUpdateFile(XTextFile* file);
    // The stamp is the one that names the update file.
    void WriteUpdatePragma(XFile& file, const XString& stamp);

    // Change detection and the output-folder reset.
    bool HasConfigurationChanged();
    // The rest of the reset, once the run has published: the folders "PAT"
    // and "DAT", every entry "AATP*" and "AATD*", and the cached tables of
    // the global folder's cache. Failures are logged, never thrown.
    void DeleteWorkingFolders(XFileSpec folder);

    // The attendance cache of the folder (the output folder when it does
    // not exist). The output folder's, however the folder is named (another
    // spelling, a link to it), is the run's, which the publication holds (in
    // a reset, its fresh cache, which takes the cache's name when the run
    // publishes); another folder's opens on globalCacheDb_, unless that is
    // open, and only where it stands as a file: nothing is made there.
    // False after a logged failure; never throws.
    bool SetAttendanceDatabase(const char* folder);
    // The cached-attendance fill of "DAILY_ATT" or "PERIOD_ATT": opens the
    // cache, reads from the day the table's last fill read through (or, in
    // a cache that noted none, the stored update date) less the overlap
    // (the fill empties the codes of the rows from there that no read
    // brings back) and starts the table, whose plan the job then declares.
    // Throws, before anything in the cache is written, when the cache cannot
    // be opened, is damaged or its table cannot be created; the run then
    // exports no cached attendance.
    void StartAttTable(const XString& tableName);
    // Reads the plan in weekly windows into the cache. A failure is logged
    // and thrown on; the run then exports no cached attendance. A plan that
    // lacks what places its rows is skipped, unless the run starts the
    // folder over while the update files it replaces carry rows of the
    // table: the run fails then, as the host would lose them.
    void WriteAttendanceTable(XDate& schoolStartDate, XDate& schoolEndDate, RowFilter filter,
                              const AttendancePlan& plan);

    // Saves the run's fourteen settings into the output folder; in a reset,
    // the reset's removals join the import set first.
    void SaveSchoolConfig();
    // Publishes (ImportPublication::Publish), unless a stop was asked for
    // first (then it throws the stop's reason and publishes nothing), then
    // clears a reset's working folders. Throws XWriteError when the files
    // cannot take their names.
    void PublishImportFiles();

protected:
    bool updateMode_ = false;
    XDateTime startTime_;
    XDateTime endTime_;
    XString exportSource_;
    XString schoolName_;
    XString nameFormat_;
    XString dateFormat_;
    XString timeFormat_;
    XString dateTimeFormat_;
    bool crsKeyInSecKey_ = false;
    bool verify_ = false;
    bool showInfo_ = false;
    bool gradesDontCreateSections_ = false;
    bool attendanceDoesntCreateDates_ = true;
    bool termsAreBins_ = false;
    std::uint32_t minVersion_ = 0;  // packed; 0 is none
    XString quotes_;
    int maxExpectedTimeSlots_ = 0;
    int maxExpectedDays_ = 0;
    int maxExpectedPeriods_ = 0;
    int maxExpectedTerms_ = 0;
    int maxExpectedBins_ = 0;
    SISExpCustomFieldList customFields_;
    // SISExpCustomFieldList pointers registered by the job; borrowed.
    XVector customFieldLists_;
    XString currentFile_;
    int attendanceFilterCount = 0;
    bool warnUntestedHeaders_ = true;
    XString currentTitle_;
    // The header names the daily and the period attendance met: XString
    // records sorted by CompareByText; owned.
    XVector dailyHeaderNames_;
    XVector periodHeaderNames_;
    XString attendanceTable_;
    bool attendanceFlag_ = false;
    // ExportFieldBinding records of the current table; owned.
    XVector columns_;
    // The binding being written; set only while WriteTable fills a row.
    ExportFieldBinding* currentColumn_ = nullptr;
    // SISExpHeader records in start order; owned.
    XVector headers_;
    SISExpHeader* currentHeader_ = nullptr;
    // The cache of another folder than the output folder (the global
    // folder's), whose cached tables a reset drops, and the folder it is
    // reached through, held while it is open; the run's own cache is the
    // publication's.
    std::unique_ptr<platform::HeldFolder> globalCacheFolder_;
    sqlite::Database globalCacheDb_;
    XFileSpec masterFile_;
    XFileSpec masterFolder_;
    XFileSpec securityFile_;
    XFileSpec globalFolder_;
    XString overlapInDays_;
    // The day the current attendance fill reads from: its table's last day
    // read through, less the overlap.
    XDate fillFrom_;

    // Takes a failed table out of the import: its header leaves headers_
    // and, outside update mode, its data file (one of an earlier run) goes
    // when the import set is published.
    void AbandonTable(SISExpHeader* header);

private:
    // The banner line of the import files: 91 slashes.
    static constexpr char kBanner[] = "///////////////////////////////////////////////////////////////////////////////////////////\r\n";

    friend void Attendance::DropTable(TDEWriter& writer, const char* name);

    // A value of the running command's values map; "" outside a run.
    XString Setting(const char* key) const;
    // True when folder is the output folder, however either is named.
    bool IsOutputFolder(const platform::HeldFolder& folder) const;
    // Drops the cached tables of the global folder's cache (Attendance::
    // DropTable), where a cache of its own stands there; nothing when the
    // global folder is the output folder, whose cache the run published.
    // Failures are logged, never thrown.
    void DropGlobalCacheTables();
    // The reset's removals join the publication. A failure leaves as an
    // XException that says what to do.
    void ResetWithTheSet();
    void WriteColumn(XTextFile& target, ExportFieldBinding& binding, bool trace);
};
