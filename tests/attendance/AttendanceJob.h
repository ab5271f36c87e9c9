#pragma once
// A job over a scripted attendance source: the plan's records are given per
// window, each window's query opens or returns a lost-connection code, and
// the cached-attendance export is the real one. The cache and the update
// file are real files in the job's output folder. Helpers read the cache
// through a connection of their own.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QString>
#include <fcntl.h>
#include <unistd.h>

#include "attendance/AttendanceFill.h"
#include "dataaccess/ScriptedDataAccess.h"
#include "utility/Sqlite.h"
#include "utility/XTextFile.h"

class AttendanceJob : public ScriptedDataAccess {
public:
    using TDEWriter::dailyHeaderNames_;
    using TDEWriter::periodHeaderNames_;
    using TDEWriter::attendanceTable_;
    using TDEWriter::currentTitle_;
    using TDEWriter::headers_;
    using TDEWriter::overlapInDays_;
    using TDEWriter::tdeFolder_;
    using TDEWriter::updateDate_;
    using TDEWriter::updateDateTime_;
    using TDEWriter::fillFrom_;
    using TDEWriter::updateFile_;
    using TDEWriter::warnUntestedHeaders_;

    explicit AttendanceJob(const std::string& folder) : updateFile("", '\t', "", "")
    {
        progressCollector = connect(this, &TaskBase::writeProgressIncrement,
                                    [this](const QString& text) { progress.push_back(text.toStdString()); });
        SetTDEFolder(QString::fromStdString(folder));
        dateFormat_ = "dd/mm/yyyy";
    }
    ~AttendanceJob() override { disconnect(progressCollector); }

    // The job's attendance cache, which the publication holds, and its
    // marks.
    sqlite::Database& Db() { return publication_.Cache().Database(); }
    Attendance::SentMarks& Marks() { return publication_.Cache().Marks(); }

    // Declares one output column per name, as an attendance step does: a
    // plan field read through the standard text formatter.
    void Declare(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            fields.push_back(AddExportField(&table, name.c_str(), Required::No,
                                            static_cast<ValueFormatter>(&DataAccessBase::FormatText), name.c_str(),
                                            nullptr, nullptr, nullptr, nullptr, 0));
        }
    }
    void StartUpdateFile() { StartUpdate(&updateFile); }

    // The scripted source: each filter starts the next read.
    bool FilterAttendance(const AttendancePlan&, const Attendance::Read& filter) override
    {
        if (filter.kind == Attendance::Read::Kind::kWindow) {
            windows.emplace_back(filter.first, filter.last);
        } else {
            const std::string kind = filter.kind == Attendance::Read::Kind::kReasonRecords ? "reason of " : "";
            std::vector<std::string> texts;
            for (const XString& key : filter.keys) {
                texts.push_back(kind + ToStd(key));
            }
            recordReads.push_back(texts);
            lastChanges.push_back(filter.lastChange);
        }
        ++read;
        row = -1;
        return true;
    }
    void ResetAttendanceFilter() override { calls.push_back("ResetAttendanceFilter"); }
    int RunBuiltQuery() override
    {
        calls.push_back("Run");
        return read >= 0 && read < static_cast<int>(openCodes.size()) ? openCodes[static_cast<size_t>(read)] : 0;
    }
    void Reconnect() override { calls.push_back("Reconnect"); }
    bool GetFirstRecord() override
    {
        row = 0;
        return Load();
    }
    bool GetNextRecord() override
    {
        ++row;
        return Load();
    }
    // The real export, not the base double's recorder.
    void ExportCachedAttendance(bool filterStudents) override
    {
        DataAccessBase::ExportCachedAttendance(filterStudents);
    }
    bool IsStudentIncluded(const XString& studentKey) override { return rejectedStudent != ToStd(studentKey); }
    // A row filter that leaves out the records whose first value is "skip".
    bool KeepRow() { return Current()[0] != "skip"; }

    // Records of each read (a window, the records or the days read again),
    // in the order they are filtered; one text per declared column.
    std::vector<std::vector<std::vector<std::string>>> records;
    // OpenTable's code per read; missing entries open.
    std::vector<int> openCodes;
    // The bounds of each window, the keys of each read of records (those of
    // reason records after "reason of "), and the last change day of each
    // read again.
    std::vector<std::pair<XDate, XDate>> windows;
    std::vector<std::vector<std::string>> recordReads;
    std::vector<XDate> lastChanges;
    std::vector<std::string> progress;
    std::string rejectedStudent;
    XTextFile updateFile;
    ScriptedTable table{"ATTENDANCE"};
    std::vector<DataAccessField*> fields;

private:
    const std::vector<std::string>& Current() const
    {
        return records[static_cast<size_t>(read)][static_cast<size_t>(row)];
    }
    bool Load()
    {
        if (read < 0 || read >= static_cast<int>(records.size()) ||
            row >= static_cast<int>(records[static_cast<size_t>(read)].size())) {
            return false;
        }
        const std::vector<std::string>& values = Current();
        for (size_t i = 0; i < fields.size() && i < values.size(); ++i) {
            this->values[fields[i]].text = values[i].c_str();
        }
        return true;
    }

    int read = -1;
    int row = -1;
    QMetaObject::Connection progressCollector;
};

// Runs statements on the cache file through a connection of its own.
inline void RunSql(const std::string& path, const std::string& sql)
{
    sqlite::Database db;
    db.Open(sqlite::DatabaseKey(), path.c_str());
    db.Execute(sql.c_str());
}

// The first column of every row of the query; NULL reads "<null>".
inline std::vector<std::string> QueryRows(sqlite::Database& db, const std::string& sql)
{
    sqlite::Query query(db);
    query.Prepare(sql.c_str());
    std::vector<std::string> rows;
    while (query.Step()) {
        const char* text = query.StringColumn(0);
        rows.emplace_back(text != nullptr ? text : "<null>");
    }
    return rows;
}

// The same through a connection of its own.
inline std::vector<std::string> QueryRows(const std::string& path, const std::string& sql)
{
    sqlite::Database db;
    db.Open(sqlite::DatabaseKey(), path.c_str());
    return QueryRows(db, sql);
}

// The descriptor this process holds open on path, -1 when none.
inline int DescriptorOf(const std::string& path)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == path) {
            return std::stoi(entry.path().filename().string());
        }
    }
    return -1;
}

// While it lives, or until Restore, every read of the file this process has
// open at path fails, as on a failing disk: its descriptor stands for the
// file's folder.
class UnreadableFile {
public:
    explicit UnreadableFile(const std::string& path) : fd_(DescriptorOf(path)), saved_(fd_ < 0 ? -1 : dup(fd_))
    {
        const int folder = open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ >= 0 && folder >= 0) {
            dup2(folder, fd_);
        }
        if (folder >= 0) {
            close(folder);
        }
    }
    ~UnreadableFile() { Restore(); }
    UnreadableFile(const UnreadableFile&) = delete;
    UnreadableFile& operator=(const UnreadableFile&) = delete;

    bool IsActive() const { return saved_ >= 0; }
    void Restore()
    {
        if (saved_ >= 0) {
            dup2(saved_, fd_);
            close(saved_);
            saved_ = -1;
        }
    }

private:
    int fd_;
    int saved_;
};
